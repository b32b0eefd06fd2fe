// The playfield's controller: preparing the playfield, picking and carrying items, and the turn flow.
#pragma once

#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "foundation/BehaviourController.h"
#include "game/playfield/GamePlayConfig.h"
#include "game/playfield/TurnTray.h"
#include "game/state/IStart.h"

namespace Ostrel::Trivane {

class TrayItemCheck;

class ReScaleSize;

class GamePlayMgr : public Engine::Handles<GamePlayMgr, OstrelBase::Base::Controller::BehaviourController>,
                    public IStart {
 public:
  static constexpr const char* Key_Number_Played = "Key_Number_Played";

  GamePlayConfig _gamePlayConfig;
  Engine::Ref<ReScaleSize> _reScaleSize;
  int numberPlay = 0;
  int numberComplete = 1;
  std::vector<TurnTray> m_Level_List_Items;
  float _angle = 0;

  GamePlayMgr();
  static Engine::HandlerList Message_Handlers();
  void OnEnable() override;

  // Preparing the playfield, at the first level start.
  void Func_Start() override;

  // Picking and carrying.
  void Func_Input();
  void Input_Mobile();
  void Ray_Cast_Check(Engine::Vec3 posInput);
  void Move_Mobile();
  void Move_Transform(Engine::Vec3 posMoveTo);
  void Event_End_Move(Engine::Vec2 deltaPos);
  // A held item floats this far above the touch point, in pixels of a 540-wide playfield column (the same
  // share of the column on any screen), so the fingertip never hides it.
  static constexpr float Lift_Pixels = 70.0f;
  float Return_Lift_Pixels() const;
  // How high over a tray's rim the centre of an item dipped into its mouth is held.
  static constexpr float Dip_Above_Rim = 0.35f;
  // A held item is shown this much larger, and turned by this share of the camera's pitch.
  static constexpr float Held_Scale = 1.15f, Held_Turn = 0.7f;

  // The item in the player's hand, told to the listeners whenever it changes: picked up, let go, or play
  // left or resumed with it held. None is told as nullptr.
  Engine::Delegate<Engine::GameObject*> Event_Held_Change;
  // What is held now: the picked item while a drag is on during play, else none.
  Engine::GameObject* Return_Held() const;
  // Tells the listeners if what is held is not what they were last told; whoever changes the drag or the
  // game's being in play calls it.
  void Publish_Held();

  // The turn flow.
  void Func_Check_Complete();
  void Continue_Turn();
  void Complete_Turn_Play();

 private:
  void Continue_Turn_Next();
  // The active tray of the row whose opening lies over that world point (x and z), if any.
  TrayItemCheck* Tray_Under(Engine::Vec3 point) const;
  Engine::ObjectRef heldTold_;
  Engine::Vec3 heldScale_{1, 1, 1};  // the held item's own scale
  // The tray whose mouth the held item dips into: letting go there puts it to that tray at once.
  Engine::Ref<TrayItemCheck> dipTray_;
};

}  // namespace Ostrel::Trivane
