// The rectangle of a user-interface element: anchored to its parent's rect, sized and pivoted like an
// editor's rect transform, with its world position kept in screen pixels.
//
// The object's own transform stays the truth for position, rotation and scale, so the usual tweens work on
// interface elements: a canvas sits at the screen centre scaled by its scale factor, so world positions of
// its descendants are screen pixels. Moving the object (SetLocalPosition, SetPosition, a tween) is read back
// as a new anchored position; changing anchors, size or the parent's rect moves the object to keep the
// anchored position.
#pragma once

#include <cstddef>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Ostrel::Engine {

class Animator;
class Button;
class Canvas;
class CanvasGroup;
class Graphic;
class GridLayout;
class ScrollRect;

// Axis-aligned rect: x, y is the bottom-left corner.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  constexpr Vec2 Min() const { return {x, y}; }
  constexpr Vec2 Max() const { return {x + w, y + h}; }
  constexpr Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  constexpr Vec2 Size() const { return {w, h}; }
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  constexpr bool Overlaps(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  constexpr bool operator==(const Rect&) const = default;
  // Empty (zero size at the nearer corner) when they do not overlap.
  static Rect Intersect(const Rect& a, const Rect& b);
};

// Anchor points and stretches by name, as (anchorMin, anchorMax) pairs.
struct Anchors {
  Vec2 min{0.5f, 0.5f}, max{0.5f, 0.5f};
  static constexpr Anchors Point(float x, float y) { return {{x, y}, {x, y}}; }
  static constexpr Anchors TopLeft() { return Point(0, 1); }
  static constexpr Anchors Top() { return Point(0.5f, 1); }
  static constexpr Anchors TopRight() { return Point(1, 1); }
  static constexpr Anchors Left() { return Point(0, 0.5f); }
  static constexpr Anchors Center() { return Point(0.5f, 0.5f); }
  static constexpr Anchors Right() { return Point(1, 0.5f); }
  static constexpr Anchors BottomLeft() { return Point(0, 0); }
  static constexpr Anchors Bottom() { return Point(0.5f, 0); }
  static constexpr Anchors BottomRight() { return Point(1, 0); }
  static constexpr Anchors Stretch() { return {{0, 0}, {1, 1}}; }
  static constexpr Anchors StretchTop() { return {{0, 1}, {1, 1}}; }     // full width along the top
  static constexpr Anchors StretchBottom() { return {{0, 0}, {1, 0}}; }  // full width along the bottom
  static constexpr Anchors StretchVertical() { return {{0.5f, 0}, {0.5f, 1}}; }
};

class RectTransform : public Component {
 public:
  static constexpr ComponentKind Kind = ComponentKind::RectTransform;
  using ListedAs = RectTransform;

  Vec2 AnchorMin() const { return anchorMin_; }
  Vec2 AnchorMax() const { return anchorMax_; }
  Vec2 Pivot() const { return pivot_; }
  Vec2 SizeDelta() const { return sizeDelta_; }
  // Offset of the pivot from the anchor reference point, in the parent's canvas units.
  Vec2 AnchoredPosition() const;

  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Anchors a);
  void SetPivot(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  void SetSizeDelta(Vec2 v);
  // Sets the size in canvas units whatever the anchors (sizeDelta is what the anchors leave to add).
  void SetSize(Vec2 size);
  // Edges relative to the anchors: offsetMin is the bottom-left corner's offset from anchorMin, offsetMax the
  // top-right corner's from anchorMax (a full stretch with margins m: offsetMin {m, m}, offsetMax {-m, -m}).
  void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);
  Vec2 OffsetMin() const;
  Vec2 OffsetMax() const;

  // The rect in its own canvas units, relative to the pivot.
  Rect LocalRect() const;
  // Width and height in canvas units.
  Vec2 SizeInCanvasUnits() const { return LocalRect().Size(); }
  // Bounding rect on the screen in pixels (origin bottom-left), through every parent, the canvas scale and
  // the animations and press feedback under way. Empty when the element is under no canvas.
  Rect WorldRect() const;
  // Pivot on the screen in pixels; moving it there keeps anchors and size.
  Vec2 ScreenPosition() const;
  void SetScreenPosition(Vec2 pixels);
  // Moves the element by a screen-pixel distance.
  void MoveByPixels(Vec2 pixels);

  // Whether this element sits under a canvas.
  bool UnderCanvas() const;

  // Components of the same object the interface looks at, found once (components are never removed).
  struct Parts {
    Canvas* canvas = nullptr;
    Graphic* graphic = nullptr;
    Button* button = nullptr;
    CanvasGroup* group = nullptr;
    Animator* animator = nullptr;
    ScrollRect* scroll = nullptr;
    GridLayout* grid = nullptr;
    bool clickHandler = false;  // some component hears pointer clicks
  };
  const Parts& CachedParts() const;

 private:
  friend struct UiLayout;
  // The anchored position the object's transform currently stands for.
  Vec2 EffectiveAnchored(Vec2 parentSize, Vec2 parentPivot) const;
  void WriteLocal(Vec2 anchored, Vec2 parentSize, Vec2 parentPivot);
  template <class F>
  void Change(F&& f);

  Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchored_{0, 0};
  Vec2 sizeDelta_{100, 100};
  Vec2 written_{0, 0};  // local position last written by layout; anything else means someone moved it
  mutable Parts parts_;
  mutable std::size_t partsCount_ = 0;
};

}  // namespace Ostrel::Engine
