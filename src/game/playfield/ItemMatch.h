// An item on the playfield: its tray state, measured footprint, icon, and its reaction to a tray's verdict.
#pragma once

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Sprite.h"
#include "foundation/BehaviourController.h"

namespace Ostrel::Trivane {

class ItemMatch : public Engine::Handles<ItemMatch, OstrelBase::Base::Controller::BehaviourController> {
 public:
  Engine::Ref<Engine::Rigidbody> _rigidAttack;
  bool isOnTray = false;
  float sizeItemX = 0;
  float sizeItemZ = 0;
  Engine::Sprite m_SpriteOffItem;

  ItemMatch();
  static Engine::HandlerList Message_Handlers();
  void Start() override;
  void OnDisable() override;

  void Func_Tray_Action(bool refused, const Engine::ObjectRef& tray);

 private:
  // A refused item hops back out onto the field over this long, this high at the top of its hop, and lands
  // this far beyond the tray's far rim.
  static constexpr float Spring_Seconds = 0.25f, Spring_Height = 0.8f, Spring_Gap = 0.15f;
  void Spring_Back(const Engine::ObjectRef& tray);
  bool Is_Held() const;
  void Measure();
  bool measured_ = false;
};

}  // namespace Ostrel::Trivane
