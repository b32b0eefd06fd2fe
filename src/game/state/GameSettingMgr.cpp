// Settings: stored values other than exactly 1 read as off.
#include "game/state/GameSettingMgr.h"

#include <cstdlib>

#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/services/Haptics.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/Browser.h"
#endif
#include "engine/ui/Strings.h"
#include "game/state/GameMgr.h"

namespace Ostrel::Trivane {

namespace {
// Loads the player's settings, applies them to the runtime and saves each change. Func_Start must
// run before the settings are used: it reads the store, sets volume, motion and language, and
// registers the handlers. Music and vibration handlers only apply or save a value whose flag the
// caller has flipped, while the tutorial, rating, motion and language methods also update their
// own field. The language shown is worked out anew by Language_Chosen each time, so the saved
// choice and the shown one may differ.
void SetVolume(Engine::Runtime& rt, float v) {
  rt.SetMasterVolume(v);
  rt.Audio().SetMasterVolume(v);
}
}  // namespace

void GameSettingMgr::Func_Start() {
  runtime_.SetTargetFrameRate(Default_FPS);
  _isPlay = false;
  // Music, vibration and the tutorial default to 1, so a first start has them on; the rating
  // defaults to 0.
  _isMusicOn = runtime_.Store().GetInt(Key_Setting_Music, 1) == 1;
  SetVolume(runtime_, _isMusicOn ? 1.0f : 0.0f);
  _isRated = runtime_.Store().GetInt(Key_Setting_Rate, 0) == 1;
  _isVibration = runtime_.Store().GetInt(Key_Seting_Vibration, 1) == 1;
  _isTutorialStart = runtime_.Store().GetInt(Key_Seting_Tutorial, 1) == 1;
  // The system's wish is only the default: once the switch has been used, the saved value wins.
  _isReducedMotion =
      runtime_.Store().GetInt(Key_Setting_ReducedMotion, System_Prefers_Reduced_Motion() ? 1 : 0) == 1;
  runtime_.SetReducedMotion(_isReducedMotion);
  _language = runtime_.Store().GetString(Key_Setting_Language, "");
  if (auto* strings = Engine::Strings::Of(runtime_)) {
    // Only warns; _language keeps the saved code, and Language_Chosen picks what is shown in its
    // place.
    if (!_language.empty() && !strings->Table().HasLanguage(_language))
      Engine::Log::Warning("the saved language \"" + _language + "\" is not shipped: showing the system's");
    strings->SetLanguage(runtime_.Scene(), Language_Chosen());
  }
  // Registered after loading, so reading the settings writes nothing back.
  Event_Music_Change.Add(this, &GameSettingMgr::Event_Music);
  Event_Vibration_Change.Add(this, &GameSettingMgr::Event_Vibration);
  Event_Tutorial_Done.Add(this, &GameSettingMgr::Event_Tutorial);
  Event_Rate_Complete.Add(this, &GameSettingMgr::Event_Rated);
}

void GameSettingMgr::Func_Vibrate(std::span<const int> pattern) const {
  // The vibration switch is enforced here, so callers need not test it themselves.
  if (!_isVibration) return;
  if (Engine::IHaptics* haptics = runtime_.Service<Engine::IHaptics>()) haptics->Vibrate(pattern);
}

void GameSettingMgr::Vibrate(const Engine::World& world, std::span<const int> pattern) {
  GameMgr* game = GameMgr::Instance(world);
  if (game && game->_gameSettingMgr) game->_gameSettingMgr->Func_Vibrate(pattern);
}

void GameSettingMgr::Event_Music(bool value) {
  // Does not touch _isMusicOn; the caller flips it before raising the event.
  runtime_.Store().SetInt(Key_Setting_Music, value ? 1 : 0);
  SetVolume(runtime_, value ? 1.0f : 0.0f);
}

void GameSettingMgr::Event_Vibration(bool value) {
  runtime_.Store().SetInt(Key_Seting_Vibration, value ? 1 : 0);
}

void GameSettingMgr::Event_Tutorial() {
  _isTutorialStart = false;
  runtime_.Store().SetInt(Key_Seting_Tutorial, 0);
}

void GameSettingMgr::Event_Rated() {
  _isRated = true;
  runtime_.Store().SetInt(Key_Setting_Rate, 1);
}

void GameSettingMgr::Event_ReducedMotion(bool value) {
  _isReducedMotion = value;
  runtime_.SetReducedMotion(value);
  runtime_.Store().SetInt(Key_Setting_ReducedMotion, value ? 1 : 0);
}

bool GameSettingMgr::System_Prefers_Reduced_Motion() {
#ifdef __EMSCRIPTEN__
  return Engine::Web::PrefersReducedMotion();
#else
  return false;  // a desktop's wish is not read: the pause popup's switch sets it
#endif
}

std::string GameSettingMgr::System_Locale() {
  // In the order POSIX gives these variables: LC_ALL overrides LC_MESSAGES, which overrides LANG.
  // One that is set but empty is passed over.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return {};
}

std::string GameSettingMgr::Language_Chosen() const {
  const Engine::Strings* strings = Engine::Strings::Of(runtime_);
  if (!strings) return Engine::StringTable::SourceLanguage;
  const Engine::StringTable& table = strings->Table();
  // The player's own choice comes first, then the best match for the system's locale, then the
  // source language. A saved code missing from the table falls through to the later two.
  if (table.HasLanguage(_language)) return _language;
  std::string system = table.Match(System_Locale());
  return system.empty() ? Engine::StringTable::SourceLanguage : system;
}

void GameSettingMgr::Event_Language(const std::string& language) {
  _language = language;
  runtime_.Store().SetString(Key_Setting_Language, language);
  // Passes the resolved language and not the argument, so a code the table lacks still leads to
  // one that can be shown.
  if (auto* strings = Engine::Strings::Of(runtime_))
    strings->SetLanguage(runtime_.Scene(), Language_Chosen());
}

void GameSettingMgr::Next_Language() {
  const Engine::Strings* strings = Engine::Strings::Of(runtime_);
  if (!strings) return;
  const auto& languages = strings->Table().Languages();
  // Searches for the language on screen and not for _language, which may be empty or absent from
  // the table; the next one is then counted from what the player sees.
  std::size_t i = 0;
  while (i < languages.size() && languages[i] != strings->Language()) ++i;
  // The remainder wraps the list: with three languages, index 2 leads to (2 + 1) % 3 = 0, the
  // first.
  Event_Language(languages[(i + 1) % languages.size()]);
}

}  // namespace Ostrel::Trivane
