// The pair of particle effects played when a tray completes.
#pragma once

#include "engine/Runtime.h"
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace Ostrel::Trivane {

class EffectControl : public Engine::Component {
 public:
  Engine::Ref<Engine::ParticleSystem> _par_1;
  Engine::Ref<Engine::ParticleSystem> _par_2;

  // Under reduced motion the burst is left out.
  void Play_Effect() {
    if (GetRuntime().Clock().reducedMotion) return;
    if (_par_1) _par_1->Play();
    if (_par_2) _par_2->Play();
  }
};

}  // namespace Ostrel::Trivane
