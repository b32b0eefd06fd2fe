// The frame loop's phase order, in one place.
#include "engine/Runtime.h"

#include <algorithm>
#include <atomic>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"

namespace Ostrel::Engine {

Runtime::Runtime(uint64_t seed, std::string assets, const std::string& cache)
    : cache_(DiskCache::ForThisBuild(cache)), random(seed), assets_(std::move(assets)) {
  physicsWorld_ = std::make_unique<PhysicsWorld>();
  physics_ = std::make_unique<PhysicsSystem>(world, *physicsWorld_);
  SetAudio(nullptr);
  // Components of the lower floors are handed what they work through, never the runtime itself.
  world.SetServer<Collider>(physicsWorld_.get());
  world.SetServer<Camera>(&time);
  world.SetServer<ParticleSystem>(&random);
}

const PhysicsQueries& Runtime::Physics() const { return *physics_; }

void Runtime::SetAudio(std::unique_ptr<IAudio> audio) {
  audio_ = audio ? std::move(audio) : std::make_unique<NullAudio>();
  world.SetServer<AudioSource>(audio_.get());
}

Runtime::~Runtime() {
  // The scene goes first, while everything its components may reach on the way out still exists.
  world.Teardown();
  // Tweens may capture scene objects.
  world.Tweens().Clear();
}

std::size_t Runtime::NextLocalSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

void Runtime::SetScreenSize(int width, int height) {
  time.screenWidth = width;
  time.screenHeight = height;
}

void Runtime::OnPhase(FramePhase phase, std::function<void(float)> system) {
  if (system) phases_[std::size_t(phase)].push_back(std::move(system));
}

void Runtime::ReverseWithinPhases() {
  for (auto& systems : phases_) std::reverse(systems.begin(), systems.end());
}

void Runtime::Frame(double dt) {
  time.deltaTime = float(dt);
  time.frameCount += 1;
  time.frameTime += dt;
  const bool held = WorldHeld();
  if (!held) {
    time.time += dt;
    world.SetNow(time.time);
    store.Tick(time.time);  // values a full or read-only disk kept back get another try every few seconds
  }
  for (const FramePhaseInfo& p : FrameOrder)
    if (!held || p.whileHeld) RunPhase(p.phase, dt);
}

void Runtime::RunPhase(FramePhase phase, double dt) {
  switch (phase) {
    case FramePhase::Input:
      input.BeginFrame();
      break;
    case FramePhase::FixedSteps: {
      fixedAccumulator_ += dt;
      int steps = 0;
      physics_->BeginFrame();
      // The small tolerance keeps 1/60 s frames from drifting a step late through rounding.
      while (fixedAccumulator_ + 1e-9 >= time.fixedDeltaTime) {
        fixedAccumulator_ -= time.fixedDeltaTime;
        if (steps++ >= MaxFixedStepsPerFrame) {
          fixedAccumulator_ = 0;  // a slow frame drops physics time instead of spiralling
          break;
        }
        physics_->FixedStep(time.fixedDeltaTime);
      }
      break;
    }
    case FramePhase::Updates:
      world.RunUpdates();
      break;
    case FramePhase::DelayedCalls:
      world.RunDelayedCalls(time.time);
      break;
    case FramePhase::Tweens:
      world.Tweens().Update(float(dt));
      break;
    case FramePhase::Services:
    case FramePhase::Canvas:
    case FramePhase::Effects:
      break;
    case FramePhase::Destruction:
      world.FlushDestroyed();
      break;
  }
  for (auto& system : phases_[std::size_t(phase)]) system(float(dt));
}

}  // namespace Ostrel::Engine
