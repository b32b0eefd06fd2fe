// Scroll views (drag, glide, bounds) and the grid layout of their content.
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/UiLayout.h"

namespace Ostrel::Engine {

namespace {

// Moves a content rect under a viewport and places the children of a grid. The scroll methods
// measure both rects in screen pixels through FramesOf, then shift the content by a pixel offset,
// so the scroll position lives in the content's transform and not in a field. Dragging moves the
// content at once, while Settle runs later in the frame to glide it by velocity_ and pull it back
// within bounds. GridLayout::Arrange works in canvas units and can set the content height that the
// scroll range depends on.
struct ScrollFrames {
  RectTransform* content = nullptr;
  Rect view, box;  // screen rects of the viewport and the content
};

// On false, f may be partly filled (content can already be set), so callers must leave f alone and
// do nothing.
bool FramesOf(const ScrollRect& s, ScrollFrames& f) {
  GameObject* c = s.content.Get();
  if (!c || !c->IsDescendantOf(s.Owner())) return false;
  f.content = c->GetComponent<RectTransform>();
  UiNodeState vs, cs;
  if (!f.content || !UiLayout::StateOf(s.Owner(), vs) || !UiLayout::StateOf(*c, cs)) return false;
  f.view = UiLayout::Bounds(vs);
  f.box = UiLayout::Bounds(cs);
  return true;
}

// Pixels the content must move along one axis to stay within the viewport: a content shorter than the view
// sits against its start (the top, or the left); a longer one may not leave a gap at either end.
float Correction(float viewLo, float viewHi, float boxLo, float boxHi, bool startIsHigh) {
  float viewLen = viewHi - viewLo, boxLen = boxHi - boxLo;
  if (boxLen <= viewLen) return startIsHigh ? viewHi - boxHi : viewLo - boxLo;
  if (boxHi < viewHi) return viewHi - boxHi;
  if (boxLo > viewLo) return viewLo - boxLo;
  return 0;
}

}  // namespace

void ScrollRect::DragBy(Vec2 pixels) {
  ScrollFrames f;
  if (!FramesOf(*this, f)) return;
  Vec2 d{horizontal ? pixels.x : 0.0f, vertical ? pixels.y : 0.0f};
  if (d.x != 0 || d.y != 0) f.content->MoveByPixels(d);
}

void ScrollRect::Settle(float dt, bool dragging) {
  ScrollFrames f;
  if (!FramesOf(*this, f)) return;
  if (!dragging && inertia && dt > 0 && (velocity_.x != 0 || velocity_.y != 0)) {
    Vec2 step = velocity_ * dt;
    f.content->MoveByPixels({horizontal ? step.x : 0.0f, vertical ? step.y : 0.0f});
    // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, two
    // half-second steps each keep about 0.367, and together 0.135.
    velocity_ = velocity_ * std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    // Exponential decay does not reach zero by itself, so a glide under one pixel per second is
    // stopped here.
    if (velocity_.Length() < 1.0f) velocity_ = {};
    // The glide moved the content, so the frames are measured again before the bounds are checked.
    if (!FramesOf(*this, f)) return;
  }
  if (!inertia && !dragging) velocity_ = {};
  Vec2 fix{0, 0};
  if (horizontal) fix.x = Correction(f.view.x, f.view.x + f.view.w, f.box.x, f.box.x + f.box.w, false);
  if (vertical) fix.y = Correction(f.view.y, f.view.y + f.view.h, f.box.y, f.box.y + f.box.h, true);
  if (fix.x != 0 || fix.y != 0) {
    f.content->MoveByPixels(fix);
    // Only the corrected axis stops; a glide along the other one goes on.
    if (fix.x != 0) velocity_.x = 0;
    if (fix.y != 0) velocity_.y = 0;
  }
}

float ScrollRect::VerticalNormalizedPosition() const {
  ScrollFrames f;
  if (!FramesOf(*this, f)) return 1;
  float range = f.box.h - f.view.h;
  // Content that fits has no range to divide by and counts as being at the top.
  if (range <= 0) return 1;
  float scrolled = (f.view.y + f.view.h) - (f.box.y + f.box.h);  // how far the top has moved up past the view
  return std::clamp(1.0f + scrolled / range, 0.0f, 1.0f);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
  ScrollFrames f;
  if (!FramesOf(*this, f)) return;
  float range = std::max(0.0f, f.box.h - f.view.h);
  // With a view top of 800 and a range of 1200, value 0.25 puts the content top at 800 + 0.75 *
  // 1200 = 1700.
  float targetTop = (f.view.y + f.view.h) + (1.0f - std::clamp(value, 0.0f, 1.0f)) * range;
  float dy = targetTop - (f.box.y + f.box.h);
  if (dy != 0) f.content->MoveByPixels({0, dy});
  velocity_ = {};
}

void GridLayout::Arrange() {
  auto* self = Owner().GetComponent<RectTransform>();
  if (!self) return;
  int cols = std::max(1, columns);
  float width = self->SizeInCanvasUnits().x;
  float gridW = cols * cellSize.x + (cols - 1) * spacing.x;
  float startX = (width - gridW) * 0.5f;
  int index = 0;
  for (std::size_t i = 0; i < Owner().ChildCount(); ++i) {
    GameObject* c = Owner().Child(i);
    if (!c || !c->ActiveSelf()) continue;
    auto* rt = c->GetComponent<RectTransform>();
    if (!rt) continue;
    int row = index / cols, col = index % cols;
    // Counts placed children only, so inactive ones leave no hole in the grid.
    ++index;
    Vec2 pos{startX + col * (cellSize.x + spacing.x) + cellSize.x * 0.5f,
             -(paddingTop + row * (cellSize.y + spacing.y) + cellSize.y * 0.5f)};
    if (!(rt->AnchorMin() == Vec2{0, 1}) || !(rt->AnchorMax() == Vec2{0, 1}))
      rt->SetAnchors(Anchors::TopLeft());
    if (!(rt->Pivot() == Vec2{0.5f, 0.5f})) rt->SetPivot({0.5f, 0.5f});
    if (!(rt->SizeDelta() == cellSize)) rt->SetSizeDelta(cellSize);
    if (!(rt->AnchoredPosition() == pos)) rt->SetAnchoredPosition(pos);
  }
  if (fitHeight) {
    // Rounds up: 7 children in 3 columns give 9 / 3 = 3 rows, and no children give 0.
    int rows = (index + cols - 1) / cols;
    float h = paddingTop + paddingBottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
    Vec2 size = self->SizeInCanvasUnits();
    if (size.y != h) self->SetSize({size.x, h});
  }
}

}  // namespace Ostrel::Engine
