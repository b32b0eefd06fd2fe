// Local notifications: channels and repeating scheduled notifications, kept in the store so they can be
// shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Ostrel::Engine {

class KeyValueStore;

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 4;  // high
  bool badges = false, lights = false, vibration = false;
};

struct ScheduledNotification {
  std::string channel;
  std::string title;
  std::string text;
  int64_t fireTime = 0;       // seconds since the epoch, local wall clock
  int64_t repeatSeconds = 0;  // 0: once
  std::string smallIcon, largeIcon;
  int badge = 0;
};

class INotificationService {
 public:
  virtual ~INotificationService() = default;
  virtual void DeleteChannel(const std::string& id) = 0;
  virtual void RegisterChannel(const NotificationChannel& channel) = 0;
  virtual void Schedule(const ScheduledNotification& n) = 0;
  virtual std::vector<ScheduledNotification> Scheduled() const = 0;
  // Delivers whatever has come due by the wall-clock time `now` (seconds since the epoch).
  virtual void Poll(int64_t now) = 0;
};

// Keeps the schedule under "Notify_<channel>" keys of the store; delivers through the desktop's notification
// service when a session bus offers one (notify-send, run without a shell), otherwise writes a log line.
class LocalNotificationService : public INotificationService {
 public:
  explicit LocalNotificationService(KeyValueStore& store, bool allowDesktop);
  void DeleteChannel(const std::string& id) override;
  void RegisterChannel(const NotificationChannel& channel) override;
  void Schedule(const ScheduledNotification& n) override;
  std::vector<ScheduledNotification> Scheduled() const override;
  void Poll(int64_t now) override;
  int Delivered() const { return delivered_; }

 private:
  void Save(const ScheduledNotification& n);
  void Deliver(const ScheduledNotification& n);
  KeyValueStore& store_;
  bool allowDesktop_;
  std::vector<NotificationChannel> channels_;
  std::vector<ScheduledNotification> scheduled_;
  int delivered_ = 0;
};

}  // namespace Ostrel::Engine
