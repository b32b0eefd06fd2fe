// The hub of the game: owns the settings and progress models, starts the game and each level, and feeds
// playfield input every frame while a level is in play.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "foundation/Observer.h"
#include "foundation/SingletonBehaviour.h"
#include "game/state/GameDataMgr.h"
#include "game/state/GameSettingMgr.h"

namespace Ostrel::Trivane {

class GamePlayMgr;
class SpawnTrivaneMgr;
class TrayController;

class GameMgr : public OstrelBase::Base::DesignPattern::SingletonBehaviour<GameMgr> {
 public:
  Engine::Ref<GamePlayMgr> _gamePlayMgr;
  Engine::Ref<SpawnTrivaneMgr> _spawnTrivaneMgr;
  Engine::Ref<TrayController> _trayController;
  std::unique_ptr<GameSettingMgr> _gameSettingMgr;
  std::unique_ptr<GameDataMgr> _gameDataMgr;
  bool isPlay = false;
  bool isCountTime = false;
  int m_Number_Earn_Coin = 0;
  // Levels started since launch: lets the screens tell a new level from a new wave of the same one.
  int m_Number_Level_Started = 0;
  OstrelBase::Base::DesignPattern::Observer* _observerEvent = nullptr;
  bool firstPlay = true;
  std::shared_ptr<Engine::Material> m_maBG;
  Engine::Delegate<> m_Action_UseHint;

  void Awake() override { Init(); }
  void Update() override;

  void Init();
  void Play_Start();
  void End_Game();
  void Func_Controller_GamePlay();
  void Event_Change_BG(const std::string& key);
};

}  // namespace Ostrel::Trivane
