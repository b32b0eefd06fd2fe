// Screen animations: pop-in on activation, shrink and fade on "Off", then deactivation.
#include "engine/ui/Animator.h"

#include <algorithm>
#include <string>

#include "engine/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Ostrel::Engine {

// Plays a screen's opening and closing animations as a small state machine. SetTrigger only
// records a pending flag, and Step, run each frame by Update, takes the flag up, starts the
// matching phase and moves scale_ and alpha_ along. OnEnable starts an opening by itself, while
// OnDisable drops pending triggers and returns both values to 1. A finished close deactivates or
// destroys the owner and then runs onClosed.
void Animator::SetTrigger(std::string_view name) {
  if (name == "Off") {
    if (!Owner().ActiveInHierarchy() || !Owner().IsAlive()) return;
    pendingOff_ = true;
    pendingOn_ = false;
  } else if (name == "On") {
    if (!Owner().ActiveInHierarchy() || !Owner().IsAlive()) return;
    pendingOn_ = true;
    pendingOff_ = false;
  } else {
    Log::Warning("animator of " + Owner().Name() + " has no trigger " + std::string(name));
  }
}

void Animator::ResetTrigger(std::string_view name) {
  if (name == "Off") pendingOff_ = false;
  if (name == "On") pendingOn_ = false;
}

void Animator::OnEnable() {
  pendingOff_ = pendingOn_ = false;
  BeginOpening();
}

void Animator::OnDisable() {
  pendingOff_ = pendingOn_ = false;
  phase_ = Phase::Idle;
  scale_ = alpha_ = 1;
}

void Animator::Update() { Step(GetRuntime().AppClock().deltaTime); }

void Animator::BeginOpening() {
  if (!animateOpening) {
    phase_ = Phase::Idle;
    scale_ = alpha_ = 1;
    return;
  }
  phase_ = Phase::Opening;
  elapsed_ = 0;
  scale_ = GetRuntime().AppClock().reducedMotion ? 1.0f : openFromScale;
  alpha_ = 0;
}

void Animator::BeginClosing() {
  phase_ = Phase::Closing;
  elapsed_ = 0;
  // The close starts from whatever is showing now, so an "Off" in the middle of an opening shrinks
  // and fades from there without a jump.
  fromScale_ = scale_;
  fromAlpha_ = alpha_;
}

void Animator::Step(float dt) {
  if (pendingOff_) {
    pendingOff_ = false;
    BeginClosing();
  } else if (pendingOn_) {
    pendingOn_ = false;
    BeginOpening();
  }
  if (phase_ == Phase::Idle) return;
  // A negative delta counts as zero, so the animation never runs backwards.
  elapsed_ += std::max(0.0f, dt);
  // Under reduced motion the same opening and closing, over the same time, are fades alone.
  const bool still = GetRuntime().AppClock().reducedMotion;
  if (phase_ == Phase::Opening) {
    float t = openDuration > 0 ? std::min(1.0f, elapsed_ / openDuration) : 1.0f;
    // With openFromScale 0.85, an eased value of 0.5 gives 0.85 + 0.15 * 0.5 = 0.925.
    scale_ = still ? 1.0f : openFromScale + (1 - openFromScale) * Evaluate(openEase, t);
    alpha_ = Evaluate(Ease::OutQuad, t);
    if (t >= 1) {
      phase_ = Phase::Idle;
      scale_ = alpha_ = 1;
    }
    return;
  }
  float t = closeDuration > 0 ? std::min(1.0f, elapsed_ / closeDuration) : 1.0f;
  float e = Evaluate(closeEase, t);
  scale_ = still ? fromScale_ : fromScale_ + (closeToScale - fromScale_) * e;
  // The fade is linear whatever closeEase is: 0.05 s into a 0.2 s close, t is 0.25 and an alpha
  // that began at 1 is 0.75.
  alpha_ = fromAlpha_ * (1 - t);
  if (t >= 1) FinishClosing();
}

void Animator::FinishClosing() {
  // Set before the owner is deactivated, because a reactivation during that call starts a new
  // opening that a later assignment would wipe out.
  phase_ = Phase::Idle;
  GameObject& owner = Owner();
  if (closeAction == CloseAction::Destroy)
    GetWorld().Destroy(&owner);
  else
    owner.SetActive(false);
  // The object may have been reactivated by a handler of its own deactivation; the close still happened.
  onClosed.Invoke();
}

}  // namespace Ostrel::Engine
