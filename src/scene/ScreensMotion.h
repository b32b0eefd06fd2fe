// Small looping and one-shot motions that make the screens feel alive: a pulse, a panel that grows open, and
// a bar that fills over a set time.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Ostrel::Trivane::Scene {

// Breathes its object's scale between 1 and 1 + amplitude while active.
class Pulse : public Engine::Component {
 public:
  float amplitude = 0.12f;
  float period = 0.9f;
  void OnEnable() override { phase_ = 0; }
  void Update() override;
  void OnDisable() override;

 private:
  float phase_ = 0;
};

// Each time it is shown, tweens its rect's height from whatever it is (the popups set it to 0) to `height`.
class RectGrow : public Engine::Component {
 public:
  float height = 200;
  float duration = 0.3f;
  void OnEnable() override;

 private:
  int32_t tween_ = 0;
};

// Fills an Image from 0 to 1 over `seconds` after it is shown.
class FillOverTime : public Engine::Component {
 public:
  float seconds = 4;
  void OnEnable() override { elapsed_ = 0; }
  void Update() override;

 private:
  float elapsed_ = 0;
};

}  // namespace Ostrel::Trivane::Scene
