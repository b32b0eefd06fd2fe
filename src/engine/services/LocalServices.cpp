// Wiring of the local services into a runtime.
#include "engine/services/LocalServices.h"

#include <memory>

#include "engine/Runtime.h"
#include "engine/services/Analytics.h"
#include "engine/services/Haptics.h"
#include "engine/services/RewardedVideoOverlay.h"
#include "engine/services/UrlOpener.h"

namespace Ostrel::Engine {

// Builds each local service from the run's configuration and registers it with the runtime under
// its interface.
void InstallLocalServices(Runtime& rt, const LocalServicesConfig& config) {
  auto ads = LocalRewardedVideoService::Install(
      rt, LocalRewardedVideoSettings::ForRun(config.adsMode, config.windowed, config.stepped));
  // Without an overlay the rewarded videos still run on their timings, only unseen.
  if (config.windowed && config.videoOverlay) ads->SetOverlay(std::make_unique<RewardedVideoOverlay>(rt));
  // With an empty folder the path becomes "./analytics.jsonl"; joining it directly would give
  // "/analytics.jsonl", in the root directory.
  std::string folder = config.dataFolder.empty() ? std::string(".") : config.dataFolder;
  rt.SetService<IAnalyticsService>(
      std::make_shared<LocalAnalyticsService>(folder + "/" + LocalAnalyticsService::FileName));
  rt.SetService<IUrlOpener>(std::make_shared<DesktopUrlOpener>(config.windowed));
  rt.SetService<IHaptics>(std::make_shared<DeviceHaptics>());
}

}  // namespace Ostrel::Engine
