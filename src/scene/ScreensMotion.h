// Small looping and one-shot motions that make the screens feel alive: a pulse, a panel that grows open, a
// bar that fills over a set time, and a shower of confetti.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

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

// Each time it is shown, showers its rect with `count` paper pieces that burst up from below its top edge,
// flutter down and fade out within `seconds`. The pieces are made once and reused; they take no touches.
// It draws from a generator of its own, so a shower never changes what the game's seeded draws give.
class Confetti : public Engine::Component {
 public:
  int count = 60;
  float seconds = 2.6f;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  bool Showering() const { return running_; }

 private:
  struct Piece {
    Engine::ObjectRef object;
    Engine::Vec2 position, velocity;
    float angle = 0, spin = 0, flutter = 0, phase = 0, life = 1;
    Engine::Color color;
  };
  std::vector<Piece> pieces_;
  Engine::Random random_{0x5EED5u};
  float age_ = 0;
  bool running_ = false;
};

}  // namespace Ostrel::Trivane::Scene
