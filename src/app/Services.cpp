// Local services: the schedule of reminders lives in the store; desktop delivery only with a window.
#include "app/Services.h"

#include <memory>

#include "app/Session.h"
#include "platform/Notifications.h"

namespace Ostrel::Trivane::App {

void InstallServices(Session& session) {
  auto& rt = session.Rt();
  rt.SetService<Engine::INotificationService>(
      std::make_shared<Engine::LocalNotificationService>(rt.store, session.Opts().Windowed()));
}

}  // namespace Ostrel::Trivane::App
