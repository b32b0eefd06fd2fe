// Reading and checking the app's settings file.
#include "engine/services/AppSettings.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/Runtime.h"
#include "engine/core/Files.h"
#include "engine/core/JsonFields.h"

namespace Ostrel::Engine {

namespace {
// Turns the settings file into an AppSettings in three steps: Load reads the text, Parse checks it
// field by field, and InstallAppSettings registers the result with the runtime. Each step stops at
// the first problem and passes one line of explanation up through `error`. ReadString writes its
// target only once the value has passed the check.
bool ReadString(const nlohmann::json& obj, const char* key, const std::string& where, std::string& out,
                std::string& error, bool mayBeEmpty = false) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string() || (!mayBeEmpty && it->get<std::string>().empty())) {
    // `where` names the enclosing object, so "ads." with key "appId" reports "ads.appId" must be a
    // non-empty string.
    error = "\"" + where + key + (mayBeEmpty ? "\" must be a string" : "\" must be a non-empty string");
    return false;
  }
  out = it->get<std::string>();
  return true;
}
}  // namespace

bool AppSettings::Parse(const std::string& text, AppSettings& out, std::string& error) {
  nlohmann::json doc;
  if (!ParseJsonText(text, doc, error)) return false;
  if (!doc.is_object()) {
    error = "not a JSON object";
    return false;
  }
  AppSettings s;
  if (!ReadString(doc, "displayName", "", s.displayName, error)) return false;
  auto ads = doc.find("ads");
  if (ads == doc.end() || !ads->is_object()) {
    error = "\"ads\" must be an object";
    return false;
  }
  if (!ReadString(*ads, "appId", "ads.", s.adsAppId, error)) return false;
  if (!ReadString(*ads, "rewardedUnitId", "ads.", s.rewardedUnitId, error)) return false;
  // Empty until the game has a store page: nothing offers to open one then.
  if (!ReadString(doc, "storePage", "", s.storePageUrl, error, true)) return false;
  // Keys not read above are ignored, so extra entries in the file do no harm.
  out = std::move(s);
  return true;
}

bool AppSettings::Load(const std::string& path, AppSettings& out, std::string& error) {
  std::string text, why;
  if (!Files::Read(path, Files::MaxAssetBytes, text, why)) {
    error = "missing asset: the app settings: " + why;
    return false;
  }
  // The reason goes to `why` first so that the path can be put before it.
  if (!Parse(text, out, why)) {
    error = "bad app settings " + path + ": " + why;
    return false;
  }
  return true;
}

bool InstallAppSettings(Runtime& rt, const std::string& path, std::string& error) {
  auto settings = std::make_shared<AppSettings>();
  // A failed load returns before SetService, leaving the runtime's registration as it was.
  if (!AppSettings::Load(path, *settings, error)) return false;
  rt.SetService<AppSettings>(settings);
  return true;
}

}  // namespace Ostrel::Engine
