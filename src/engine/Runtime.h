// The engine context of one run: scene, time, random, resources, input, tweens, physics, store and services,
// and the frame with its fixed phase order.
//
// Frame phases: input -> fixed physics steps (0.02 s, at most MaxFixedStepsPerFrame) with trigger contacts ->
// Start/Update -> delayed calls -> tweens -> late phases (user interface, animators) -> deferred destruction.
#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/store/KeyValueStore.h"

namespace Ostrel::Engine {

class PhysicsWorld;
class PhysicsSystem;

class Runtime {
  // Declared first so it outlives the world: components being torn down may still look here.
  std::vector<std::shared_ptr<void>> locals_;

 public:
  explicit Runtime(uint64_t seed);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  World world{*this};
  Time time;
  Random random;
  Resources resources;
  Input input;
  TweenSystem& tweens = world.Tweens();
  KeyValueStore store;
  std::unique_ptr<PhysicsWorld> physicsWorld;
  std::unique_ptr<PhysicsSystem> physics;

  // Whether a screen point lies over a user-interface element that takes input; set by the canvas.
  std::function<bool(Vec2)> pointerOverUi;
  // Run after the tweens each frame, in order (the canvas, animators, effects). They run in held frames too;
  // a phase that moves the world checks WorldHeld() and skips itself.
  std::vector<std::function<void(float)>> latePhases;
  // True while the world must stand still (a rewarded video covers the game, as the phone pauses the app):
  // such a frame advances only frameTime, input and the late phases; physics, updates, delayed calls, tweens
  // and game time wait.
  std::function<bool()> holdWorld;

  static constexpr int MaxFixedStepsPerFrame = 4;

  void Frame(double dt);
  bool IsPointerOverUi(Vec2 p) const { return pointerOverUi && pointerOverUi(p); }
  bool WorldHeld() const { return holdWorld && holdWorld(); }
  void SetScreenSize(int width, int height);
  // The sound output (soundless until one is set); audio sources play on whichever is set now.
  IAudio& Audio() const { return *audio_; }
  void SetAudio(std::unique_ptr<IAudio> audio);

  // One T for this runtime, made on first use and destroyed with it: the per-run state of the layers above
  // the engine (pools, the topic bus, scene singletons' caches), so that two runtimes share none of it.
  template <class T>
  T& Local() {
    static const std::size_t slot = NextLocalSlot();
    if (slot >= locals_.size()) locals_.resize(slot + 1);
    auto& p = locals_[slot];
    if (!p) p = std::make_shared<T>();
    return *static_cast<T*>(p.get());
  }

  // Services by interface type (rewarded video, analytics, notifications, ...), handed over once at start.
  template <class T>
  void SetService(std::shared_ptr<T> service) {
    services_[std::type_index(typeid(T))] = std::move(service);
  }
  template <class T>
  T* Service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  static std::size_t NextLocalSlot();

  double fixedAccumulator_ = 0;
  std::unique_ptr<IAudio> audio_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

}  // namespace Ostrel::Engine
