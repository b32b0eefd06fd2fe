// The interface's frame: layout sync, touches to presses and clicks, hit tests and the draw list.
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/core/PointerHandlers.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiLayout.h"

namespace Ostrel::Engine {

namespace {

// The list comes out parent first and later siblings last, so reading it forwards gives draw order
// and backwards gives hit order. An inactive child is skipped with its whole subtree. Only with
// sync may the walk change objects; without it, it just computes states.
void Visit(GameObject& o, const RectTransform::Parts& parts, const UiNodeState& state,
           std::vector<UiNode>& out, bool sync) {
  out.push_back({&o, parts, state});
  for (std::size_t i = 0; i < o.ChildCount(); ++i) {
    GameObject* c = o.Child(i);
    if (!c || !c->ActiveInHierarchy()) continue;
    RectTransform::Parts cp = UiLayout::PartsOf(*c);
    // Runs before this child's own children are visited, so the states they get in the recursion
    // follow the cells just arranged.
    if (sync && cp.grid && cp.grid->Enabled()) cp.grid->Arrange();
    UiNodeState cs;
    UiLayout::ChildState(*c, cp, state, cs, sync);
    Visit(*c, cp, cs, out, sync);
  }
}

// The canvas object sits at the screen centre at the scale factor, so world positions below it are pixels.
void PlaceCanvas(GameObject& o, const UiNodeState& s) {
  Vec3 centre{s.m.tx, s.m.ty, 0};
  Vec3 scale{s.m.a, s.m.a, s.m.a};
  // Under a parent the world position is what must match; without one the local position is the
  // world position. Each value is written only when it differs, so a canvas already in place is
  // left untouched.
  if (o.Parent()) {
    if (!(o.Position() == centre)) o.SetPosition(centre);
  } else if (!(o.LocalPosition() == centre)) {
    o.SetLocalPosition(centre);
  }
  if (!(o.LocalScale() == scale)) o.SetLocalScale(scale);
  if (!(o.LocalRotation() == Quat::Identity())) o.SetLocalRotation(Quat::Identity());
}

// Interactable is left out on purpose of this test: an element of a non-interactable group still
// stops the touch from reaching what lies behind it.
bool TakesRays(const UiNode& n) {
  return n.parts.graphic && n.parts.graphic->Enabled() && n.parts.graphic->raycastTarget &&
         n.state.blocksRaycasts;
}

// The nearest object at or above o that hears clicks, up to its canvas.
GameObject* ClickHandlerFrom(GameObject* o) {
  // A disabled button does not end the search unless its object also has a click handler. The root
  // canvas itself is asked before the walk stops, and a null start gives nullptr, which
  // ClickTargetAt relies on when the ray hits nothing.
  for (GameObject* cur = o; cur; cur = cur->Parent()) {
    RectTransform::Parts p = UiLayout::PartsOf(*cur);
    if ((p.button && p.button->Enabled()) || p.clickHandler) return cur;
    if (UiLayout::IsRootCanvas(*cur)) break;
  }
  return nullptr;
}

GraphicPlacement PlacementOf(const UiNodeState& s) {
  GraphicPlacement p;
  // The map's origin is the pivot, while a placement is given by its centre. With pivot {0.5, 1}
  // and size {200, 100} the centre lies at {0, -50}.
  Vec2 centreLocal{(0.5f - s.pivot.x) * s.size.x, (0.5f - s.pivot.y) * s.size.y};
  p.center = s.m.Apply(centreLocal);
  float sx = std::hypot(s.m.a, s.m.b), sy = std::hypot(s.m.c, s.m.d);
  p.size = {s.size.x * sx, s.size.y * sy};
  float rot = std::atan2(s.m.b, s.m.a) * Rad2Deg;
  // Rounding noise is snapped to exactly 0, because ClipCommands trims only commands whose
  // rotation equals 0.
  p.rotationDegrees = std::fabs(rot) < 1e-3f ? 0.0f : rot;
  float det = s.m.Det();
  // One scale for lengths that have no axis, the square root of the area scale: axes scaled by 2
  // and 8 give 4. The sizes above are column lengths and lose their sign, so a flip survives only
  // in the mirrored flag.
  p.unitScale = std::sqrt(std::fabs(det));
  p.mirrored = det < 0;
  p.tint = {s.tint.r, s.tint.g, s.tint.b, s.tint.a * s.alpha};
  return p;
}

// Clips the commands of an element inside a scroll view: upright rects and images are trimmed to the clip
// (their shadow would leak past it, so it goes), text stays while its centre is inside, the rest is dropped.
void ClipCommands(std::vector<UiDrawCommand>& out, std::size_t from, const Rect& clip) {
  // Survivors are moved down over the dropped commands in place, keeping their order; commands
  // before from belong to earlier elements and are not touched.
  std::size_t keep = from;
  for (std::size_t i = from; i < out.size(); ++i) {
    UiDrawCommand& c = out[i];
    Rect r{c.x, c.y, c.w, c.h};
    bool visible;
    if (c.kind == UiDrawKind::Text) {
      visible = clip.Contains(r.Center());
    } else {
      visible = r.Overlaps(clip);
      Rect t = Rect::Intersect(r, clip);
      // A partly filled image keeps its shape; trimming it would change what the fill means.
      bool trim = visible && !(t == r) && c.rotationDegrees == 0 && c.fillAmount >= 1;
      if (trim) {
        if (c.kind == UiDrawKind::Image && r.w > 0 && r.h > 0) {
          Vec2 du = c.uvMax - c.uvMin;
          // The texture range shrinks by the same share as the rect, so the picture is cut and not
          // squeezed. An image at x 100, 200 wide, cut on the left at 150 with u from 0 to 1,
          // starts at u = 50 / 200 = 0.25.
          float u0 = c.uvMin.x + du.x * (t.x - r.x) / r.w;
          float u1 = c.uvMin.x + du.x * (t.x + t.w - r.x) / r.w;
          // v runs down the image: the top edge is uvMin.y.
          float v0 = c.uvMin.y + du.y * (r.y + r.h - (t.y + t.h)) / r.h;
          float v1 = c.uvMin.y + du.y * (r.y + r.h - t.y) / r.h;
          c.uvMin = {u0, v0};
          c.uvMax = {u1, v1};
        }
        c.x = t.x;
        c.y = t.y;
        c.w = t.w;
        c.h = t.h;
        // A trimmed strip may be thinner than its old corners, so the radius is held to half the
        // shorter side.
        c.cornerRadius = std::min(c.cornerRadius, std::min(t.w, t.h) * 0.5f);
        c.shadow.a = 0;
      }
    }
    if (!visible) continue;
    // The clip goes along with each kept command, since text, rotated and partly filled ones were
    // not trimmed here.
    c.hasClip = true;
    c.clipX = clip.x;
    c.clipY = clip.y;
    c.clipW = clip.w;
    c.clipH = clip.h;
    if (keep != i) out[keep] = std::move(c);
    ++keep;
  }
  out.resize(keep);
}

}  // namespace

UiSystem::UiSystem(Runtime& runtime) : runtime_(runtime) {}
UiSystem::~UiSystem() = default;

UiSystem* UiSystem::Of(const Runtime& runtime) { return runtime.Service<UiSystem>(); }

float UiSystem::DragThresholdPixels() const {
  Vec2 s = Canvas::ScreenSize(runtime_);
  // On a 1080 by 1920 screen the default fraction gives 21.6 pixels; the floor of 4 takes over
  // when the shorter side is below 200.
  return std::max(4.0f, dragThresholdFraction * std::min(s.x, s.y));
}

// Callers share scratch_ and roots_, so each call replaces the previous list: don't hold a
// reference into scratch_ across RaycastTop, ClickTargetAt, IsPointerOverUi or CollectDraws.
void UiSystem::BuildNodes(std::vector<UiNode>& out, bool sync) const {
  out.clear();
  roots_.clear();
  for (Canvas* c : runtime_.Scene().Active<Canvas>()) {
    GameObject& o = c->Owner();
    // An object's first canvas speaks for it, as it does for the look-ups by type.
    if (o.GetComponent<Canvas>() != c || !UiLayout::IsRootCanvas(o)) continue;
    // Insertion keeps ties in scene order; a sort would need a buffer every frame for the few canvases.
    std::size_t at = roots_.size();
    roots_.push_back({&o, c->sortOrder});
    // Only a strictly greater order is passed, which keeps ties stable: adding a second 0 to
    // orders 0, 5 gives 0, 0, 5 with the new one after the old.
    for (; at > 0 && roots_[at - 1].order > c->sortOrder; --at) std::swap(roots_[at - 1], roots_[at]);
  }
  for (const CanvasRoot& r : roots_) {
    RectTransform::Parts parts = UiLayout::PartsOf(*r.object);
    UiNodeState s;
    UiLayout::CanvasState(*r.object, parts, s);
    if (sync) PlaceCanvas(*r.object, s);
    Visit(*r.object, parts, s, out, sync);
  }
}

void UiSystem::LateUpdate(float dt) {
  // Must come before HandleTouch, which looks for the touched element in this list.
  BuildNodes(scratch_, true);
  HandleTouch(dt);
  // Scroll views settle after the touch moved them, so what is drawn is already within bounds.
  scrolls_.clear();
  for (const UiNode& n : scratch_)
    if (n.parts.scroll && n.parts.scroll->Enabled()) scrolls_.push_back(n.parts.scroll);
  // The list can be older than the click handlers HandleTouch has just run, so each view's object
  // is asked again whether it is alive and active. On the frame a touch ends dragging_ is already
  // false, so the view settles as released.
  for (ScrollRect* s : scrolls_)
    if (s->Owner().IsAlive() && s->Owner().ActiveInHierarchy())
      s->Settle(dt, dragging_ && scroll_.Get() == &s->Owner());
}

GameObject* UiSystem::RaycastTop(Vec2 p) const {
  BuildNodes(scratch_, false);
  for (std::size_t i = scratch_.size(); i-- > 0;)
    if (TakesRays(scratch_[i]) && UiLayout::Hits(scratch_[i].state, p)) return scratch_[i].object;
  return nullptr;
}

GameObject* UiSystem::ClickTargetAt(Vec2 p) const { return ClickHandlerFrom(RaycastTop(p)); }

bool UiSystem::IsPointerOverUi(Vec2 p) const {
  BuildNodes(scratch_, false);
  // Any hit will do, so order does not matter. Unlike RaycastTop, this passes over elements that
  // are not interactable.
  for (const UiNode& n : scratch_)
    if (TakesRays(n) && n.state.interactable && UiLayout::Hits(n.state, p)) return true;
  return false;
}

Rect UiSystem::ScreenRectOf(const GameObject& o) const {
  UiNodeState s;
  return UiLayout::StateOf(o, s) ? UiLayout::Bounds(s) : Rect{};
}

Vec2 UiSystem::ScreenCenterOf(const GameObject& o) const { return ScreenRectOf(o).Center(); }

bool UiSystem::IsVisible(const GameObject& o) const {
  if (!o.IsAlive() || !o.ActiveInHierarchy()) return false;
  UiNodeState s;
  if (!UiLayout::StateOf(o, s)) return false;
  // The root canvas's own Enabled flag is checked separately. No graphic is required, so a bare
  // container on the screen counts as visible too.
  for (const GameObject* cur = &o; cur; cur = cur->Parent())
    if (UiLayout::IsRootCanvas(*cur)) {
      if (!cur->GetComponent<Canvas>()->Enabled()) return false;
      break;
    }
  if (s.alpha <= 0.001f) return false;
  Rect r = UiLayout::Bounds(s);
  if (r.w <= 0 || r.h <= 0) return false;
  Vec2 screen = Canvas::ScreenSize(runtime_);
  if (!r.Overlaps({0, 0, screen.x, screen.y})) return false;
  return !s.hasClip || r.Overlaps(s.clip);
}

void UiSystem::CollectDraws(std::vector<UiDrawCommand>& out) const {
  BuildNodes(scratch_, false);
  for (const UiNode& n : scratch_) {
    const Graphic* g = n.parts.graphic;
    if (!g || !g->Enabled()) continue;
    GraphicPlacement p = PlacementOf(n.state);
    // Skipped by inherited alpha and size before the graphic is asked to draw anything.
    if (p.tint.a <= 0.001f || p.size.x <= 0 || p.size.y <= 0) continue;
    std::size_t from = out.size();
    g->AppendDraws(p, out);
    // Clear graphics (touch catchers) draw nothing.
    out.erase(std::remove_if(out.begin() + std::ptrdiff_t(from), out.end(),
                             [](const UiDrawCommand& c) {
                               return c.color.a <= 0.001f && c.shadow.a <= 0.001f && c.outline.a <= 0.001f;
                             }),
              out.end());
    if (n.state.hasClip) ClipCommands(out, from, n.state.clip);
  }
}

// Both the inherited group state and the button's own flag count. A disabled button has no say,
// because the object may have been chosen for another click handler.
bool UiSystem::StillInteractable(const GameObject& target) const {
  if (!target.IsAlive() || !target.ActiveInHierarchy()) return false;
  UiNodeState s;
  if (!UiLayout::StateOf(target, s) || !s.interactable) return false;
  const Button* b = UiLayout::PartsOf(target).button;
  return !b || !b->Enabled() || b->interactable;
}

void UiSystem::Release(bool click, Vec2 /*at*/) {
  GameObject* target = pressed_.Get();
  // Cleared before the handlers run, so code called from a click already finds nothing pressed.
  pressed_ = nullptr;
  if (!target) return;
  if (Button* b = UiLayout::PartsOf(*target).button) b->pressed_ = false;
  if (!click) return;
  // Collected first: a handler may add components to the object it was clicked on.
  std::vector<IPointerClickHandler*> handlers;
  for (auto& c : target->Components())
    if (c->Enabled())
      if (auto* h = dynamic_cast<IPointerClickHandler*>(c.get())) handlers.push_back(h);
  for (IPointerClickHandler* h : handlers) h->OnPointerClick();
}

void UiSystem::HandleTouch(float dt) {
  const Input& in = runtime_.AppInput();
  if (in.TouchCount() == 0) {
    // A press still held when no touch is left never reached the Ended phase, so it is dropped
    // without a click.
    Release(false, lastTouch_);
    dragging_ = false;
    scroll_ = nullptr;
    return;
  }
  const Touch& t = in.GetTouch(0);
  float threshold = DragThresholdPixels();
  auto trackDrag = [&] {
    ScrollRect* s = scroll_ ? UiLayout::PartsOf(*scroll_).scroll : nullptr;
    if (!s) return;
    Vec2 moved = t.position - pressStart_;
    // Once set, dragging_ stays set until the touch is over, even if the finger returns to its
    // start. Dropping the press here is what keeps a scroll from ending in a click.
    if (!dragging_ && moved.Length() > threshold) {
      dragging_ = true;
      Release(false, t.position);
    }
    if (!dragging_) return;
    // Measured from the last touch position and not from the start. With a threshold of 21.6,
    // moves to 10 and then 30 pixels scroll by 20, so the view does not jump by the whole
    // distance.
    Vec2 d = t.position - lastTouch_;
    s->DragBy(d);
    // The speed is this frame's movement, such as 16 pixels in 0.016 s for 1000 pixels per second;
    // with a dt of 0 the earlier speed stays.
    if (dt > 0) s->velocity_ = {s->horizontal ? d.x / dt : 0.0f, s->vertical ? d.y / dt : 0.0f};
  };

  switch (t.phase) {
    case TouchPhase::Began: {
      Release(false, t.position);
      dragging_ = false;
      scroll_ = nullptr;
      pressStart_ = lastTouch_ = t.position;
      GameObject* top = nullptr;
      for (std::size_t i = scratch_.size(); i-- > 0;)
        if (TakesRays(scratch_[i]) && UiLayout::Hits(scratch_[i].state, t.position)) {
          top = scratch_[i].object;
          break;
        }
      if (!top) return;
      // If the nearest handler is not interactable nothing is pressed; the search does not go on
      // to a handler farther up.
      if (GameObject* target = ClickHandlerFrom(top); target && StillInteractable(*target)) {
        pressed_ = target;
        if (Button* b = UiLayout::PartsOf(*target).button) b->pressed_ = true;
      }
      // Starts from the element hit, whether or not a press was made, so a touch on a button in a
      // list can both press and scroll. Of nested views the innermost enabled one takes the drag.
      for (GameObject* cur = top; cur; cur = cur->Parent()) {
        RectTransform::Parts p = UiLayout::PartsOf(*cur);
        if (p.scroll && p.scroll->Enabled()) {
          p.scroll->StopMovement();
          scroll_ = cur;
          break;
        }
        if (UiLayout::IsRootCanvas(*cur)) break;
      }
      return;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      trackDrag();
      if (GameObject* p = pressed_.Get(); p && !StillInteractable(*p)) Release(false, t.position);
      // Updated after trackDrag, which needs the previous position to find this frame's movement.
      lastTouch_ = t.position;
      return;
    case TouchPhase::Ended: {
      trackDrag();
      bool click = false;
      if (GameObject* p = pressed_.Get(); p && StillInteractable(*p)) {
        float moved = (t.position - pressStart_).Length();
        // The hit test runs only past the threshold. At 21.6, a move of 15 pixels clicks even if
        // the element has slid away, while one of 60 needs the same click target under the finger.
        click = moved <= threshold || ClickTargetAt(t.position) == p;
      }
      Release(click, t.position);
      dragging_ = false;
      scroll_ = nullptr;
      lastTouch_ = t.position;
      return;
    }
    case TouchPhase::Canceled:
      Release(false, t.position);
      dragging_ = false;
      scroll_ = nullptr;
      return;
  }
}

UiSystem& InstallUi(Runtime& runtime) {
  // Returning here also keeps the late phase from being registered twice, which would handle each
  // touch twice a frame.
  if (UiSystem* existing = UiSystem::Of(runtime)) return *existing;
  auto ui = std::make_shared<UiSystem>(runtime);
  UiSystem* raw = ui.get();  // the runtime's services own it for the runtime's whole life
  runtime.SetService<UiSystem>(ui);
  runtime.OnPhase(FramePhase::Canvas, [raw](float dt) { raw->LateUpdate(dt); });
  runtime.SetService<IPointerOverUi>(ui);
  return *raw;
}

}  // namespace Ostrel::Engine
