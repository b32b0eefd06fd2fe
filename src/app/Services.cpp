// The local services of a run, the app's settings file and the folder of the game's content.
#include "app/Services.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "app/Session.h"
#include "engine/services/AppSettings.h"
#include "engine/services/LocalServices.h"
#include "engine/services/Notifications.h"
#include "scene/ItemCatalogue.h"
#include "scene/PlayfieldScene.h"

namespace Ostrel::Trivane::App {

namespace {
std::string ExecutableDir() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.parent_path().string();
}
}  // namespace

std::string AssetsFolder(const Options& options) {
  // One folder for everything: a file missing from it is an error, never quietly taken from another copy.
  if (!options.assets.empty()) return options.assets;
  if (const char* env = std::getenv("TRIVANE_ASSETS"); env && *env) return env;
  if (std::string exe = ExecutableDir(); !exe.empty()) {
    std::error_code ec;
    const std::string installed = exe + "/../share/trivane";
    if (std::filesystem::is_regular_file(installed + "/app.json", ec)) return installed;
  }
  return TRIVANE_SOURCE_ASSETS;
}

bool InstallServices(Session& session, std::string& error) {
  auto& rt = session.Rt();
  const Options& o = session.Opts();
  if (!Engine::InstallAppSettings(rt, session.AssetsPath() + "/app.json", error)) return false;
  if (!InstallItemCatalogue(rt, error)) return false;
  if (!InstallPlayfieldDimensions(rt, rt.AssetsFolder(), error)) return false;
  auto notifications = std::make_shared<Engine::LocalNotificationService>(rt.AppStore(), o.Windowed());
  rt.SetService<Engine::INotificationService>(notifications);
  if (o.Windowed() && !o.Stepped()) {
    // A reminder that comes due while the game is open is delivered then; checked about once a second.
    rt.OnPhase(Engine::FramePhase::Services, [notifications, frames = 0](float) mutable {
      if (++frames % 60 == 0) notifications->Poll(int64_t(std::time(nullptr)));
    });
  }
  Engine::LocalServicesConfig config;
  config.adsMode = o.ads == AdsMode::Ready  ? Engine::RewardedVideoMode::Ready
                   : o.ads == AdsMode::None ? Engine::RewardedVideoMode::None
                                            : Engine::RewardedVideoMode::Manual;
  config.windowed = o.Windowed();
  // A recording must replay headless frame for frame: its videos keep the contract's timings and build no
  // overlay objects, as they do there.
  const bool recording = !o.record.empty();
  config.stepped = o.Stepped() || recording;
  config.videoOverlay = !recording;
  config.dataFolder = session.DataPath();
  Engine::InstallLocalServices(rt, config);
  return true;
}

}  // namespace Ostrel::Trivane::App
