// The local analytics service: the check runs on its own thread; writes are serialised by one mutex.
#include "engine/services/Analytics.h"

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace Ostrel::Engine {

// Appends events as JSON lines to one file and tests on a background thread whether that file
// opens for appending. threadMutex_ guards the thread handle, fileMutex_ the file and the sequence
// number, and an atomic flag decides whether LogEvent writes. The flag starts off, so events are
// dropped until collection is enabled.
LocalAnalyticsService::LocalAnalyticsService(std::string filePath) : path_(std::move(filePath)) {}

// The check's lambda uses this object's members, so they must outlive it.
LocalAnalyticsService::~LocalAnalyticsService() { WaitForCheck(); }

void LocalAnalyticsService::WaitForCheck() {
  std::lock_guard<std::mutex> lock(threadMutex_);
  if (check_.joinable()) check_.join();
}

void LocalAnalyticsService::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  std::lock_guard<std::mutex> lock(threadMutex_);
  if (check_.joinable()) check_.join();
  auto check = [this, done = std::move(done)] {
    // The one dependency is a writable events file.
    DependencyStatus status;
    std::string why;
    {
      std::lock_guard<std::mutex> file(fileMutex_);
      status = Files::Append(path_, "", why) ? DependencyStatus::Available : DependencyStatus::Unavailable;
    }
    if (status == DependencyStatus::Unavailable) Log::Warning("analytics file not writable: " + why);
    if (done) done(status);
  };
#ifdef __EMSCRIPTEN__
  check();  // the browser build has no threads; the check is one small file open
#else
  check_ = std::thread(std::move(check));
#endif
}

void LocalAnalyticsService::SetAnalyticsCollectionEnabled(bool enabled) {
  // The exchange is one atomic step, so when two threads enable collection at once only one writes
  // the event.
  bool was = enabled_.exchange(enabled);
  if (enabled && !was) Append("collection_enabled", nullptr);
}

void LocalAnalyticsService::LogEvent(const std::string& name,
                                     const std::vector<std::pair<std::string, std::string>>& params) {
  if (enabled_.load()) Append(name, &params);
}

void LocalAnalyticsService::Append(const std::string& name,
                                   const std::vector<std::pair<std::string, std::string>>* params) {
  std::lock_guard<std::mutex> lock(fileMutex_);
  nlohmann::json line{{"event", name}, {"seq", ++sequence_}};
  if (params) {
    nlohmann::json p = nlohmann::json::object();
    for (auto& [k, v] : *params) p[k] = v;
    line["params"] = p;
  }
  std::string ignored;  // the check said so once; a warning per event would flood the log
  Files::Append(path_, line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", ignored);
}

}  // namespace Ostrel::Engine
