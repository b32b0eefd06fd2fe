// Burst particle effects (tray completion, coin pops): simulated on the main thread, drawn as soft sprites.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace Ostrel::Engine {

class ParticleSystem : public Component {
 public:
  static constexpr ComponentKind Kind = ComponentKind::ParticleSystem;
  using ListedAs = ParticleSystem;
  using Server = Random;  // the run's seeded generator, for bursts a seed repeats

  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float life = 1;
    float size = 0.2f;
    Color color;
  };

  int burstCount = 24;
  float lifetime = 0.8f;
  float startSpeed = 4.0f;
  float startSize = 0.25f;
  float spread = 1.0f;  // 0: straight up, 1: a hemisphere
  float gravity = -6.0f;
  Color startColor{1, 0.9f, 0.4f, 1};
  Color endColor{1, 0.5f, 0.2f, 0};
  std::vector<Color> palette;  // when set, each particle takes one of these as its start colour

  ParticleSystem() { particles_.reserve(128); }
  // Emits one burst at the object's world position.
  void Play();
  void Stop() { particles_.clear(); }
  bool IsAlive() const { return !particles_.empty(); }
  void Simulate(float dt);
  const std::vector<Particle>& Particles() const { return particles_; }
  // Colour of a particle at its age (fades towards endColor).
  Color ColorOf(const Particle& p) const;
  int playCount = 0;  // bursts emitted so far; tests and the snapshot read it

 private:
  std::vector<Particle> particles_;
};

}  // namespace Ostrel::Engine
