// Private to the interface: the placement of one element on the screen, worked out from its canvas down.
#pragma once

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace Ostrel::Engine {

// 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyLinear(Vec2 p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  float Det() const { return a * d - b * c; }
  // The identity for a degenerate map (an element scaled to nothing hits and moves nothing).
  Affine2 Inverse() const {
    float det = Det();
    if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
    float i = 1.0f / det;
    Affine2 r{d * i, -b * i, -c * i, a * i, 0, 0};
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
  }
};

// What an element inherits and where it stands: m maps its own canvas units (origin at the pivot) to pixels.
struct UiNodeState {
  Affine2 m;
  Vec2 size;  // canvas units
  Vec2 pivot{0.5f, 0.5f};
  float alpha = 1;
  Color tint{1, 1, 1, 1};
  bool interactable = true;
  bool blocksRaycasts = true;
  bool hasClip = false;  // this element is clipped to clip
  Rect clip;
  bool childHasClip = false;  // what its children are clipped to
  Rect childClip;
};

struct UiNode {
  GameObject* object = nullptr;
  RectTransform::Parts parts;
  UiNodeState state;
};

struct UiLayout {
  static RectTransform::Parts PartsOf(const GameObject& o);
  static RectTransform::Parts ScanParts(const GameObject& o);
  // A canvas with no canvas above it.
  static bool IsRootCanvas(const GameObject& o);
  static void CanvasState(const GameObject& o, const RectTransform::Parts& parts, UiNodeState& out);
  // The state of o under a parent in state parent; with sync, the object's transform is brought in line.
  static void ChildState(const GameObject& o, const RectTransform::Parts& parts, const UiNodeState& parent,
                         UiNodeState& out, bool sync);
  // Works up to the root canvas; false when o is under none (or it or an ancestor is destroyed).
  static bool StateOf(const GameObject& o, UiNodeState& out);
  // Size and pivot of o's parent rect in canvas units; zero size when there is no parent rect.
  static void ParentRect(const GameObject& o, Vec2& size, Vec2& pivot);
  // Size and pivot of o's own rect in canvas units.
  static void OwnRect(const GameObject& o, Vec2& size, Vec2& pivot);
  // Where the anchored position is measured from, in the parent's units (origin at the parent's pivot).
  static Vec2 AnchorReference(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 parentSize, Vec2 parentPivot);
  // Screen bounding box of a state's rect.
  static Rect Bounds(const UiNodeState& s);
  static bool Hits(const UiNodeState& s, Vec2 p);
};

}  // namespace Ostrel::Engine
