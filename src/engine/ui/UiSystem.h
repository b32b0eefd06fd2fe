// The user-interface system of one runtime: keeps layouts in step with the screen, turns the touch into
// button presses and clicks, answers the pointer-over-interface test and hands the renderer its draw list.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Hooks.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/render/UiDraw.h"
#include "engine/ui/RectTransform.h"

namespace Ostrel::Engine {

class Runtime;
struct UiNode;

// Draw order: canvases by sortOrder (ties in creation order), inside each one depth-first with parents before
// children and later siblings in front. Touches hit in the reverse order.
//
// A touch that begins on a button presses it; the click runs in the frame the touch ends, if it ends over the
// same button or has not moved farther than the drag threshold (so a tap on an element that an animation is
// still moving counts). Moving away past the threshold, a cancelled touch, or the button becoming inactive or
// not interactable drops the press. A drag that starts inside a scroll view scrolls it once past the
// threshold and drops the press.
class UiSystem : public IPointerOverUi {
 public:
  explicit UiSystem(Runtime& runtime);
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;
  ~UiSystem();

  // The system installed in that runtime, or nullptr.
  static UiSystem* Of(const Runtime& runtime);

  // The late phase: layout, grids and scroll views, then the touch of this frame.
  void LateUpdate(float dt);

  // Any active raycast-target graphic of an interactable group is under the point.
  bool IsPointerOverUi(Vec2 screen) const override;
  // The object of the front-most raycast-target graphic under the point, or nullptr.
  GameObject* RaycastTop(Vec2 screen) const;
  // The object that would hear a tap at the point (the nearest button or click handler above the front-most
  // graphic), or nullptr.
  GameObject* ClickTargetAt(Vec2 screen) const;

  // Pixels, bottom-left origin; an empty rect for an object under no canvas.
  Rect ScreenRectOf(const GameObject& object) const;
  Vec2 ScreenCenterOf(const GameObject& object) const;
  // Active in the hierarchy under an active canvas, not faded out, on the screen and not clipped away.
  bool IsVisible(const GameObject& object) const;

  // Appends this frame's draw commands in draw order.
  void CollectDraws(std::vector<UiDrawCommand>& out) const;

  // Text measuring of the renderer (pixel size of a text at a pixel font size); an estimate when empty.
  std::function<Vec2(std::string_view text, float pixelSize, bool bold)> measureText;
  // How far a touch may move, as a fraction of the shorter screen side, before it counts as a drag.
  float dragThresholdFraction = 0.02f;
  float DragThresholdPixels() const;

  GameObject* PressedObject() const { return pressed_.Get(); }

 private:
  void BuildNodes(std::vector<UiNode>& out, bool sync) const;
  void HandleTouch(float dt);
  void Release(bool click, Vec2 at);
  bool StillInteractable(const GameObject& target) const;

  Runtime& runtime_;
  ObjectRef pressed_;
  ObjectRef scroll_;
  Vec2 pressStart_{};
  Vec2 lastTouch_{};
  bool dragging_ = false;
  // Reused every frame.
  struct CanvasRoot {
    GameObject* object;
    int order;
  };
  mutable std::vector<UiNode> scratch_;
  mutable std::vector<CanvasRoot> roots_;
  std::vector<ScrollRect*> scrolls_;
};

// Creates the runtime's interface system (once; a second call returns the same one), registers it as a
// service, runs it as a late phase and answers the runtime's pointer-over-interface test with it.
UiSystem& InstallUi(Runtime& runtime);

}  // namespace Ostrel::Engine
