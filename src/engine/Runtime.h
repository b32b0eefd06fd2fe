// The engine context of one run: scene, time, random, resources, input, tweens, physics, store and services,
// and the frame with its fixed phase order.
//
// A frame first advances the clocks (game time and the store's retries wait in a held frame), then runs its
// phases in this order, as FrameOrder below lists them:
//   input -> fixed steps (physics at 0.02 s, at most MaxFixedStepsPerFrame, with trigger contacts) ->
//   updates (Start, then Update; animators advance here) -> delayed calls -> tweens ->
//   services (rewarded video events, reminders) -> canvas (touches, clicks, scroll views) ->
//   effects (particle bursts age) -> destruction (objects destroyed this frame are removed).
// A held frame (a rewarded video covers the game) runs input, services, canvas and destruction only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Hooks.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/Font.h"
#include "engine/store/DiskCache.h"
#include "engine/store/KeyValueStore.h"

namespace Ostrel::Engine {

class PhysicsWorld;
class PhysicsSystem;
class PhysicsQueries;

// The phases of a frame, in their order. Each does the runtime's own part of it first (none for services,
// canvas and effects), then the systems registered for it, in the order they registered.
enum class FramePhase : uint8_t {
  Input,
  FixedSteps,
  Updates,
  DelayedCalls,
  Tweens,
  Services,
  Canvas,
  Effects,
  Destruction,
};

struct FramePhaseInfo {
  FramePhase phase;
  const char* name;
  bool whileHeld;  // runs in a held frame too
};

// The frame order, named once: Runtime::Frame walks this table.
inline constexpr std::array<FramePhaseInfo, 9> FrameOrder{{
    {FramePhase::Input, "input", true},
    {FramePhase::FixedSteps, "fixed steps", false},
    {FramePhase::Updates, "updates", false},
    {FramePhase::DelayedCalls, "delayed calls", false},
    {FramePhase::Tweens, "tweens", false},
    {FramePhase::Services, "services", true},
    {FramePhase::Canvas, "canvas", true},
    {FramePhase::Effects, "effects", false},
    {FramePhase::Destruction, "destruction", true},
}};
inline constexpr std::size_t FramePhaseCount = FrameOrder.size();

class Runtime {
  // Declared first so they outlive everything the run makes: painted textures and the sound read the cache.
  DiskCache cache_;
  Render::Fonts fonts_{cache_};
  // Before the world so it outlives it: components being torn down may still look here.
  std::vector<std::shared_ptr<void>> locals_;

 public:
  // `assets`: the folder this run reads its content from, the only one (empty: a run that reads none).
  // `cache`: the folder its slow-to-make data is kept in between runs (empty: it keeps none).
  explicit Runtime(uint64_t seed, std::string assets = {},
                   const std::string& cache = DiskCache::DefaultPath());
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

 private:
  World world{*this};
  Time time;
  Random random;
  Resources resources;
  Input input;
  KeyValueStore store;

 public:
  // What the layers above are handed of the clock, the input, the tweens and the store: the clock read-only
  // (its few settings through the setters), the input read-only, and the store's keys only.
  const Time& Clock() const { return time; }
  void SetMasterVolume(float volume) { time.masterVolume = volume; }
  void SetTargetFrameRate(int fps) { time.targetFrameRate = fps; }
  void SetReducedMotion(bool reduced) { time.reducedMotion = reduced; }
  const Engine::Input& Touches() const { return input; }
  TweenSystem& Tweens() { return world.Tweens(); }
  KeyValues Store() { return KeyValues(store); }
  // The run's scene: its objects and their components.
  World& Scene() { return world; }
  const World& Scene() const { return world; }
  // The run's seeded random numbers, and the content it was loaded with.
  Engine::Random& Rng() { return random; }
  Resources& Content() { return resources; }
  const Resources& Content() const { return resources; }

  // The concrete clock, input and store, for the engine's own parts, the app and the tests only.
  Time& AppClock() { return time; }
  const Time& AppClock() const { return time; }
  Input& AppInput() { return input; }
  const Input& AppInput() const { return input; }
  KeyValueStore& AppStore() { return store; }
  const KeyValueStore& AppStore() const { return store; }

  static constexpr int MaxFixedStepsPerFrame = 4;

  void Frame(double dt);
  // Registers a system for a phase of every frame; it is handed the frame's dt. Systems register as the run
  // is set up, not from inside a frame.
  void OnPhase(FramePhase phase, std::function<void(float dt)> system);
  // Runs the systems of each phase in the reverse of their registration order from now on: for the check
  // that no two systems of one phase depend on an order the table does not give.
  void ReverseWithinPhases();
  // The canvas's answer (IPointerOverUi); false without a canvas.
  bool IsPointerOverUi(Vec2 p) const {
    const IPointerOverUi* ui = Service<IPointerOverUi>();
    return ui && ui->IsPointerOverUi(p);
  }
  // The hold's answer (IWorldHold); false without one.
  bool WorldHeld() const {
    const IWorldHold* hold = Service<IWorldHold>();
    return hold && hold->HoldsWorld();
  }
  void SetScreenSize(int width, int height);
  const std::string& AssetsFolder() const { return assets_; }
  // This run's cache of derived data (painted textures, baked glyphs, synthesised clips, item models).
  const DiskCache& Cache() const { return cache_; }
  // This run's glyph atlas: the texts include their letters, then the first text drawn or measured bakes it.
  Render::Fonts& Fonts() { return fonts_; }
  const Render::Fonts& Fonts() const { return fonts_; }
  // The physics as the layers above ask it: ray casts, and whether anything moved this frame.
  const PhysicsQueries& Physics() const;
  // The simulation itself, for the engine's own parts and its tests.
  PhysicsWorld& Simulation() { return *physicsWorld_; }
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

  void RunPhase(FramePhase phase, double dt);

  std::string assets_;
  std::unique_ptr<PhysicsWorld> physicsWorld_;
  std::unique_ptr<PhysicsSystem> physics_;
  double fixedAccumulator_ = 0;
  std::array<std::vector<std::function<void(float)>>, FramePhaseCount> phases_;
  std::unique_ptr<IAudio> audio_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

}  // namespace Ostrel::Engine
