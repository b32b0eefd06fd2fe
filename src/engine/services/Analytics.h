// The analytics service: an asynchronous dependency check, a switch for collection, and events written as
// JSON lines to a file of the data folder.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Ostrel::Engine {

enum class DependencyStatus { Available, Unavailable };

class IAnalyticsService {
 public:
  virtual ~IAnalyticsService() = default;
  // Checks (and where it can, fixes) what the service needs; `done` runs on the service's own thread, so it
  // must only touch the service.
  virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
  // Safe from any thread.
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  virtual bool CollectionEnabled() const = 0;
  // Written only while collection is on; safe from any thread.
  virtual void LogEvent(const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& params) = 0;
};

// Appends one JSON object a line to `<data folder>/analytics.jsonl`.
class LocalAnalyticsService : public IAnalyticsService {
 public:
  explicit LocalAnalyticsService(std::string filePath);
  // Waits for a check still running.
  ~LocalAnalyticsService() override;

  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;
  bool CollectionEnabled() const override { return enabled_.load(); }
  void LogEvent(const std::string& name,
                const std::vector<std::pair<std::string, std::string>>& params) override;

  const std::string& FilePath() const { return path_; }
  // Blocks until the last check has completed (tests and shutdown).
  void WaitForCheck();

  static constexpr const char* FileName = "analytics.jsonl";

 private:
  void Append(const std::string& name, const std::vector<std::pair<std::string, std::string>>* params);
  std::string path_;
  std::atomic<bool> enabled_{false};
  std::mutex fileMutex_;
  std::mutex threadMutex_;
  std::thread check_;
  uint64_t sequence_ = 0;  // under fileMutex_
};

}  // namespace Ostrel::Engine
