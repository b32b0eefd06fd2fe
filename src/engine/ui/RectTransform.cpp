// Anchored rects: reading and writing the anchored position through the object's own transform.
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/UiLayout.h"

namespace Ostrel::Engine {

// Each axis is clamped separately. With a spanning x 0 to 10 and b 20 to 30, x0 is 20 and x1 is
// 10, so the width becomes 0 while the height may stay positive.
Rect Rect::Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

namespace {
constexpr auto AnchorReference = &UiLayout::AnchorReference;
}  // namespace

// While the transform still holds what WriteLocal stored, anchored_ is returned unchanged, even if
// the parent's size differs now. Otherwise the position is derived from the transform: with the
// reference at x 100, an object moved to 150 reads as 50.
Vec2 RectTransform::EffectiveAnchored(Vec2 parentSize, Vec2 parentPivot) const {
  Vec3 lp = Owner().LocalPosition();
  Vec2 local{lp.x, lp.y};
  if (local == written_) return anchored_;
  return local - AnchorReference(anchorMin_, anchorMax_, pivot_, parentSize, parentPivot);
}

// Keeps the object's z. written_ must be set even when the object stays put, or the next read
// would take the position for an outside move and ignore anchored_.
void RectTransform::WriteLocal(Vec2 anchored, Vec2 parentSize, Vec2 parentPivot) {
  anchored_ = anchored;
  Vec2 desired = AnchorReference(anchorMin_, anchorMax_, pivot_, parentSize, parentPivot) + anchored;
  Vec3 lp = Owner().LocalPosition();
  if (lp.x != desired.x || lp.y != desired.y) Owner().SetLocalPosition({desired.x, desired.y, lp.z});
  written_ = desired;
}

// The anchored position is read before f runs, because an object moved from outside must be
// decoded with the old anchors and pivot. A setter that ignores f's argument thus keeps the
// anchored position and lets the object move.
template <class F>
void RectTransform::Change(F&& f) {
  Vec2 ps, pp;
  UiLayout::ParentRect(Owner(), ps, pp);
  Vec2 anchored = EffectiveAnchored(ps, pp);
  f(anchored);
  WriteLocal(anchored, ps, pp);
}

Vec2 RectTransform::AnchoredPosition() const {
  Vec2 ps, pp;
  UiLayout::ParentRect(Owner(), ps, pp);
  return EffectiveAnchored(ps, pp);
}

void RectTransform::SetAnchorMin(Vec2 v) {
  Change([&](Vec2&) { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(Vec2 v) {
  Change([&](Vec2&) { anchorMax_ = v; });
}
void RectTransform::SetAnchors(Anchors a) {
  Change([&](Vec2&) {
    anchorMin_ = a.min;
    anchorMax_ = a.max;
  });
}
void RectTransform::SetPivot(Vec2 v) {
  Change([&](Vec2&) { pivot_ = v; });
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
  Change([&](Vec2& a) { a = v; });
}
void RectTransform::SetSizeDelta(Vec2 v) {
  Change([&](Vec2&) { sizeDelta_ = v; });
}

// Anchors 0 to 1 in a parent 800 wide turn a requested width of 300 into a size delta of -500. The
// result fits the parent's present size only.
void RectTransform::SetSize(Vec2 size) {
  Vec2 ps, pp;
  UiLayout::ParentRect(Owner(), ps, pp);
  SetSizeDelta(
      {size.x - (anchorMax_.x - anchorMin_.x) * ps.x, size.y - (anchorMax_.y - anchorMin_.y) * ps.y});
}

void RectTransform::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
  Change([&](Vec2& a) {
    // Set first, since the next line uses it: offsets 10 and -30 give a delta of -40 and, with
    // pivot 0.5, an anchored position of -10.
    sizeDelta_ = offsetMax - offsetMin;
    a = {offsetMin.x + pivot_.x * sizeDelta_.x, offsetMin.y + pivot_.y * sizeDelta_.y};
  });
}

Vec2 RectTransform::OffsetMin() const {
  Vec2 a = AnchoredPosition();
  return {a.x - pivot_.x * sizeDelta_.x, a.y - pivot_.y * sizeDelta_.y};
}

Vec2 RectTransform::OffsetMax() const {
  Vec2 a = AnchoredPosition();
  return {a.x + (1 - pivot_.x) * sizeDelta_.x, a.y + (1 - pivot_.y) * sizeDelta_.y};
}

Rect RectTransform::LocalRect() const {
  Vec2 size, pivot;
  UiLayout::OwnRect(Owner(), size, pivot);
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::WorldRect() const {
  UiNodeState s;
  return UiLayout::StateOf(Owner(), s) ? UiLayout::Bounds(s) : Rect{};
}

// Without a state the result is {0, 0}, which is also a valid pixel; UnderCanvas tells the two
// apart.
Vec2 RectTransform::ScreenPosition() const {
  UiNodeState s;
  return UiLayout::StateOf(Owner(), s) ? s.m.Apply({0, 0}) : Vec2{};
}

// Does nothing for a root canvas, or when there is no parent or the parent has no state.
void RectTransform::SetScreenPosition(Vec2 pixels) {
  GameObject* parent = Owner().Parent();
  UiNodeState ps;
  if (!parent || UiLayout::IsRootCanvas(Owner()) || !UiLayout::StateOf(*parent, ps)) return;
  // A parent scaled to about zero has no usable inverse.
  if (std::fabs(ps.m.Det()) < 1e-12f) return;
  Vec2 local = ps.m.Inverse().Apply(pixels);
  Change([&](Vec2& a) { a = local - AnchorReference(anchorMin_, anchorMax_, pivot_, ps.size, ps.pivot); });
}

void RectTransform::MoveByPixels(Vec2 pixels) {
  GameObject* parent = Owner().Parent();
  UiNodeState ps;
  if (!parent || UiLayout::IsRootCanvas(Owner()) || !UiLayout::StateOf(*parent, ps)) return;
  if (std::fabs(ps.m.Det()) < 1e-12f) return;
  // A distance must not pick up the parent's translation, hence ApplyLinear; under a parent scale
  // of 2, 10 pixels become 5 units.
  Vec2 d = ps.m.Inverse().ApplyLinear(pixels);
  Change([&](Vec2& a) { a = a + d; });
}

bool RectTransform::UnderCanvas() const {
  UiNodeState s;
  return UiLayout::StateOf(Owner(), s);
}

// The component count is the only sign of a stale cache, so swapping one component for another
// would go unnoticed.
const RectTransform::Parts& RectTransform::CachedParts() const {
  if (partsCount_ != Owner().Components().size()) {
    parts_ = UiLayout::ScanParts(Owner());
    partsCount_ = Owner().Components().size();
  }
  return parts_;
}

}  // namespace Ostrel::Engine
