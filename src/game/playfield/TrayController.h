// The tray row: reuses the trays, brings waves in and out, and records the turn each tray has claimed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "foundation/BehaviourController.h"
#include "game/playfield/TrayContent.h"

namespace Ostrel::Trivane {

class TrayItemCheck;

class TrayController
    : public Engine::Handles<TrayController, OstrelBase::Base::Controller::BehaviourController> {
 public:
  // The template tray (kept inactive under the row, measured for the row's geometry) and the asset that makes
  // its copies.
  Engine::ObjectRef m_Defaut_Tray_Item;
  std::shared_ptr<Engine::Prefab> m_Prefab_Tray_Item;
  std::vector<Engine::ObjectRef> m_litTray_Instatiate;
  std::vector<TrayContent> m_List_Tray_Content_Now;
  Engine::Vec3 pos_Center;
  Engine::Vec3 right_Pos;
  Engine::Vec3 left_Pos;
  float _distance = 0.25f;

  TrayController();
  static Engine::HandlerList Message_Handlers();

  void Func_Init(Engine::Vec3 posTray, Engine::Vec3 left_pos, Engine::Vec3 right_pos);
  void Func_Start(int numberTrayCreate);
  Engine::GameObject* Return_Tray_Instantiate();
  std::vector<Engine::Vec3> Return_Pos_Move_To(int numberCreate) const;
  void Move_Tray(std::vector<Engine::ObjectRef> m_nextMove, std::vector<Engine::Vec3> posMoveTo);
  void Func_Check_Complete_Turn(const Engine::ObjectRef& objTray);
  void Func_Reset_Tray();
  TrayItemCheck* Return_Tray_Not_Complete();
  bool Check_Name(const std::string& nameCheck) const;
  bool Return_Can_Input(const std::string& NameCheck) const;
  // The same, not counting the kind that objAsking itself has been pre-set with for a hint.
  bool Return_Can_Input(const std::string& NameCheck, const Engine::GameObject* objAsking) const;
  int Return_Number_Complete(const std::string& nameCheck, Engine::GameObject* objTray);
  int Return_Number_On_Tray(const Engine::GameObject* objCheck) const;

  // Whether the current wave has started its exit.
  bool Return_Is_Wave_Exit() const { return isWaveExit_; }

 private:
  void Track(int32_t tweenId);
  void CancelTracked();
  Engine::Vec3 SizeOf(const Engine::GameObject* tray) const;

  bool isWaveExit_ = false;
  std::vector<int32_t> waveTweens_;  // the running slides and exits of the current wave
};

}  // namespace Ostrel::Trivane
