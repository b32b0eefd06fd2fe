// The analytics start-up: the check's continuation runs on the service's thread and only flips collection on.
#include "platform/AnalyticsStartup.h"

#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/services/Analytics.h"

namespace Ostrel::Trivane {

void AnalyticsStartup::Awake() {
  Engine::IAnalyticsService* service = GetRuntime().Service<Engine::IAnalyticsService>();
  if (!service) {
    Engine::Log::Warning("no analytics service: collection stays off");
    return;
  }
  // The service outlives its check (it waits for it), so the continuation may hold it.
  service->CheckAndFixDependenciesAsync(
      [service](Engine::DependencyStatus) { service->SetAnalyticsCollectionEnabled(true); });
}

}  // namespace Ostrel::Trivane
