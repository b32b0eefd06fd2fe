// Reading and checking the app's settings file.
#include "engine/services/AppSettings.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/Runtime.h"

namespace Ostrel::Engine {

namespace {
// Turns a JSON file into checked settings and registers them with the runtime. InstallAppSettings
// calls Load, which reads the whole file and gives its text to Parse, which fetches each string
// through ReadString. Every step stops at the first problem and returns false with a message in
// error, and Load adds the path to Parse's message.
bool ReadString(const nlohmann::json& obj, const char* key, const std::string& where, std::string& out,
                std::string& error) {
  auto it = obj.find(key);
  // The order matters: the end iterator must not be dereferenced, and get<std::string>() throws on
  // a value that is not a string.
  if (it == obj.end() || !it->is_string() || it->get<std::string>().empty()) {
    error = "\"" + where + key + "\" must be a non-empty string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}
}  // namespace

bool AppSettings::Parse(const std::string& text, AppSettings& out, std::string& error) {
  // The JSON reader would stop at a NUL byte and take what comes before it for the whole file.
  if (text.find('\0') != std::string::npos) {
    error = "not JSON: the file holds a NUL byte";
    return false;
  }
  // The false turns exceptions off, so malformed text comes back as a discarded value.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return false;
  }
  // Filled apart from out and moved over at the end, so a failure halfway leaves the caller's
  // settings as they were.
  AppSettings s;
  if (!ReadString(doc, "displayName", "", s.displayName, error)) return false;
  auto ads = doc.find("ads");
  if (ads == doc.end() || !ads->is_object()) {
    error = "\"ads\" must be an object";
    return false;
  }
  // The prefix only shapes the message: a missing key is reported as "ads.appId".
  if (!ReadString(*ads, "appId", "ads.", s.adsAppId, error)) return false;
  if (!ReadString(*ads, "rewardedUnitId", "ads.", s.rewardedUnitId, error)) return false;
  if (!ReadString(doc, "storePage", "", s.storePageUrl, error)) return false;
  out = std::move(s);
  return true;
}

bool AppSettings::Load(const std::string& path, AppSettings& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "missing asset: cannot read the app settings " + path;
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  if (!Parse(text, out, why)) {
    error = "bad app settings " + path + ": " + why;
    return false;
  }
  return true;
}

bool InstallAppSettings(Runtime& rt, const std::string& path, std::string& error) {
  auto settings = std::make_shared<AppSettings>();
  if (!AppSettings::Load(path, *settings, error)) return false;
  // Reached only after a successful load, so a failure registers nothing.
  rt.SetService<AppSettings>(settings);
  return true;
}

}  // namespace Ostrel::Engine
