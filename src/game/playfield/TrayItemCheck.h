// One tray: opens on arrival, accepts or refuses falling items, claims a turn, and closes and pays when full.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldLabel.h"
#include "foundation/BehaviourController.h"

namespace Ostrel::Trivane {

class TrayController;

// What a tray would do with the item held over it: nothing (it is not over the tray), take it, or knock it
// back.
enum class Tray_Answer { None, Accept, Refuse };

class TrayItemCheck
    : public Engine::Handles<TrayItemCheck, OstrelBase::Base::Controller::BehaviourController> {
 public:
  // The label's scale while it is shown.
  static constexpr float Label_Scale = 0.000008f;

  // The counter and the icon live on the same label (first child of the tray).
  Engine::Ref<Engine::WorldLabel> m_Number_Text;
  Engine::Ref<Engine::WorldLabel> m_Icon_Image;
  std::vector<Engine::ObjectRef> m_Object_OnTray;
  Engine::ObjectRef _trans;
  Engine::Vec3 m_DefaultPos;
  Engine::Vec3 m_OpenPos;
  Engine::Ref<TrayController> m_TrayController;
  Engine::Ref<Engine::Collider> _meshCollider;
  bool isComplete = false;
  bool _StartSort = false;
  std::string Name_Object_In_Tray;
  int Number_Now_Object = 0;
  int Number_Object_To_Complete = 0;

  // The answer shown for the item held over the tray, as of this frame.
  Tray_Answer m_Hover_Answer = Tray_Answer::None;
  // The drawn tray (a child, so that shaking it leaves the colliders still) and the frame round its rim that
  // shows the answer; the tray's own renderer keeps the tray's measured size and is not drawn.
  Engine::Ref<Engine::MeshRenderer> m_Body;
  Engine::Ref<Engine::MeshRenderer> m_Outline;
  Engine::Ref<Engine::MeshRenderer> m_Outline_Glow;
  // The badges beside the frame, a tick and a cross: the answer told by shape as well as by colour.
  Engine::ObjectRef m_Badge_Accept;
  Engine::ObjectRef m_Badge_Refuse;
  static constexpr float Shake_Seconds = 0.4f;
  static constexpr float Shake_Distance = 0.07f;  // world units either way along the row

  TrayItemCheck();
  static Engine::HandlerList Message_Handlers();
  void Awake() override;
  void OnTriggerEnter(Engine::GameObject& other) override;

  void Func_Set_Up_Start(const std::string& itemMatchName, int numberComplete);
  void Effect_Show();
  bool Func_Can_Input_To_Tray(const std::string& objName) const;
  bool Check_InputTray(Engine::GameObject& other) const;
  // The rule a falling item meets: the tray is open and takes it.
  bool Return_Would_Accept(Engine::GameObject& item) const { return _StartSort && Check_InputTray(item); }
  // The answer for an item held at its position: none unless it lies over the tray's opening.
  Tray_Answer Return_Answer(Engine::GameObject* held) const;
  // The point is over the tray's opening (seen from above), and the tray is shown.
  bool Is_Over(Engine::Vec3 point) const;
  // A refusal is seen: the tray shakes and flushes red for Shake_Seconds.
  void Func_Shake_Refuse();
  float Return_Shake_Left() const { return shakeLeft_; }
  void Update() override;
  void Action_With_Object(Engine::GameObject& objCheck);
  void Complete_Box();
  void Add_Object_To_Tray(const Engine::ObjectRef& objAdd);
  void Remove_Object_On_Tray();

 private:
  Engine::GameObject* Label() const;
  Engine::GameObject* Lid() const;
  void SetCounterText();
  void Show_Answer();
  // The playfield's controller tells the tray what the player holds; it starts listening once that is there.
  void Follow_Held();
  void Event_Held_Change(Engine::GameObject* held);
  bool heldSubscribed_ = false;
  Engine::ObjectRef held_;

  float shakeLeft_ = 0;
  int32_t lidClosing_ = 0;  // the lid's close, whose end pays out the full tray
};

}  // namespace Ostrel::Trivane
