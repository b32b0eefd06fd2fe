// Tweens of scene objects: world and local moves, rotation to Euler angles, local scale, values and colours.
// Each starts from the object's value at the moment it is called and belongs to the component that asked for
// it (`by`): destroying either the animated object or that component's object cancels it, callbacks unrun.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Receiver.h"
#include "engine/core/Tween.h"

namespace Ostrel::Engine {

class GameObject;

namespace ObjectTweens {
using Done = std::function<void()>;
int32_t Move(const Receiver& by, GameObject& o, Vec3 target, float duration, Ease ease, Done done);
// Moves from `from` to `target` over and over (see TweenSystem::StartLoop), while `again` says so.
int32_t MoveLoop(const Receiver& by, GameObject& o, Vec3 from, Vec3 target, float duration, Ease ease,
                 std::function<bool()> again);
int32_t MoveLocal(const Receiver& by, GameObject& o, Vec3 target, float duration, Ease ease, Done done);
int32_t Rotate(const Receiver& by, GameObject& o, Vec3 eulerDegrees, float duration, Ease ease, Done done);
int32_t Scale(const Receiver& by, GameObject& o, Vec3 scale, float duration, Ease ease, Done done);
int32_t Value(const Receiver& by, GameObject& o, float from, float to, float duration, Ease ease,
              std::function<void(float)> update, Done done);
int32_t Value(const Receiver& by, GameObject& o, Vec2 from, Vec2 to, float duration, Ease ease,
              std::function<void(Vec2)> update, Done done);
int32_t Value(const Receiver& by, GameObject& o, Color from, Color to, float duration, Ease ease,
              std::function<void(Color)> update, Done done);
}  // namespace ObjectTweens

}  // namespace Ostrel::Engine
