// Object tweens resolve their target through a handle every frame and run on the target's world.
#include "engine/core/ObjectTweens.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Ostrel::Engine::ObjectTweens {

namespace {
// Does not clamp t, so eases that overshoot carry through: 2 to 10 at t = 1.1 gives 10.8.
template <class T>
T Mix(T a, T b, float t) {
  return a + (b - a) * t;
}
template <>
Color Mix(Color a, Color b, float t) {
  return Color::Lerp(a, b, t);
}
// Slerp follows the arc between the two rotations, where a component-wise mix would not keep unit
// length.
template <>
Quat Mix(Quat a, Quat b, float t) {
  return Quat::Slerp(a, b, t);
}

// Writes the mix of from and to for the eased progress into the object while it lives.
template <class T, class Set>
auto Writer(GameObject& o, T from, T to, Set set) {
  // The tween outlives this call, so the closure keeps an ObjectRef instead of the reference, plus
  // copies of both ends.
  return [ref = ObjectRef(&o), from, to, set](float t) {
    GameObject* g = ref.Get();
    // False makes TweenSystem::Update end the tween without running its completion callback.
    if (!g) return false;
    set(*g, Mix(from, to, t));
    return true;
  };
}

// One tween from `from` to `to`, written into the object through `set` while the object lives.
template <class T, class Set>
int32_t Animate(const Receiver& by, GameObject& o, T from, T to, float duration, Ease ease, Set set,
                Done done) {
  // Passing the handle as the target lets CancelFor drop the tween when the animated object is
  // destroyed, not only when the object of `by` is.
  return o.GetWorld().Tweens().Start(by, duration, ease, Writer(o, from, to, set), std::move(done),
                                     o.Handle());
}

// Writes nothing to the object, which only supplies the world and bounds the tween's life.
template <class T>
int32_t AnimateValue(const Receiver& by, GameObject& o, T from, T to, float duration, Ease ease,
                     std::function<void(T)> update, Done done) {
  return Animate(
      by, o, from, to, duration, ease,
      [update = std::move(update)](GameObject&, T v) {
        // Calling an empty std::function would throw; with this check the tween still runs to its
        // end and calls `done`.
        if (update) update(v);
      },
      std::move(done));
}
}  // namespace

// Does not cancel an earlier Move: both write on each Update, and the one started later wins
// because it is walked last.
int32_t Move(const Receiver& by, GameObject& o, Vec3 target, float duration, Ease ease, Done done) {
  return Animate(
      by, o, o.Position(), target, duration, ease, [](GameObject& g, Vec3 v) { g.SetPosition(v); },
      std::move(done));
}

int32_t MoveLoop(const Receiver& by, GameObject& o, Vec3 from, Vec3 target, float duration, Ease ease,
                 std::function<bool()> again) {
  // Bypasses Animate, which can only start one-shot tweens. The position is first written on the
  // next Update, not here.
  return o.GetWorld().Tweens().StartLoop(
      by, duration, ease, Writer(o, from, target, [](GameObject& g, Vec3 v) { g.SetPosition(v); }),
      std::move(again), o.Handle());
}

int32_t MoveLocal(const Receiver& by, GameObject& o, Vec3 target, float duration, Ease ease, Done done) {
  return Animate(
      by, o, o.LocalPosition(), target, duration, ease, [](GameObject& g, Vec3 v) { g.SetLocalPosition(v); },
      std::move(done));
}

int32_t Rotate(const Receiver& by, GameObject& o, Vec3 eulerDegrees, float duration, Ease ease, Done done) {
  // The angles become a quaternion once, up front, so the mix runs between orientations and not
  // between angles.
  return Animate(
      by, o, o.Rotation(), Quat::Euler(eulerDegrees), duration, ease,
      [](GameObject& g, Quat q) { g.SetRotation(q); }, std::move(done));
}

// The scale is an absolute end value, not a factor: from 2, a target of 3 ends at 3, not 6.
int32_t Scale(const Receiver& by, GameObject& o, Vec3 scale, float duration, Ease ease, Done done) {
  return Animate(
      by, o, o.LocalScale(), scale, duration, ease, [](GameObject& g, Vec3 v) { g.SetLocalScale(v); },
      std::move(done));
}

// With Linear from 0 to 100 over 2 s, `update` receives 25 after 0.5 s.
int32_t Value(const Receiver& by, GameObject& o, float from, float to, float duration, Ease ease,
              std::function<void(float)> update, Done done) {
  return AnimateValue(by, o, from, to, duration, ease, std::move(update), std::move(done));
}

int32_t Value(const Receiver& by, GameObject& o, Vec2 from, Vec2 to, float duration, Ease ease,
              std::function<void(Vec2)> update, Done done) {
  return AnimateValue(by, o, from, to, duration, ease, std::move(update), std::move(done));
}

int32_t Value(const Receiver& by, GameObject& o, Color from, Color to, float duration, Ease ease,
              std::function<void(Color)> update, Done done) {
  return AnimateValue(by, o, from, to, duration, ease, std::move(update), std::move(done));
}

}  // namespace Ostrel::Engine::ObjectTweens
