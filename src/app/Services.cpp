// The local services of a run and the app's settings file, found beside the binary's install or the sources.
#include "app/Services.h"

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/Session.h"
#include "platform/Notifications.h"
#include "platform/services/AppSettings.h"
#include "platform/services/LocalServices.h"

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
  rt.SetService<Engine::INotificationService>(
      std::make_shared<Engine::LocalNotificationService>(rt.store, o.Windowed()));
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
