// The local services of a run and the app's settings file, found beside the binary's install or the sources.
#include "app/Services.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "app/Session.h"
#include "engine/services/Notifications.h"
#include "engine/services/AppSettings.h"
#include "engine/services/LocalServices.h"

namespace Ostrel::Trivane::App {

namespace {
std::string ExecutableDir() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.parent_path().string();
}
}  // namespace

std::string FindAsset(const std::string& name) {
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("TRIVANE_ASSETS"); env && *env) dirs.push_back(env);
  std::string exe = ExecutableDir();
  if (!exe.empty()) dirs.push_back(exe + "/../share/trivane");
  dirs.push_back(TRIVANE_SOURCE_ASSETS);
  for (auto& d : dirs) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(d + "/" + name, ec)) return d + "/" + name;
  }
  return {};
}

bool InstallServices(Session& session, std::string& error) {
  auto& rt = session.Rt();
  const Options& o = session.Opts();
  std::string settings = FindAsset("app.json");
  if (settings.empty()) {
    error = "missing asset app.json (looked beside the binary and in the source tree)";
    return false;
  }
  if (!Engine::InstallAppSettings(rt, settings, error)) return false;
  auto notifications = std::make_shared<Engine::LocalNotificationService>(rt.store, o.Windowed());
  rt.SetService<Engine::INotificationService>(notifications);
  if (o.Windowed() && !o.Stepped()) {
    // A reminder that comes due while the game is open is delivered then; checked about once a second.
    rt.latePhases.push_back([notifications, frames = 0](float) mutable {
      if (++frames % 60 == 0) notifications->Poll(int64_t(std::time(nullptr)));
    });
  }
  Engine::LocalServicesConfig config;
  config.adsMode = o.ads == AdsMode::Ready  ? Engine::RewardedVideoMode::Ready
                   : o.ads == AdsMode::None ? Engine::RewardedVideoMode::None
                                            : Engine::RewardedVideoMode::Manual;
  config.windowed = o.Windowed();
  config.stepped = o.Stepped();
  config.dataFolder = session.DataPath();
  Engine::InstallLocalServices(rt, config);
  return true;
}

}  // namespace Ostrel::Trivane::App
