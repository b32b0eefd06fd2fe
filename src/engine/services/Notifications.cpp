// The local notification service: schedule persisted as one line per channel.
#include "engine/services/Notifications.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/Browser.h"
#endif

// Keeps channels and their scheduled notifications in memory, writes each schedule to the
// key-value store, and delivers what is due when Poll is called with the current time. A channel
// must be registered before Schedule accepts a notification for it. Delivery tries the desktop or
// the browser if allowed and otherwise writes to the log.
extern char** environ;

namespace Ostrel::Engine {

namespace {
std::string Key(const std::string& channel) { return "Notify_" + channel; }

// Fields separated by a unit separator, which none of our texts contain.
constexpr char Sep = '\x1f';

std::string Encode(const ScheduledNotification& n) {
  std::ostringstream o;
  o << n.channel << Sep << n.title << Sep << n.text << Sep << n.fireTime << Sep << n.repeatSeconds << Sep
    << n.smallIcon << Sep << n.largeIcon << Sep << n.badge;
  return o.str();
}
}  // namespace

LocalNotificationService::LocalNotificationService(KeyValueStore& store, bool allowDesktop)
    : store_(store), allowDesktop_(allowDesktop) {}

void LocalNotificationService::DeleteChannel(const std::string& id) {
  // erase returns the iterator after the removed element, so the loop advances only when it keeps
  // one.
  for (auto it = channels_.begin(); it != channels_.end();) it = it->id == id ? channels_.erase(it) : it + 1;
  for (auto it = scheduled_.begin(); it != scheduled_.end();)
    it = it->channel == id ? scheduled_.erase(it) : it + 1;
  store_.DeleteKey(Key(id));
}

void LocalNotificationService::RegisterChannel(const NotificationChannel& channel) {
  // Registering an id again starts afresh: its pending notifications and stored schedule go too.
  DeleteChannel(channel.id);
  channels_.push_back(channel);
}

void LocalNotificationService::Schedule(const ScheduledNotification& n) {
  bool known = false;
  for (auto& c : channels_) known |= c.id == n.channel;
  if (!known) {
    Log::Warning("notification for unknown channel \"" + n.channel + "\" not scheduled");
    return;
  }
  scheduled_.push_back(n);
  Save(n);
}

void LocalNotificationService::Save(const ScheduledNotification& n) {
  store_.SetString(Key(n.channel), Encode(n));
}

std::vector<ScheduledNotification> LocalNotificationService::Scheduled() const { return scheduled_; }

void LocalNotificationService::Poll(int64_t now) {
  for (auto& n : scheduled_) {
    if (n.fireTime > now) continue;
    Deliver(n);
    if (n.repeatSeconds > 0) {
      // Skip missed repeats: one reminder, then the next one in the future.
      while (n.fireTime <= now) n.fireTime += n.repeatSeconds;
      Save(n);
    } else {
      // A one-time entry stays in the list, but this time keeps later polls from finding it due.
      n.fireTime = INT64_MAX;
    }
  }
}

void LocalNotificationService::Deliver(const ScheduledNotification& n) {
  ++delivered_;
#ifdef __EMSCRIPTEN__
  if (allowDesktop_ && Web::ShowNotification(n.title, n.text)) return;
#else
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (allowDesktop_ && bus && *bus) {
    // posix_spawnp wants writable char pointers, hence the copies. No shell is involved, so quotes
    // in the text stay plain characters.
    std::string title = n.title, text = n.text;
    char* argv[] = {const_cast<char*>("notify-send"), title.data(), text.data(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "notify-send", nullptr, nullptr, argv, environ) == 0) {
      int status;
      // Collects the child so it does not remain a zombie; Poll blocks until notify-send exits.
      waitpid(pid, &status, 0);
      return;
    }
  }
#endif
  Log::Info("Notification: " + n.title + " - " + n.text);
}

}  // namespace Ostrel::Engine
