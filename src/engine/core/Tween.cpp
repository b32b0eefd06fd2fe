// The tween list and its update walk, with the easing curves taken from tweeny.
#include "engine/core/Tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <tweeny/easing.h>

namespace Ostrel::Engine {

namespace {

// Frame steps are floats summed over many frames; without a little slack a 0.1 s tween fed 0.02 s steps could
// miss its end by a rounding error and finish one frame late.
constexpr double EndSlack = 1e-6;

template <class E>
float Run(const E& easing, float t) {
  return easing.run(t, 0.0f, 1.0f);
}

}  // namespace

float Evaluate(Ease ease, float t) {
  // Some curves (the exponential ones, bounce in float) miss their ends by a hair; pin them.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  using E = tweeny::easing;
  switch (ease) {
    case Ease::Linear:
      return Run(E::linear, t);
    case Ease::InSine:
      return Run(E::sinusoidalIn, t);
    case Ease::OutSine:
      return Run(E::sinusoidalOut, t);
    case Ease::InOutSine:
      return Run(E::sinusoidalInOut, t);
    case Ease::InQuad:
      return Run(E::quadraticIn, t);
    case Ease::OutQuad:
      return Run(E::quadraticOut, t);
    case Ease::InOutQuad:
      return Run(E::quadraticInOut, t);
    case Ease::InCubic:
      return Run(E::cubicIn, t);
    case Ease::OutCubic:
      return Run(E::cubicOut, t);
    case Ease::InOutCubic:
      return Run(E::cubicInOut, t);
    case Ease::InQuart:
      return Run(E::quarticIn, t);
    case Ease::OutQuart:
      return Run(E::quarticOut, t);
    case Ease::InOutQuart:
      return Run(E::quarticInOut, t);
    case Ease::InExpo:
      return Run(E::exponentialIn, t);
    case Ease::OutExpo:
      return Run(E::exponentialOut, t);
    case Ease::InOutExpo:
      return Run(E::exponentialInOut, t);
    case Ease::InBack:
      return Run(E::backIn, t);
    case Ease::OutBack:
      return Run(E::backOut, t);
    case Ease::InOutBack:
      return Run(E::backInOut, t);
    case Ease::InElastic:
      return Run(E::elasticIn, t);
    case Ease::OutElastic:
      return Run(E::elasticOut, t);
    case Ease::InOutElastic:
      return Run(E::elasticInOut, t);
    case Ease::InBounce:
      return Run(E::bounceIn, t);
    case Ease::OutBounce:
      return Run(E::bounceOut, t);
    case Ease::InOutBounce:
      return Run(E::bounceInOut, t);
  }
  return t;  // an out-of-range value cast to Ease
}

TweenSystem::TweenSystem() {
  active_.reserve(256);
  pending_.reserve(64);
}

int32_t TweenSystem::StartUnowned(float duration, Ease ease, Apply apply, std::function<void()> onComplete) {
  return Start(Receiver{}, duration, ease, std::move(apply), std::move(onComplete));
}

int32_t TweenSystem::Start(const Receiver& receiver, float duration, Ease ease, Apply apply,
                           std::function<void()> onComplete, ObjectHandle target) {
  const int32_t id = nextId_++;
  Entry e;
  e.id = id;
  e.alive = true;
  e.ease = ease;
  e.duration = std::isnan(duration) ? 0.0f : duration;
  e.apply = std::move(apply);
  e.onComplete = std::move(onComplete);
  e.receiver = receiver;
  e.target = target;
  // During a walk, active_ must not move under the callback being run.
  (updating_ ? pending_ : active_).push_back(std::move(e));
  ++running_;
  return id;
}

int32_t TweenSystem::StartLoop(const Receiver& receiver, float duration, Ease ease, Apply apply,
                               std::function<bool()> again, ObjectHandle target) {
  const int32_t id = Start(receiver, duration, ease, std::move(apply), {}, target);
  Entry& e = (updating_ ? pending_ : active_).back();
  e.loop = e.duration > 0.0f;
  e.again = std::move(again);
  return id;
}

TweenSystem::Entry* TweenSystem::Find(int32_t id) {
  return const_cast<Entry*>(std::as_const(*this).Find(id));
}

const TweenSystem::Entry* TweenSystem::Find(int32_t id) const {
  // Both lists are kept in id order.
  for (const std::vector<Entry>* list : {&active_, &pending_}) {
    auto it = std::lower_bound(list->begin(), list->end(), id,
                               [](const Entry& e, int32_t value) { return e.id < value; });
    if (it != list->end() && it->id == id) return &*it;
  }
  return nullptr;
}

void TweenSystem::Finish(Entry& e) {
  e.alive = false;
  --running_;
}

bool TweenSystem::Cancel(int32_t id) {
  Entry* e = Find(id);
  if (!e || !e->alive) return false;
  Finish(*e);
  if (!updating_) {
    // Dropped after the erase, so a capture whose destructor touches the tweens finds the list consistent.
    Entry dropped = std::move(*e);
    active_.erase(active_.begin() + (e - active_.data()));
  }
  return true;
}

bool TweenSystem::IsRunning(int32_t id) const {
  const Entry* e = Find(id);
  return e && e->alive;
}

void TweenSystem::CancelFor(const World& world, ObjectHandle object) {
  bool any = false;
  for (std::vector<Entry>* list : {&active_, &pending_})
    for (Entry& e : *list)
      if (e.alive && (e.receiver.Is(world, object) ||
                      (e.target == object && !object.IsNull() && e.receiver.OfWorld() == &world))) {
        Finish(e);
        any = true;
      }
  if (any && !updating_) DropFinished();
}

void TweenSystem::DropFinished() {
  // Moved out before they die, so a capture whose destructor touches the tweens finds the list consistent.
  std::vector<Entry> dropped;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < active_.size(); ++i) {
    if (!active_[i].alive) {
      dropped.push_back(std::move(active_[i]));
      continue;
    }
    if (kept != i) active_[kept] = std::move(active_[i]);
    ++kept;
  }
  active_.erase(active_.begin() + std::ptrdiff_t(kept), active_.end());
}

