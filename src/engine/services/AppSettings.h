// The app's own settings, read from a small JSON file at start: its display name, the ad service's
// identifiers and the address of its store page.
#pragma once

#include <string>

namespace Ostrel::Engine {

class Runtime;

struct AppSettings {
  std::string displayName;
  std::string adsAppId;
  std::string rewardedUnitId;
  std::string storePageUrl;

  // Every field is a non-empty string; false with one line naming what is wrong, leaving `out` untouched.
  static bool Parse(const std::string& text, AppSettings& out, std::string& error);
  static bool Load(const std::string& path, AppSettings& out, std::string& error);
};

// Reads the file (assets/app.json) and hands the settings to the runtime (Service<AppSettings>()); false with
// one line when the file is missing or malformed.
bool InstallAppSettings(Runtime& rt, const std::string& path, std::string& error);

}  // namespace Ostrel::Engine
