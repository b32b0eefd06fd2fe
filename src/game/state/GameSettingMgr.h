// The player's settings: music, vibration, rated, tutorial due, language, reduced motion; loaded once,
// written at each change.
#pragma once

#include <span>
#include <string>

#include "engine/core/Delegate.h"
#include "game/state/IStart.h"

namespace Ostrel::Engine {
class Runtime;
class World;
}  // namespace Ostrel::Engine

namespace Ostrel::Trivane {

class GameSettingMgr : public IStart {
 public:
  static constexpr const char* Key_Setting_Music = "Key_Setting_Music";
  static constexpr const char* Key_Setting_Rate = "Key_Setting_Rate";
  static constexpr const char* Key_Seting_Vibration = "Key_Setting_Vibration";
  static constexpr const char* Key_Seting_Tutorial = "Key_Setting_Tutorial";
  static constexpr const char* Key_Setting_Language = "Key_Setting_Language";
  static constexpr const char* Key_Setting_ReducedMotion = "Key_Setting_ReducedMotion";
  static constexpr int Default_FPS = 60;
  // Vibration patterns, milliseconds on, off, on, ...: felt, never long enough to distract.
  static constexpr int Vibrate_Pick[] = {10};
  static constexpr int Vibrate_Accept[] = {15};
  static constexpr int Vibrate_Tray_Closed[] = {30};
  static constexpr int Vibrate_Refuse[] = {20, 60, 20};
  static constexpr int Vibrate_Win[] = {30, 60, 30, 60, 80};

  bool _isPlay = false;
  bool _isMusicOn = true;
  bool _isRated = false;
  bool _isVibration = true;
  bool _isTutorialStart = true;
  bool _isReducedMotion = false;  // without a saved choice, what the system prefers
  std::string _language;          // the language chosen in the game; empty: the system's
  Engine::Delegate<bool> Event_Vibration_Change;
  Engine::Delegate<bool> Event_Music_Change;
  Engine::Delegate<> Event_Tutorial_Done;
  Engine::Delegate<> Event_Rate_Complete;

  // Reads and writes the settings in that runtime's store.
  explicit GameSettingMgr(Engine::Runtime& runtime) : runtime_(runtime) {}

  void Func_Start() override;
  void Event_Music(bool value);
  void Event_Vibration(bool value);
  void Event_Tutorial();
  void Event_Rated();
  // Turns reduced motion on or off and saves the choice.
  void Event_ReducedMotion(bool value);
  // Whether the system asks for reduced motion (the browser's prefers-reduced-motion; never on a desktop).
  static bool System_Prefers_Reduced_Motion();
  // Chooses the language shown (empty: the system's) and saves the choice.
  void Event_Language(const std::string& language);
  // The next of the shipped languages after the one shown, in their order, round to the first.
  void Next_Language();
  // The language the settings and the system choose among those shipped; English without a match.
  std::string Language_Chosen() const;
  // The system's language for messages: LC_ALL, else LC_MESSAGES, else LANG (the browser's as LANG).
  static std::string System_Locale();
  // Vibrates the player's device in that pattern while the vibration setting is on.
  void Func_Vibrate(std::span<const int> pattern) const;
  // The same through the scene's game manager, if there is one.
  static void Vibrate(const Engine::World& world, std::span<const int> pattern);

 private:
  Engine::Runtime& runtime_;
};

}  // namespace Ostrel::Trivane
