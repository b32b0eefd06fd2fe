// Object tweens resolve their target through a handle every frame, so a destroyed target just ends the tween.
#include "platform/ObjectTweens.h"

#include "platform/GameObject.h"
#include "platform/Runtime.h"

namespace Ostrel::Engine::ObjectTweens {

namespace {
// Starts tweens that move, turn or scale an object or feed a changing value to a callback, all on
// the runtime's one TweenSystem. Each function reads or takes the start value at the call and
// computes every step from the two ends and t, so uneven frames build up no error. As each step
// writes an absolute value, two tweens on the same property of an object overwrite each other.
TweenSystem& Tweens() { return Runtime::Get().tweens; }
}  // namespace

int32_t Move(GameObject& o, Vec3 target, float duration, Ease ease, Done done) {
  // The step keeps this handle and not the reference, which would dangle once the object is
  // destroyed.
  ObjectRef ref(&o);
  Vec3 from = o.Position();
  return Tweens().Start(
      duration, ease,
      [ref, from, target](float t) {
        GameObject* g = ref.Get();
        if (!g) return false;
        g->SetPosition(Vec3::Lerp(from, target, t));
        return true;
      },
      std::move(done));
}

// Interpolates in the parent's space, so the path is carried along when the parent moves, while
// Move holds to world positions.
int32_t MoveLocal(GameObject& o, Vec3 target, float duration, Ease ease, Done done) {
  ObjectRef ref(&o);
  Vec3 from = o.LocalPosition();
  return Tweens().Start(
      duration, ease,
      [ref, from, target](float t) {
        GameObject* g = ref.Get();
        if (!g) return false;
        g->SetLocalPosition(Vec3::Lerp(from, target, t));
        return true;
      },
      std::move(done));
}

int32_t Rotate(GameObject& o, Vec3 eulerDegrees, float duration, Ease ease, Done done) {
  ObjectRef ref(&o);
  Quat from = o.Rotation();
  // A quaternion holds an orientation, not a number of turns: a target of 370 degrees ends where
  // 10 does.
  Quat to = Quat::Euler(eulerDegrees);
  return Tweens().Start(
      duration, ease,
      [ref, from, to](float t) {
        GameObject* g = ref.Get();
        if (!g) return false;
        g->SetRotation(Quat::Slerp(from, to, t));
        return true;
      },
      std::move(done));
}

int32_t Scale(GameObject& o, Vec3 scale, float duration, Ease ease, Done done) {
  ObjectRef ref(&o);
  Vec3 from = o.LocalScale();
  return Tweens().Start(
      duration, ease,
      [ref, from, scale](float t) {
        GameObject* g = ref.Get();
        if (!g) return false;
        g->SetLocalScale(Vec3::Lerp(from, scale, t));
        return true;
      },
      std::move(done));
}

int32_t Value(GameObject& o, float from, float to, float duration, Ease ease,
              std::function<void(float)> update, Done done) {
  ObjectRef ref(&o);
  return Tweens().Start(
      duration, ease,
      [ref, from, to, update = std::move(update)](float t) {
        // The object only sets the lifetime here: once it is gone, update is no longer called.
        if (!ref) return false;
        // From 10 to 20, a t of 0.25 passes 12.5 to the callback.
        if (update) update(from + (to - from) * t);
        return true;
      },
      std::move(done));
}

int32_t Value(GameObject& o, Vec2 from, Vec2 to, float duration, Ease ease, std::function<void(Vec2)> update,
              Done done) {
  ObjectRef ref(&o);
  return Tweens().Start(
      duration, ease,
      [ref, from, to, update = std::move(update)](float t) {
        if (!ref) return false;
        if (update) update(from + (to - from) * t);
        return true;
      },
      std::move(done));
}

int32_t Value(GameObject& o, Color from, Color to, float duration, Ease ease,
              std::function<void(Color)> update, Done done) {
  ObjectRef ref(&o);
  return Tweens().Start(
      duration, ease,
      [ref, from, to, update = std::move(update)](float t) {
        if (!ref) return false;
        if (update) update(Color::Lerp(from, to, t));
        return true;
      },
      std::move(done));
}

bool Cancel(int32_t id) { return Tweens().Cancel(id); }

}  // namespace Ostrel::Engine::ObjectTweens
