// Touches on the interface: hit order, presses and clicks, the pointer-over-interface test, and the screen
// animator that opens and closes popups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/core/PointerHandlers.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"

using namespace Ostrel::Engine;

namespace {

// Plays touches into a real Runtime and checks which object is hit, which handlers are clicked and
// how the popup animator moves between open and closed. Each touch is queued and then given one 60
// Hz frame, so a tap is a press in one frame and a release in the next. Tests build their objects
// under one shared canvas and count clicks in local integers that the listeners hold by reference.
// At the screen size used here the canvas scale is 1, so positions are plain pixels with the
// centre at (540, 960).
class UiInputTest : public ::testing::Test {
 protected:
  UiInputTest() : ui(InstallUi(rt)) { canvas = &UiBuild::Canvas(rt.Scene(), "Canvas"); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) rt.Frame(1.0f / 60.0f);
  }
  void Touch(TouchPhase phase, Vec2 p) {
    // A queued touch is handled when a frame runs, so the frame must follow before anything is
    // checked.
    rt.AppInput().QueueTouch(phase, p);
    Frame();
  }
  void Tap(Vec2 p) {
    Touch(TouchPhase::Began, p);
    Touch(TouchPhase::Ended, p);
  }
  // A null parent means the fixture's canvas. The listener keeps a reference to clicks, so the
  // integer must live as long as touches are played.
  GameObject& Button(const std::string& name, GameObject* parent, Place place, int& clicks) {
    GameObject& b = UiBuild::Button(rt.Scene(), parent ? parent : canvas, name, place);
    UiBuild::ButtonOf(b)->AddUnownedListener([&clicks] { ++clicks; });
    return b;
  }
  static Place Centered(Vec2 pos = {0, 0}, Vec2 size = {400, 200}) {
    return Place::At(Anchors::Center(), pos, size);
  }

  // Must stay declared above ui: members are built in declaration order, and ui is bound to what
  // InstallUi returns for rt.
  Runtime rt{7};
  UiSystem& ui;
  GameObject* canvas = nullptr;
};

// Counts clicks through the handler interface alone, to show that a component need not be a Button
// to receive them.
class ClickProbe : public Component, public IPointerClickHandler {
 public:
  void OnPointerClick() override { ++clicks; }
  int clicks = 0;
};

}  // namespace

TEST_F(UiInputTest, FrontMostRaycastTargetWins) {
  int a = 0, b = 0, c = 0;
  GameObject& back = Button("Back", nullptr, Centered(), a);
  GameObject& front = Button("Front", nullptr, Centered({50, 0}), b);
  Vec2 p{540 + 20, 960};
  // Back covers x 340 to 740 and Front 390 to 790, so x = 560 lies in both and only the order
  // decides.
  EXPECT_EQ(ui.RaycastTop(p), &front);
  front.SetActive(false);
  EXPECT_EQ(ui.RaycastTop(p), &back);
  front.SetActive(true);
  front.GetComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(ui.RaycastTop(p), &back);
  front.GetComponent<Image>()->raycastTarget = true;

  // A canvas sorted higher is in front whatever the creation order; touches pass a group that does not block.
  GameObject& overlay = UiBuild::Canvas(rt.Scene(), "Overlay", {1080, 1920}, 0.5f, 10);
  GameObject& top = Button("Top", &overlay, Centered(), c);
  EXPECT_EQ(ui.RaycastTop(p), &top);
  overlay.GetComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(ui.RaycastTop(p), &front);

  // A real tap has to follow the same order as the queries: the overlay lets it pass, and Front
  // takes it before Back.
  Tap(p);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 0);
}

