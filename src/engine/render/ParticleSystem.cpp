// Particle bursts: deterministic, drawn from the game's one random generator.
#include "engine/render/ParticleSystem.h"

#include "engine/core/GameObject.h"

namespace Ostrel::Engine {

// playCount goes up even when there is no generator and nothing is emitted. A particle's random
// draws are made before the limit of 256 is tested, so a full system uses up as many numbers as an
// empty one.
void ParticleSystem::Play() {
  ++playCount;
  Random* random = ServerOf<ParticleSystem>();
  if (!random) return;
  Random& r = *random;
  Vec3 origin = Owner().Position();
  for (int i = 0; i < burstCount; ++i) {
    Particle p;
    float a = r.Range(0.0f, 2 * Pi);
    // up is the direction's height and side the rest of a unit vector: a spread of 0.5 draws up
    // from 0.5 to 1.
    float up = r.Range(1.0f - spread, 1.0f);
    float side = std::sqrt(std::max(0.0f, 1 - up * up));
    float speed = startSpeed * r.Range(0.6f, 1.0f);
    p.position = origin;
    p.velocity = Vec3{std::cos(a) * side, up, std::sin(a) * side} * speed;
    p.life = lifetime * r.Range(0.7f, 1.0f);
    p.size = startSize * r.Range(0.7f, 1.3f);
    p.color = palette.empty() ? startColor : palette[std::size_t(r.Range(0, int(palette.size())))];
    if (particles_.size() < 256) particles_.push_back(p);
  }
}

// Survivors move down over the expired ones in place, in unchanged order.
void ParticleSystem::Simulate(float dt) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.life) continue;
    p.velocity.y += gravity * dt;
    p.position += p.velocity * dt;
    particles_[out++] = p;
  }
  particles_.resize(out);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  float t = p.life > 0 ? p.age / p.life : 1;
  Color end = endColor;
  // A palette colour fades out in its own hue.
  if (!palette.empty()) end = {p.color.r, p.color.g, p.color.b, 0};
  return Color::Lerp(p.color, end, t);
}

}  // namespace Ostrel::Engine
