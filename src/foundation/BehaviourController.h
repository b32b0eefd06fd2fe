// Base of every animated component: tween methods with the component's own duration and ease.
//
// Cancelling methods (MoveUpdate, MoveUpdateLocal, RotationUpdate, ScaleUpdate, UpdateValue, UpdateColor)
// share one slot per component: starting one stops the previous one, whatever it animated, without its
// callback. The others (MoveToPos, MoveToLocal, ScaleTo) run side by side and return the tween's id, 0 when
// there is no object to animate. Every tween belongs to this component: once its object is destroyed, no
// callback of it runs.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Tween.h"

namespace OstrelBase::Base::Controller {

using Ostrel::Engine::Color;
using Ostrel::Engine::Ease;
using Ostrel::Engine::GameObject;
using Ostrel::Engine::Vec2;
using Ostrel::Engine::Vec3;

class BehaviourController : public Ostrel::Engine::Component {
 public:
  using Callback = std::function<void()>;

  float timePerforme = 0.02f;
  int32_t id = 0;
  Ease _EaseType = Ease::Linear;

  int32_t MoveToPos(GameObject* obj, Vec3 target, Callback done);
  int32_t MoveToPos(GameObject* obj, Vec3 target, float duration, Callback done);
  // From `from` to `target` over and over while `again` returns true (asked at each end).
  int32_t MoveToPosLoop(GameObject* obj, Vec3 from, Vec3 target, float duration, std::function<bool()> again);
  int32_t MoveToLocal(GameObject* obj, Vec2 target, float duration, Callback done);
  void MoveUpdate(GameObject* obj, Vec3 target, Callback done);
  void MoveUpdateLocal(GameObject* obj, Vec3 target, Callback done);
  void RotationUpdate(GameObject* obj, Vec3 euler, Callback done);
  void RotationUpdate(GameObject* obj, Vec3 euler, float duration, Callback done);
  void ScaleUpdate(GameObject* obj, Vec3 scale, float duration, Callback done);
  int32_t ScaleTo(GameObject* obj, Vec3 scale, float duration, Callback done);
  int32_t ScaleTo(Vec3 scale, Callback done);
  void UpdateValue(GameObject* obj, float first, float last, std::function<void(float)> update,
                   Callback done);
  void UpdateValue(GameObject* obj, Vec2 first, Vec2 last, std::function<void(Vec2)> update, Callback done);
  void UpdateColor(GameObject* obj, Color first, Color last, std::function<void(Color)> update,
                   Callback done);

 private:
  void Track(int32_t newId);
  void CancelTracked();
};

}  // namespace OstrelBase::Base::Controller
