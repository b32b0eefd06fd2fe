// The screens' little motions, driven by game time.
#include "scene/ScreensMotion.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Ostrel::Trivane::Scene {

void Pulse::Update() {
  phase_ += GetRuntime().time.deltaTime;
  float s = 1 + amplitude * 0.5f * (1 - std::cos(phase_ / period * 6.2831853f));
  Owner().SetLocalScale({s, s, 1});
}

void Pulse::OnDisable() { Owner().SetLocalScale({1, 1, 1}); }

void RectGrow::OnEnable() {
  auto* rect = Owner().GetComponent<Engine::RectTransform>();
  if (!rect) return;
  if (tween_) GetRuntime().tweens.Cancel(tween_);
  const float width = rect->SizeInCanvasUnits().x;
  const float from = rect->SizeInCanvasUnits().y;
  // The rect lives on the animated object, so it lives as long as the tween runs.
  tween_ = Engine::ObjectTweens::Value(
      *this, Owner(), from, height, duration, Engine::Ease::OutBack,
      [rect, width](float h) {
        rect->SetSize({width, std::max(0.0f, h)});
      },
      [this] { tween_ = 0; });
}

void FillOverTime::Update() {
  elapsed_ += GetRuntime().time.deltaTime;
  if (auto* image = Owner().GetComponent<Engine::Image>())
    image->fillAmount = seconds > 0 ? std::clamp(elapsed_ / seconds, 0.0f, 1.0f) : 1.0f;
}

}  // namespace Ostrel::Trivane::Scene
