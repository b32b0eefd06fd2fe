// Opening and closing animations of a screen or panel: pops in whenever its object is activated, and on the
// trigger "Off" shrinks and fades out, then deactivates (or destroys) its object.
#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Tween.h"

namespace Ostrel::Engine {

// Scale and fade are applied on top of the object's own transform and colours (they never touch LocalScale),
// so game tweens on the same object do not fight the animation. While closing, the subtree takes no input.
class Animator : public Component {
 public:
  enum class CloseAction { Deactivate, Destroy };

  bool animateOpening = true;
  float openDuration = 0.25f;
  float openFromScale = 0.85f;
  Ease openEase = Ease::OutBack;
  float closeDuration = 0.2f;
  float closeToScale = 0.85f;
  Ease closeEase = Ease::InQuad;
  CloseAction closeAction = CloseAction::Deactivate;
  // Fires once per close, right after the object was deactivated (or destroyed).
  Delegate<> onClosed;

  // "Off" closes; "On" cancels a close under way and plays the opening again. Triggers are taken up by the
  // animator's next update; a trigger fired on an inactive object is dropped.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsClosing() const { return pendingOff_ || phase_ == Phase::Closing; }
  bool IsOpening() const { return phase_ == Phase::Opening; }

  float VisualScale() const { return scale_; }
  float VisualAlpha() const { return alpha_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // Advances the animation by dt seconds (Update does it with the frame's delta time).
  void Step(float dt);

 private:
  enum class Phase { Idle, Opening, Closing };
  void BeginOpening();
  void BeginClosing();
  void FinishClosing();

  Phase phase_ = Phase::Idle;
  float elapsed_ = 0;
  float scale_ = 1, alpha_ = 1;
  float fromScale_ = 1, fromAlpha_ = 1;
  bool pendingOff_ = false;
  bool pendingOn_ = false;
};

}  // namespace Ostrel::Engine