TEST_F(UiInputTest, PressAndReleaseClicksOnceInTheFrameTheTouchEnds) {
  int clicks = 0;
  GameObject& play = Button("m_Play", nullptr, Centered(), clicks);
  // The qualified name is needed because the fixture's own Button method hides the component type.
  auto* button = play.GetComponent<Ostrel::Engine::Button>();
  Vec2 c = ui.ScreenCenterOf(play);
  Touch(TouchPhase::Began, c);
  EXPECT_TRUE(button->IsPressed());
  // A pressed button shrinks to 0.95 of its size, here from 400 to 380 pixels.
  EXPECT_NEAR(ui.ScreenRectOf(play).w, 400 * 0.95f, 1e-2f);  // press feedback
  EXPECT_EQ(clicks, 0);
  Touch(TouchPhase::Ended, c);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->IsPressed());
  Frame(5);
  EXPECT_EQ(clicks, 1);

  // Released away from the button: no click; moved off and back on: a click.
  Touch(TouchPhase::Began, c);
  // The button covers x 340 to 740 and y 860 to 1060, so (50, 50) is well outside it.
  Touch(TouchPhase::Moved, {50, 50});
  Touch(TouchPhase::Ended, {50, 50});
  EXPECT_EQ(clicks, 1);
  Touch(TouchPhase::Began, c);
  Touch(TouchPhase::Moved, {50, 50});
  // Only the place of the release matters; having left the button on the way does not spoil the
  // click.
  Touch(TouchPhase::Ended, c);
  EXPECT_EQ(clicks, 2);
  // A cancelled touch never clicks.
  Touch(TouchPhase::Began, c);
  Touch(TouchPhase::Canceled, c);
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiInputTest, DragFromOneButtonToAnotherClicksNeither) {
  int a = 0, b = 0;
  GameObject& left = Button("Left", nullptr, Centered({-300, 0}, {200, 200}), a);
  GameObject& right = Button("Right", nullptr, Centered({300, 0}, {200, 200}), b);
  Touch(TouchPhase::Began, ui.ScreenCenterOf(left));
  Touch(TouchPhase::Moved, ui.ScreenCenterOf(right));
  Touch(TouchPhase::Ended, ui.ScreenCenterOf(right));
  // The counters only go up, so a zero sum means neither button was clicked.
  EXPECT_EQ(a + b, 0);
}

