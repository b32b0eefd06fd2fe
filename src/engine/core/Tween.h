// Generic eased tweens driven by the frame time: each one feeds its eased progress to a callback until it
// ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Receiver.h"

namespace Ostrel::Engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce
};

// Eased progress for t in [0, 1]. t is clamped, and the ends are exactly 0 and 1 for every ease, so a
// finished tween lands precisely on its target. Back and elastic eases overshoot in between.
float Evaluate(Ease ease, float t);

class TweenSystem {
 public:
  // Called with the eased progress on every update; returning false means the target is gone and the tween
  // ends without completing.
  using Apply = std::function<bool(float eased)>;

  TweenSystem();

  // Starts a tween owned by a component, which begins advancing on the next Update: its callbacks run only
  // while the receiver's object lives, and destroying that object (or `target`, the object the tween
  // animates, when given) cancels it. A duration <= 0 (or not a number) applies the end and completes on the
  // next Update. An empty apply makes a plain timer. Returns a positive id, never reused.
  int32_t Start(const Receiver& receiver, float duration, Ease ease, Apply apply,
                std::function<void()> onComplete = {}, ObjectHandle target = {});
  // The same with nothing owning it, for callers that outlive every tween (the runtime's own parts, tests).
  int32_t StartUnowned(float duration, Ease ease, Apply apply, std::function<void()> onComplete = {});
  // A tween that starts over each time it reaches its end: right after applying the end it applies the
  // start again, then advances as a fresh tween from the next Update, for as long as `again` (asked at each
  // end, after the end was applied) returns true; an empty `again` means for ever. It never completes, and
  // one made of a duration <= 0 ends after its first run. Nothing is made per run, so a loop on screen costs
  // no allocation.
  int32_t StartLoop(const Receiver& receiver, float duration, Ease ease, Apply apply,
                    std::function<bool()> again = {}, ObjectHandle target = {});
  // Stops a tween without completing it; false if the id is not running.
  bool Cancel(int32_t id);
  bool IsRunning(int32_t id) const;
  // Cancels the tweens owned by a component of that object, or animating it; the world calls it on Destroy.
  void CancelFor(const World& world, ObjectHandle object);
  // Advances every running tween by dt seconds (negative or non-finite steps count as 0), in the order they
  // were started. Callbacks may start, cancel or clear tweens: new ones wait for the next Update, cancelled
  // ones never run again.
  void Update(float dt);
  std::size_t RunningCount() const { return running_; }
  // Cancels everything, completing nothing.
  void Clear();

 private:
  struct Entry {
    int32_t id = 0;
    bool alive = false;
    Ease ease = Ease::Linear;
    float duration = 0;
    double elapsed = 0;
    Apply apply;
    std::function<void()> onComplete;
    std::function<bool()> again;
    bool loop = false;
    Receiver receiver;
    ObjectHandle target;
  };

  Entry* Find(int32_t id);
  const Entry* Find(int32_t id) const;
  void Finish(Entry& e);
  void Compact();
  void DropFinished();

  // Ordered by id. Tweens started by a callback go to pending_ so the walk over active_ never reallocates.
  std::vector<Entry> active_;
  std::vector<Entry> pending_;
  std::size_t running_ = 0;
  int32_t nextId_ = 1;
  bool updating_ = false;
};

}  // namespace Ostrel::Engine
