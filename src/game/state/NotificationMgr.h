// Schedules the daily reminder at start-up.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Ostrel::Engine {
class Runtime;
}

namespace Ostrel::Trivane {

struct ContentNotification {
  std::string id;
  std::string title;
  std::string subtitle;
  std::string content;
  bool isRepeat = false;
  int time_hours = 0, time_minutes = 0, time_seconds = 0;
  int64_t timePushAndroid = 0;  // seconds since the epoch
  int64_t intervalTime = 0;     // seconds
};

class NotificationMgr {
 public:
  static constexpr const char* ID_NOTIFICATION_DAILY = "daily_notify";
  std::map<std::string, ContentNotification> listnotifies;

  // Schedules through that runtime's notification service.
  explicit NotificationMgr(Engine::Runtime& runtime);
  void LoadContentNotify();
  void SendAndroidNotification(const std::string& id);
  void RegisterAndroidNorification(const std::string& id);
  void SendNotify(const std::string& id) { SendAndroidNotification(id); }
  void SendIOSNotification(const std::string&) {}

 private:
  Engine::Runtime& runtime_;
};

// Display name of the app, the reminder's title.
const std::string& AppDisplayName(const Engine::Runtime& runtime);

}  // namespace Ostrel::Trivane
