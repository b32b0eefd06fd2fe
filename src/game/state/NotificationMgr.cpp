// The daily reminder: today at 19:00 or 20:00 local time, repeating every day.
#include "game/state/NotificationMgr.h"

#include <ctime>

#include "engine/Runtime.h"
#include "engine/services/AppSettings.h"
#include "engine/services/Notifications.h"
#include "engine/ui/Strings.h"

namespace Ostrel::Trivane {

// Builds a single reminder record and hands it to the runtime's notification service, all from the
// constructor. LoadContentNotify fills listnotifies, keyed by id, and SendAndroidNotification
// looks the record up there, so loading has to come first. Without a service the record is still
// built, but nothing is registered or scheduled.
const std::string& AppDisplayName(const Engine::Runtime& runtime) {
  // Static because the function returns a reference: the fallback has to outlive the call.
  static const std::string fallback = "Trivane";
  if (auto* settings = runtime.Service<Engine::AppSettings>(); settings && !settings->displayName.empty())
    return settings->displayName;
  return fallback;
}

NotificationMgr::NotificationMgr(Engine::Runtime& runtime) : runtime_(runtime) {
  LoadContentNotify();
  SendAndroidNotification(ID_NOTIFICATION_DAILY);
}

void NotificationMgr::LoadContentNotify() {
  listnotifies.clear();
  ContentNotification n;
  n.id = ID_NOTIFICATION_DAILY;
  n.title = AppDisplayName(runtime_);
  n.content = Engine::Tr(runtime_, "notify.reminder");
  n.isRepeat = true;
  n.time_hours = runtime_.Rng().Range(19, 21);
  // Today's date at that hour, local time (the only wall-clock read of the game: it never touches play).
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = n.time_hours;
  local.tm_min = 0;
  local.tm_sec = 0;
  // localtime_r set this flag for the present moment; -1 makes mktime work out whether daylight
  // saving holds at the reminder's hour instead.
  local.tm_isdst = -1;
  n.timePushAndroid = int64_t(std::mktime(&local));
  n.intervalTime = 24 * 60 * 60;
  listnotifies[n.id] = n;
}

void NotificationMgr::RegisterAndroidNorification(const std::string& id) {
  auto* service = runtime_.Service<Engine::INotificationService>();
  if (!service) return;
  service->DeleteChannel(id);
  Engine::NotificationChannel channel;
  channel.id = ID_NOTIFICATION_DAILY;
  channel.importance = 4;
  service->RegisterChannel(channel);
}

void NotificationMgr::SendAndroidNotification(const std::string& id) {
  RegisterAndroidNorification(id);
  auto* service = runtime_.Service<Engine::INotificationService>();
  // Looked up with find, since operator[] would add an empty record for an unknown id; such an id
  // ends the call with nothing scheduled.
  auto it = listnotifies.find(id);
  if (!service || it == listnotifies.end()) return;
  Engine::ScheduledNotification s;
  s.channel = id;
  s.title = it->second.title;
  s.text = it->second.content;
  s.fireTime = it->second.timePushAndroid;
  s.repeatSeconds = it->second.intervalTime;
  s.smallIcon = "icon_0";
  s.largeIcon = "icon_1";
  s.badge = 11;
  service->Schedule(s);
}

}  // namespace Ostrel::Trivane