void TweenSystem::Update(float dt) {
  if (updating_) return;  // a callback driving the tweens again would walk the list twice
  if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
  updating_ = true;
  const std::size_t count = active_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = active_[i];
    if (!e.alive) continue;
    if (!e.receiver.Alive()) {  // a receiver of a world that does not report its destroyed objects here
      Finish(e);
      continue;
    }
    e.elapsed += dt;
    const bool done = !(e.duration > 0.0f) || e.elapsed >= double(e.duration) * (1.0 - EndSlack);
    const float t = done ? 1.0f : float(e.elapsed / double(e.duration));
    if (e.apply && !e.apply(Evaluate(e.ease, t))) {
      if (e.alive) Finish(e);
      continue;
    }
    if (!e.alive || !done) continue;  // its own apply may have cancelled it
    if (e.loop) {
      if (!e.again || e.again()) {
        if (!e.alive) continue;  // `again` cancelled it
        e.elapsed = 0;
        if (e.apply && !e.apply(Evaluate(e.ease, 0.0f)) && e.alive) Finish(e);
        continue;
      }
      if (e.alive) Finish(e);
      continue;
    }
    Finish(e);
    if (e.onComplete) e.onComplete();
  }
  Compact();
  updating_ = false;
}

void TweenSystem::Compact() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < active_.size(); ++i) {
    if (!active_[i].alive) continue;
    if (kept != i) active_[kept] = std::move(active_[i]);
    ++kept;
  }
  active_.erase(active_.begin() + std::ptrdiff_t(kept), active_.end());
  for (Entry& e : pending_) {
    if (e.alive) active_.push_back(std::move(e));
  }
  pending_.clear();
}

void TweenSystem::Clear() {
  running_ = 0;
  if (updating_) {
    for (Entry& e : active_) e.alive = false;
    for (Entry& e : pending_) e.alive = false;
    return;
  }
  std::vector<Entry> dropped;
  dropped.swap(active_);
  active_.reserve(dropped.capacity());
}

}  // namespace Ostrel::Engine