TEST_F(UiInputTest, InactiveOrNotInteractableButtonsDoNotClick) {
  int clicks = 0;
  // Not a raycast target, so the panel never takes a touch meant for the button; it is still
  // drawn, which is why two draw commands are expected below.
  GameObject& panel = UiBuild::Panel(rt.Scene(), canvas, "Panel", Place::Fill(), {.raycastTarget = false});
  GameObject& b = Button("m_Btn", &panel, Centered(), clicks);
  Vec2 c = ui.ScreenCenterOf(b);

  panel.SetActive(false);
  Tap(c);
  EXPECT_EQ(clicks, 0);
  panel.SetActive(true);

  // The parent goes inactive between press and release.
  Touch(TouchPhase::Began, c);
  panel.SetActive(false);
  // The press was valid, but the button is inactive through its parent by the time of the release,
  // and that is enough to drop the click.
  Touch(TouchPhase::Ended, c);
  panel.SetActive(true);
  EXPECT_EQ(clicks, 0);

  auto* button = b.GetComponent<Ostrel::Engine::Button>();
  button->interactable = false;
  Tap(c);
  EXPECT_EQ(clicks, 0);
  // A greyed button is drawn tinted.
  std::vector<UiDrawCommand> d;
  ui.CollectDraws(d);
  ASSERT_EQ(d.size(), 2u);  // the panel, then the button
  EXPECT_EQ(d[0].color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(d[1].color, button->disabledTint);
  button->interactable = true;

  // The button's own flag is true again here, so it is the group on its parent that refuses the
  // tap.
  panel.AddComponent<CanvasGroup>().interactable = false;
  Tap(c);
  EXPECT_EQ(clicks, 0);
  panel.GetComponent<CanvasGroup>()->interactable = true;
  // Shows that the refusals above came from the flags and left nothing behind that blocks later
  // taps.
  Tap(c);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, ClickReachesEveryHandlerAndBubblesFromChildGraphics) {
  int clicks = 0;
  GameObject& b = Button("m_Btn", nullptr, Centered(), clicks);
  auto& probe = b.AddComponent<ClickProbe>();
  // A raycast-target label covering the button hands the click to the button.
  GameObject& label = UiBuild::Text(rt.Scene(), &b, "Label", Place::Fill(), "Go");
  // Labels let touches through unless this is set.
  label.GetComponent<Text>()->raycastTarget = true;
  EXPECT_EQ(ui.RaycastTop(ui.ScreenCenterOf(b)), &label);
  // RaycastTop gives the graphic that was hit, while ClickTargetAt climbs from it to the object
  // that handles the click.
  EXPECT_EQ(ui.ClickTargetAt(ui.ScreenCenterOf(b)), &b);
  Tap(ui.ScreenCenterOf(b));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(probe.clicks, 1);

  // A plain panel with a click handler hears clicks without being a button.
  GameObject& area = UiBuild::Panel(rt.Scene(), canvas, "Area", Centered({0, 500}));
  auto& areaProbe = area.AddComponent<ClickProbe>();
  Tap(ui.ScreenCenterOf(area));
  EXPECT_EQ(areaProbe.clicks, 1);
}

TEST_F(UiInputTest, PointerOverUiOnlyOverInteractiveGraphics) {
  GameObject& panel = UiBuild::Panel(rt.Scene(), canvas, "Panel", Centered({0, 0}, {400, 400}));
  UiBuild::Text(rt.Scene(), canvas, "Label", Centered({0, 600}), "Level 1");
  EXPECT_TRUE(ui.IsPointerOverUi({540, 960}));
  EXPECT_TRUE(rt.IsPointerOverUi({540, 960}));  // the runtime's hook
  EXPECT_FALSE(rt.IsPointerOverUi({50, 50}));
  EXPECT_FALSE(ui.IsPointerOverUi({540, 960 + 600}));  // labels let touches through
  // A graphic under a group that is not interactable does not count as interface, so the touch is
  // free for whatever lies behind it.
  panel.AddComponent<CanvasGroup>().interactable = false;
  EXPECT_FALSE(ui.IsPointerOverUi({540, 960}));
  panel.GetComponent<CanvasGroup>()->interactable = true;
  panel.GetComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_FALSE(ui.IsPointerOverUi({540, 960}));
  panel.GetComponent<CanvasGroup>()->blocksRaycasts = true;
  panel.GetComponent<Image>()->SetEnabled(false);
  EXPECT_FALSE(ui.IsPointerOverUi({540, 960}));
  EXPECT_EQ(&InstallUi(rt), &ui);  // installing twice keeps one system
}

TEST_F(UiInputTest, OffClosesThenDeactivatesAndReportsOnce) {
  GameObject& popup = UiBuild::Panel(rt.Scene(), canvas, "Popup_Pause", Place::Fill());
  auto& anim = UiBuild::Animate(popup);
  int closed = 0;
  bool inactiveWhenTold = false;
  anim.onClosed.AddUnowned([&] {
    ++closed;
    // Sampled inside the callback, because afterwards the test could not tell whether the popup
    // was deactivated before or after the report.
    inactiveWhenTold = !popup.ActiveSelf();
  });
  int clicks = 0;
  GameObject& b = Button("m_Btn_Play", &popup, Centered(), clicks);
  // Half a second, long enough for the opening to finish, so the close starts from full scale.
  Frame(30);
  EXPECT_FALSE(anim.IsOpening());
  EXPECT_FLOAT_EQ(anim.VisualScale(), 1);

  anim.SetTrigger("Off");
  EXPECT_TRUE(anim.IsClosing());
  Frame(6);  // 0.1 s
  EXPECT_TRUE(popup.ActiveSelf());
  EXPECT_LT(anim.VisualAlpha(), 1);
  // The popup is still active and visible, yet it already stops counting as interface.
  EXPECT_FALSE(ui.IsPointerOverUi(ui.ScreenCenterOf(b)));
  Tap(ui.ScreenCenterOf(b));  // a closing screen takes no clicks
  EXPECT_EQ(clicks, 0);
  // 16 frames since the trigger, about 0.27 s, by which time the close has ended.
  Frame(10);
  EXPECT_FALSE(popup.ActiveSelf());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(inactiveWhenTold);
  Frame(30);
  EXPECT_EQ(closed, 1);

  // A trigger fired and reset before the animator runs is dropped; one on an inactive object too.
  anim.SetTrigger("Off");
  popup.SetActive(true);
  anim.SetTrigger("Off");
  anim.ResetTrigger("Off");
  EXPECT_FALSE(anim.IsClosing());
  Frame(30);
  EXPECT_TRUE(popup.ActiveSelf());
  EXPECT_EQ(closed, 1);
}

TEST_F(UiInputTest, OpeningPlaysOnEveryActivation) {
  GameObject& popup = UiBuild::Panel(rt.Scene(), canvas, "Popup_Complete", Centered({0, 0}, {800, 800}));
  auto& anim = UiBuild::Animate(popup);
  // The first round sees the opening started by Animate, the second the one started by switching
  // the popup off and on at the end of the first.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_TRUE(anim.IsOpening());
    EXPECT_FLOAT_EQ(anim.VisualScale(), 0.85f);
    EXPECT_FLOAT_EQ(anim.VisualAlpha(), 0);
    // The pop-in scale also applies to the screen rect: 800 * 0.85 = 680 pixels.
    EXPECT_NEAR(ui.ScreenRectOf(popup).w, 800 * 0.85f, 1e-2f);
    std::vector<UiDrawCommand> d;
    ui.CollectDraws(d);
    EXPECT_TRUE(d.empty());  // fully transparent at the start
    Frame(6);
    float mid = anim.VisualScale();
    EXPECT_GT(mid, 0.85f);
    Frame(20);
    EXPECT_FALSE(anim.IsOpening());
    EXPECT_FLOAT_EQ(anim.VisualScale(), 1);
    EXPECT_FLOAT_EQ(anim.VisualAlpha(), 1);
    popup.SetActive(false);
    popup.SetActive(true);
  }

  // "On" during a close cancels it and opens again.
  Frame(30);
  anim.SetTrigger("Off");
  // Three frames leave the close unfinished, as the popup is still active after six in the test
  // above.
  Frame(3);
  anim.SetTrigger("On");
  Frame(30);
  EXPECT_TRUE(popup.ActiveSelf());
  EXPECT_FALSE(anim.IsClosing());
}

TEST_F(UiInputTest, DestroyingCloseAndTapDuringOpening) {
  GameObject& popup = UiBuild::Panel(rt.Scene(), canvas, "Popup_End", Place::Fill());
  auto& anim = UiBuild::Animate(popup);
  anim.closeAction = Animator::CloseAction::Destroy;
  int clicks = 0;
  GameObject& b = Button("m_Btn_TryAgain", &popup, Centered({300, 600}, {200, 120}), clicks);
  // Tapped where the button stands in the first frame of the pop-in: it still counts.
  Vec2 early = ui.ScreenCenterOf(b);
  // With the popup growing from 0.85 about its centre, the button's centre starts near (795, 1470)
  // and drifts towards (840, 1560) while the finger stays put. At full size the button's lower
  // edge is at y = 1500, above the touched point.
  Touch(TouchPhase::Began, early);
  Frame(5);
  Touch(TouchPhase::Ended, early);
  EXPECT_EQ(clicks, 1);

  // Turns false once the object is destroyed. After the close, popup, anim and b refer to a dead
  // object, so the test may look only at this.
  ObjectRef ref(&popup);
  Frame(30);
  anim.SetTrigger("Off");
  Frame(20);
  EXPECT_FALSE(ref);
}
