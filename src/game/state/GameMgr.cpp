// Start-up, level start and the per-frame playfield input.
#include "game/state/GameMgr.h"

#include <algorithm>

#include "game/playfield/GamePlayMgr.h"
#include "game/playfield/SpawnTrivaneMgr.h"
#include "game/playfield/TrayController.h"
#include "game/screens/HUD_Store.h"
#include "game/screens/PopupMgr.h"
#include "game/state/NotificationMgr.h"

namespace Ostrel::Trivane {

void GameMgr::Init() {
  _gameSettingMgr = std::make_unique<GameSettingMgr>(GetRuntime());
  _gameSettingMgr->Func_Start();
  _gameDataMgr = std::make_unique<GameDataMgr>(GetRuntime());
  _gameDataMgr->Event_BG_Change.Add(this, &GameMgr::Event_Change_BG);
  isPlay = false;
  isCountTime = false;
  if (GamePlayMgr* play = _gamePlayMgr.Get()) play->Publish_Held();
  // A saved background that no longer exists or was never bought falls back to "bg1" before it is shown.
  HUD_Store::Func_Check_Background(*_gameDataMgr);
  if (m_maBG) m_maBG->mainTexture = _gameDataMgr->m_Background_Now;
  if (PopupMgr* popups = PopupMgr::Instance(GetWorld()))
    popups->Func_Open_Popup(popups->_Popup_Splash, PopupMgr::Key_Pop_Up_Splash, nullptr);
  NotificationMgr notifications(GetRuntime());  // its construction schedules the daily reminder
}

void GameMgr::Update() {
  if (!isPlay) return;
  Func_Controller_GamePlay();
}

void GameMgr::Func_Controller_GamePlay() {
  GamePlayMgr* play = _gamePlayMgr.Get();
  if (!play) return;
  if (play->_gamePlayConfig._isMove)
    play->Move_Mobile();
  else
    play->Func_Input();
}

void GameMgr::Play_Start() {
  GamePlayMgr* play = _gamePlayMgr.Get();
  if (firstPlay) {
    if (play) play->Func_Start();
    firstPlay = false;
  }
  m_Number_Earn_Coin = 0;
  ++m_Number_Level_Started;
  isPlay = true;
  if (play) play->Publish_Held();
  // Beyond the most turns a level can hold, every level number plays the same: the count stops there.
  int turns =
      int(std::min<int64_t>(int64_t(_gameDataMgr->m_Number_Level_Now) * 2 + 4, SpawnTrivaneMgr::Max_Turns));
  if (SpawnTrivaneMgr* spawn = _spawnTrivaneMgr.Get())
    spawn->Spawn_Object_Match(turns, _gameDataMgr->m_Number_Level_Now);
  if (play && play->_gamePlayConfig._trayController)
    play->_gamePlayConfig._trayController->Func_Start(std::clamp(turns, 1, 4));
}

void GameMgr::End_Game() {
  isPlay = false;
  isCountTime = false;
  if (GamePlayMgr* play = _gamePlayMgr.Get()) play->Publish_Held();
}

void GameMgr::Event_Change_BG(const std::string&) {
  if (m_maBG) m_maBG->mainTexture = _gameDataMgr->m_Background_Now;
}

}  // namespace Ostrel::Trivane
