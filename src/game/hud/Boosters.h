// The play screen's boosters and hints: the random offers, paying from stock or through a video, the hand
// hint, the magnet's pull and the tutorial hand's sweep. The freeze belongs to the wave clock.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"

namespace Ostrel::Trivane {

class HUD_Play;

class Boosters {
 public:
  explicit Boosters(HUD_Play& hud) : hud_(hud) {}
  Boosters(const Boosters&) = delete;
  Boosters& operator=(const Boosters&) = delete;

  // Whether a booster can be offered now: it has stock, or a rewarded video is ready to pay for it.
  static bool Return_Booster_Available(const Engine::World& world, int stock);

  void Click_Hint_Hand();
  void Click_Hint_Magnet();
  void Click_Hint_Time();
  void Hint_Open_Random();
  void Hint_Hand();
  void CallBack_Hint_Hand();
  void Hint_Magnet();
  void Move_Magnet_Object(std::vector<Engine::ObjectRef> listMove, Engine::Vec3 posMoveTo,
                          Engine::ObjectRef trayContent);
  void Hint_Hand_Tutorial();
  void Hand_Event_Move(Engine::Vec3 posMoveTo, Engine::Vec3 posStart);
  // A turned or resized screen moves the item and its tray: a showing tutorial hand is aimed at them again.
  void Follow_Screen();

 private:
  using Stock = int;
  // Spends a unit of stock, or with none left asks for a video, and runs the HUD's effect for the booster.
  void Use_Booster(Stock stock, Engine::Delegate<int>& change, const Engine::Ref<Engine::Button>& button,
                   void (HUD_Play::*effect)());
  Engine::GameObject* Hint_Overlay() const;

  HUD_Play& hud_;
  bool hintSubscribed_ = false;
  int32_t handTween_ = 0;                 // the tutorial hand's current sweep
  int aimedWidth_ = 0, aimedHeight_ = 0;  // the screen it was aimed on
};

}  // namespace Ostrel::Trivane
