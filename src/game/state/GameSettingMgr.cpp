// Settings: stored values other than exactly 1 read as off.
#include "game/state/GameSettingMgr.h"

#include "engine/Runtime.h"
#include "engine/services/Haptics.h"
#include "game/state/GameMgr.h"

namespace Ostrel::Trivane {

namespace {
void SetVolume(Engine::Runtime& rt, float v) {
  rt.time.masterVolume = v;
  rt.Audio().SetMasterVolume(v);
}
}  // namespace

void GameSettingMgr::Func_Start() {
  runtime_.time.targetFrameRate = Default_FPS;
  _isPlay = false;
  _isMusicOn = runtime_.store.GetInt(Key_Setting_Music, 1) == 1;
  SetVolume(runtime_, _isMusicOn ? 1.0f : 0.0f);
  _isRated = runtime_.store.GetInt(Key_Setting_Rate, 0) == 1;
  _isVibration = runtime_.store.GetInt(Key_Seting_Vibration, 1) == 1;
  _isTutorialStart = runtime_.store.GetInt(Key_Seting_Tutorial, 1) == 1;
  Event_Music_Change.Add(this, &GameSettingMgr::Event_Music);
  Event_Vibration_Change.Add(this, &GameSettingMgr::Event_Vibration);
  Event_Tutorial_Done.Add(this, &GameSettingMgr::Event_Tutorial);
  Event_Rate_Complete.Add(this, &GameSettingMgr::Event_Rated);
}

void GameSettingMgr::Func_Vibrate(std::span<const int> pattern) const {
  if (!_isVibration) return;
  if (Engine::IHaptics* haptics = runtime_.Service<Engine::IHaptics>()) haptics->Vibrate(pattern);
}

void GameSettingMgr::Vibrate(const Engine::World& world, std::span<const int> pattern) {
  GameMgr* game = GameMgr::Instance(world);
  if (game && game->_gameSettingMgr) game->_gameSettingMgr->Func_Vibrate(pattern);
}

void GameSettingMgr::Event_Music(bool value) {
  runtime_.store.SetInt(Key_Setting_Music, value ? 1 : 0);
  SetVolume(runtime_, value ? 1.0f : 0.0f);
}

void GameSettingMgr::Event_Vibration(bool value) {
  runtime_.store.SetInt(Key_Seting_Vibration, value ? 1 : 0);
}

void GameSettingMgr::Event_Tutorial() {
  _isTutorialStart = false;
  runtime_.store.SetInt(Key_Seting_Tutorial, 0);
}

void GameSettingMgr::Event_Rated() {
  _isRated = true;
  runtime_.store.SetInt(Key_Setting_Rate, 1);
}

}  // namespace Ostrel::Trivane
