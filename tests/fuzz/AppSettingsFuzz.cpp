// The app's settings file: any bytes are either a whole, valid settings object or refused with one line.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzSupport.h"
#include "engine/services/AppSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Ostrel::Engine::AppSettings s;
  s.displayName = "kept";
  std::string error;
  if (!Ostrel::Engine::AppSettings::Parse(text, s, error)) {
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos, "one line of reason");
    FUZZ_CHECK(s.displayName == "kept", "a refused file leaves the settings untouched");
    return 0;
  }
  // Accepted means every byte took part: nothing after the object, no NUL ending the text early.
  FUZZ_CHECK(text.find('\0') == std::string::npos, "no NUL byte in an accepted file");
  FUZZ_CHECK(nlohmann::json::accept(text), "an accepted file is JSON as a whole");
  FUZZ_CHECK(!s.displayName.empty() && !s.adsAppId.empty() && !s.rewardedUnitId.empty(),
             "every field but the store page is a non-empty text");
  return 0;
}
