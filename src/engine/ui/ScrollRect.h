// A scrollable viewport over a taller (or wider) content rect, and the grid that lays the content's children
// out in rows.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

namespace Ostrel::Engine {

// The object of the ScrollRect is the viewport: it clips its subtree and a drag that starts on it moves the
// content (a drag longer than the system's threshold cancels the press of any button under the finger).
// The content is held within the viewport; released, it glides on and slows down.
class ScrollRect : public Component {
 public:
  ObjectRef content;  // a descendant carrying a RectTransform
  bool vertical = true;
  bool horizontal = false;
  bool clip = true;
  bool inertia = true;
  float decelerationRate = 0.135f;  // fraction of the velocity left after one second

  // 1 shows the top (or the left end), 0 the bottom (or the right end).
  float VerticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float value);
  Vec2 Velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {}; }

 private:
  friend class UiSystem;
  // Moves the content by a screen-pixel drag, only along the scrolling axes.
  void DragBy(Vec2 pixels);
  // Inertia and keeping the content within the viewport.
  void Settle(float dt, bool dragging);
  Vec2 velocity_{};
};

// Lays the active children out in a grid of fixed-size cells, rows from the top, centred across; resizes its
// own height to the rows when fitHeight is set (anchor the content at the top, pivot y 1).
class GridLayout : public Component {
 public:
  Vec2 cellSize{300, 300};
  Vec2 spacing{20, 20};
  int columns = 3;
  float paddingTop = 20, paddingBottom = 20;
  bool fitHeight = true;

  // Places the children now (the interface also does it every frame).
  void Arrange();
};

}  // namespace Ostrel::Engine
