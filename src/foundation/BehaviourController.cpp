// The tween methods over the engine's object tweens, each owned by the component that starts it.
#include "foundation/BehaviourController.h"

#include "engine/Runtime.h"
#include "engine/core/ObjectTweens.h"

namespace OstrelBase::Base::Controller {

namespace OT = Ostrel::Engine::ObjectTweens;

// The slot is the public id field, where 0 means that nothing has been tracked yet. The stopped id
// stays in it until the caller stores the next one through Track.
void BehaviourController::CancelTracked() {
  if (id != 0) GetRuntime().Tweens().Cancel(id);  // only stops it if that id still names a running tween
}
// Overwrites the slot without stopping the tween it named, so CancelTracked comes first; otherwise
// the earlier tween would run on with its id lost.
void BehaviourController::Track(int32_t newId) { id = newId; }

int32_t BehaviourController::MoveToPos(GameObject* obj, Vec3 target, Callback done) {
  return MoveToPos(obj, target, timePerforme, std::move(done));
}
int32_t BehaviourController::MoveToPos(GameObject* obj, Vec3 target, float duration, Callback done) {
  // Without an object, done is dropped uncalled, so a caller that waits for it has to look for the
  // 0. The id goes to the caller and not into the slot, so a later MoveUpdate leaves this tween
  // running.
  return obj ? OT::Move(*this, *obj, target, duration, _EaseType, std::move(done)) : 0;
}
int32_t BehaviourController::MoveToPosLoop(GameObject* obj, Vec3 from, Vec3 target, float duration,
                                           std::function<bool()> again) {
  return obj ? OT::MoveLoop(*this, *obj, from, target, duration, _EaseType, std::move(again)) : 0;
}
int32_t BehaviourController::MoveToLocal(GameObject* obj, Vec2 target, float duration, Callback done) {
  // The target has no z, so the tween heads for a local z of 0: {3, 5} becomes {3, 5, 0}, and an
  // object at another depth is drawn to 0 as well.
  return obj ? OT::MoveLocal(*this, *obj, {target.x, target.y, 0}, duration, _EaseType, std::move(done)) : 0;
}
void BehaviourController::MoveUpdate(GameObject* obj, Vec3 target, Callback done) {
  if (!obj) return;
  // The null test stands before the cancel, so a call without an object leaves the running tween
  // alone. The old tween stops before the new one starts, as both may write the position of the
  // same object.
  CancelTracked();
  Track(OT::Move(*this, *obj, target, timePerforme, _EaseType, std::move(done)));
}
void BehaviourController::MoveUpdateLocal(GameObject* obj, Vec3 target, Callback done) {
  if (!obj) return;
  CancelTracked();
  Track(OT::MoveLocal(*this, *obj, target, timePerforme, _EaseType, std::move(done)));
}
void BehaviourController::RotationUpdate(GameObject* obj, Vec3 euler, Callback done) {
  RotationUpdate(obj, euler, timePerforme, std::move(done));
}
void BehaviourController::RotationUpdate(GameObject* obj, Vec3 euler, float duration, Callback done) {
  if (!obj) return;
  CancelTracked();
  Track(OT::Rotate(*this, *obj, euler, duration, _EaseType, std::move(done)));
}
void BehaviourController::ScaleUpdate(GameObject* obj, Vec3 scale, float duration, Callback done) {
  if (!obj) return;
  CancelTracked();
  Track(OT::Scale(*this, *obj, scale, duration, _EaseType, std::move(done)));
}
int32_t BehaviourController::ScaleTo(GameObject* obj, Vec3 scale, float duration, Callback done) {
  return obj ? OT::Scale(*this, *obj, scale, duration, _EaseType, std::move(done)) : 0;
}
int32_t BehaviourController::ScaleTo(Vec3 scale, Callback done) {
  return OT::Scale(*this, Owner(), scale, timePerforme, _EaseType, std::move(done));
}
void BehaviourController::UpdateValue(GameObject* obj, float first, float last,
                                      std::function<void(float)> update, Callback done) {
  if (!obj) return;
  CancelTracked();
  // Both callbacks outlive this call, so whatever they capture must stay valid until the tween
  // ends or is cancelled.
  Track(OT::Value(*this, *obj, first, last, timePerforme, _EaseType, std::move(update), std::move(done)));
}
void BehaviourController::UpdateValue(GameObject* obj, Vec2 first, Vec2 last,
                                      std::function<void(Vec2)> update, Callback done) {
  if (!obj) return;
  CancelTracked();
  Track(OT::Value(*this, *obj, first, last, timePerforme, _EaseType, std::move(update), std::move(done)));
}
void BehaviourController::UpdateColor(GameObject* obj, Color first, Color last,
                                      std::function<void(Color)> update, Callback done) {
  if (!obj) return;
  CancelTracked();
  Track(OT::Value(*this, *obj, first, last, timePerforme, _EaseType, std::move(update), std::move(done)));
}

}  // namespace OstrelBase::Base::Controller
