// One tray: opens on arrival, accepts or refuses falling items, claims a turn, and closes and pays when full.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/WorldLabel.h"
#include "foundation/BehaviourController.h"

namespace Ostrel::Trivane {

class TrayController;

class TrayItemCheck : public OstrelBase::Base::Controller::BehaviourController {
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

  TrayItemCheck();
  const Engine::HandlerTable& Handlers() const override;
  void Awake() override;
  void OnTriggerEnter(Engine::GameObject& other) override;

  void Func_Set_Up_Start(const std::string& itemMatchName, int numberComplete);
  void Effect_Show();
  bool Func_Can_Input_To_Tray(const std::string& objName) const;
  bool Check_InputTray(Engine::GameObject& other) const;
  void Action_With_Object(Engine::GameObject& objCheck);
  void Complete_Box();
  void Add_Object_To_Tray(const Engine::ObjectRef& objAdd);
  void Remove_Object_On_Tray();

 private:
  Engine::GameObject* Label() const;
  Engine::GameObject* Lid() const;
  void SetCounterText();

  int32_t lidClosing_ = 0;  // the lid's close, whose end pays out the full tray
};

}  // namespace Ostrel::Trivane
