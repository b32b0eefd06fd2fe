// The player's settings: music, vibration, rated, tutorial due; loaded once, written at each change.
#pragma once

#include "engine/core/Delegate.h"
#include "game/state/IStart.h"

namespace Ostrel::Engine {
class Runtime;
}

namespace Ostrel::Trivane {

class GameSettingMgr : public IStart {
 public:
  static constexpr const char* Key_Setting_Music = "Key_Setting_Music";
  static constexpr const char* Key_Setting_Rate = "Key_Setting_Rate";
  static constexpr const char* Key_Seting_Vibration = "Key_Setting_Vibration";
  static constexpr const char* Key_Seting_Tutorial = "Key_Setting_Tutorial";
  static constexpr int Default_FPS = 60;

  bool _isPlay = false;
  bool _isMusicOn = true;
  bool _isRated = false;
  bool _isVibration = true;
  bool _isTutorialStart = true;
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

 private:
  Engine::Runtime& runtime_;
};

}  // namespace Ostrel::Trivane
