// Placement of interface elements: canvas frame, anchored rects, inherited alpha, tint, input switches,
// clips.
#include "engine/ui/UiLayout.h"

#include <algorithm>

#include "engine/core/PointerHandlers.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"

namespace Ostrel::Engine {

namespace {

// Works out where an element stands on the screen by composing transforms from the root canvas
// down. CanvasState starts the chain from the screen size, and ChildState derives each further
// state from its parent's, adding inherited alpha, tint, switches and clip. StateOf climbs to the
// canvas and applies those steps for a single element, while a tree walk can call them directly
// and pass each state on. Bounds and Hits then read the finished state. OwnRect and ParentRect
// call each other up the tree to get sizes alone, without matrices.
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Group, animator and button effects of the element itself on what it passes down.
void ApplyModifiers(const RectTransform::Parts& parts, UiNodeState& s) {
  if (parts.group && parts.group->Enabled()) {
    // Alphas multiply down the tree, so a 0.5 group inside a 0.5 group shows at 0.25. The two
    // switches are combined with AND, so a child group cannot turn back on what an ancestor turned
    // off.
    s.alpha *= std::clamp(parts.group->alpha, 0.0f, 1.0f);
    s.interactable = s.interactable && parts.group->interactable;
    s.blocksRaycasts = s.blocksRaycasts && parts.group->blocksRaycasts;
  }
  if (parts.animator && parts.animator->Enabled()) {
    s.alpha *= parts.animator->VisualAlpha();
    if (parts.animator->IsClosing()) s.interactable = false;
  }
  // Comes after the group and the animator because it reads the s.interactable they changed: a
  // button in a disabled group is tinted as disabled too. Children inherit the tint, so the label
  // dims with the face.
  if (parts.button && parts.button->Enabled() && !(parts.button->interactable && s.interactable))
    s.tint = Mul(s.tint, parts.button->disabledTint);
}

void ApplyClip(const RectTransform::Parts& parts, UiNodeState& s) {
  // The element keeps the clip it inherited, and its own rect limits just its children. Bounds
  // reads the matrix, size and pivot, so these must be final before this runs.
  s.childHasClip = s.hasClip;
  s.childClip = s.clip;
  if (parts.scroll && parts.scroll->Enabled() && parts.scroll->clip) {
    Rect own = UiLayout::Bounds(s);
    s.childClip = s.hasClip ? Rect::Intersect(s.clip, own) : own;
    s.childHasClip = true;
  }
}

float VisualScale(const RectTransform::Parts& parts) {
  float v = 1;
  if (parts.animator && parts.animator->Enabled()) v *= parts.animator->VisualScale();
  if (parts.button && parts.button->Enabled()) v *= parts.button->VisualScale();
  return v;
}

}  // namespace

RectTransform::Parts UiLayout::PartsOf(const GameObject& o) {
  // An object without a RectTransform has no cache and is scanned on each call.
  if (auto* rt = o.GetComponent<RectTransform>()) return rt->CachedParts();
  return ScanParts(o);
}

RectTransform::Parts UiLayout::ScanParts(const GameObject& o) {
  RectTransform::Parts p;
  // The first component of each type wins, and disabled ones are recorded too, so users of the
  // parts check Enabled themselves.
  for (auto& c : o.Components()) {
    Component* raw = c.get();
    if (!p.canvas) p.canvas = dynamic_cast<Canvas*>(raw);
    if (!p.graphic) p.graphic = dynamic_cast<Graphic*>(raw);
    if (!p.button) p.button = dynamic_cast<Button*>(raw);
    if (!p.group) p.group = dynamic_cast<CanvasGroup*>(raw);
    if (!p.animator) p.animator = dynamic_cast<Animator*>(raw);
    if (!p.scroll) p.scroll = dynamic_cast<ScrollRect*>(raw);
    if (!p.grid) p.grid = dynamic_cast<GridLayout*>(raw);
    if (dynamic_cast<IPointerClickHandler*>(raw)) p.clickHandler = true;
  }
  return p;
}

bool UiLayout::IsRootCanvas(const GameObject& o) {
  if (!o.GetComponent<Canvas>()) return false;
  // A canvas below another canvas is laid out as an ordinary child.
  for (GameObject* p = o.Parent(); p; p = p->Parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

void UiLayout::CanvasState(const GameObject& o, const RectTransform::Parts& parts, UiNodeState& out) {
  out = UiNodeState{};
  Vec2 screen = Canvas::ScreenSize(o.GetWorld().GetRuntime());
  float s = parts.canvas ? parts.canvas->ScaleFactor() : 1.0f;
  // The size is in canvas units: a 1080 x 1920 screen at factor 2 gives 540 x 960. The matrix
  // takes the corner (270, 480) to 270 * 2 + 540 = 1080 and 480 * 2 + 960 = 1920.
  out.size = {screen.x / s, screen.y / s};
  out.pivot = {0.5f, 0.5f};
  out.m = {s, 0, 0, s, screen.x * 0.5f, screen.y * 0.5f};
  ApplyModifiers(parts, out);
  ApplyClip(parts, out);
}

void UiLayout::ChildState(const GameObject& o, const RectTransform::Parts& parts, const UiNodeState& parent,
                          UiNodeState& out, bool sync) {
  // out must not be the same object as parent, whose size and pivot are still read after out's are
  // written.
  out.alpha = parent.alpha;
  out.tint = parent.tint;
  out.interactable = parent.interactable;
  out.blocksRaycasts = parent.blocksRaycasts;
  out.hasClip = parent.childHasClip;
  out.clip = parent.childClip;

  Vec3 lp3 = o.LocalPosition();
  Vec2 local{lp3.x, lp3.y};
  if (RectTransform* rt = o.GetComponent<RectTransform>()) {
    // Anchors 0 to 1 under a 1080 wide parent with a delta of -40 give 1040; with equal anchors
    // the delta is the size itself.
    out.size = {(rt->anchorMax_.x - rt->anchorMin_.x) * parent.size.x + rt->sizeDelta_.x,
                (rt->anchorMax_.y - rt->anchorMin_.y) * parent.size.y + rt->sizeDelta_.y};
    out.pivot = rt->pivot_;
    Vec2 anchored = rt->EffectiveAnchored(parent.size, parent.pivot);
    if (sync) {
      // The transform is written and then read back, so the matrix below is built from what the
      // object really holds. Without sync the same place is computed and the object stays
      // untouched, as queries need.
      rt->WriteLocal(anchored, parent.size, parent.pivot);
      lp3 = o.LocalPosition();
      local = {lp3.x, lp3.y};
    } else {
      local =
          AnchorReference(rt->anchorMin_, rt->anchorMax_, rt->pivot_, parent.size, parent.pivot) + anchored;
    }
  } else {
    // A plain object takes its parent's rect and offsets it by its own position.
    out.size = parent.size;
    out.pivot = parent.pivot;
  }

  Quat q = o.LocalRotation();
  // Only x and y of the turned axes are kept, which flattens a 3D turn: 60 degrees about the
  // vertical axis halves the width, and 180 degrees mirrors the element.
  Vec3 ax = q * Vec3{1, 0, 0}, ay = q * Vec3{0, 1, 0};
  Vec3 ls = o.LocalScale();
  float v = VisualScale(parts);
  // The visual scale goes into the axes and not into the offset, so a pop or press effect scales
  // about the pivot without moving it.
  Affine2 l{ax.x * ls.x * v, ax.y * ls.x * v, ay.x * ls.y * v, ay.y * ls.y * v, local.x, local.y};
  out.m = parent.m * l;

  // The clip step needs the matrix set above.
  ApplyModifiers(parts, out);
  ApplyClip(parts, out);
}

bool UiLayout::StateOf(const GameObject& o, UiNodeState& out) {
  if (!o.IsAlive()) return false;
  RectTransform::Parts parts = PartsOf(o);
  if (IsRootCanvas(o)) {
    CanvasState(o, parts, out);
    return true;
  }
  GameObject* parent = o.Parent();
  if (!parent) return false;
  UiNodeState ps;
  // Failure anywhere up the chain returns before out is written.
  if (!StateOf(*parent, ps)) return false;
  ChildState(o, parts, ps, out, false);
  return true;
}

void UiLayout::OwnRect(const GameObject& o, Vec2& size, Vec2& pivot) {
  if (IsRootCanvas(o)) {
    const Canvas* c = o.GetComponent<Canvas>();
    size = c->Size();
    pivot = {0.5f, 0.5f};
    return;
  }
  Vec2 ps, pp;
  ParentRect(o, ps, pp);
  if (const RectTransform* rt = o.GetComponent<RectTransform>()) {
    size = {(rt->anchorMax_.x - rt->anchorMin_.x) * ps.x + rt->sizeDelta_.x,
            (rt->anchorMax_.y - rt->anchorMin_.y) * ps.y + rt->sizeDelta_.y};
    pivot = rt->pivot_;
  } else {
    size = ps;
    pivot = pp;
  }
}

void UiLayout::ParentRect(const GameObject& o, Vec2& size, Vec2& pivot) {
  GameObject* p = o.Parent();
  if (!p || !p->IsAlive()) {
    // Ends the climb for a tree with no canvas, where stretched anchors then add nothing to a
    // size.
    size = {0, 0};
    pivot = {0.5f, 0.5f};
    return;
  }
  OwnRect(*p, size, pivot);
}

Vec2 UiLayout::AnchorReference(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 parentSize,
                               Vec2 parentPivot) {
  Vec2 pmin{-parentPivot.x * parentSize.x, -parentPivot.y * parentSize.y};
  Vec2 amin{pmin.x + anchorMin.x * parentSize.x, pmin.y + anchorMin.y * parentSize.y};
  Vec2 amax{pmin.x + anchorMax.x * parentSize.x, pmin.y + anchorMax.y * parentSize.y};
  // For spread anchors the pivot picks the point between them. Top-left anchors (0, 1) in a 1080 x
  // 1920 parent with a centred pivot give (-540, 960).
  return {amin.x + (amax.x - amin.x) * pivot.x, amin.y + (amax.y - amin.y) * pivot.y};
}

Rect UiLayout::Bounds(const UiNodeState& s) {
  Vec2 lo{-s.pivot.x * s.size.x, -s.pivot.y * s.size.y};
  Vec2 hi{lo.x + s.size.x, lo.y + s.size.y};
  // All four corners are mapped because after a rotation any of them can be the extreme one: a 100
  // x 100 square turned by 45 degrees has a box about 141 wide.
  Vec2 c[4] = {s.m.Apply(lo), s.m.Apply({hi.x, lo.y}), s.m.Apply(hi), s.m.Apply({lo.x, hi.y})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec2& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool UiLayout::Hits(const UiNodeState& s, Vec2 p) {
  if (s.hasClip && !s.clip.Contains(p)) return false;
  // Inverse returns all zeros for such a map, which would send each point to the pivot and make an
  // element scaled to nothing hit everywhere.
  if (std::fabs(s.m.Det()) < 1e-12f) return false;
  // Testing in the element's own units keeps hits exact for rotated elements, where Bounds would
  // be too large.
  Vec2 l = s.m.Inverse().Apply(p);
  float x0 = -s.pivot.x * s.size.x, y0 = -s.pivot.y * s.size.y;
  return l.x >= x0 && l.x <= x0 + s.size.x && l.y >= y0 && l.y <= y0 + s.size.y;
}

}  // namespace Ostrel::Engine
