// Interface layout on phone shapes from 9:21 to 3:4, the transform kept in pixels, grids, scroll views and
// the draw list the renderer gets.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Runtime.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"

using namespace Ostrel::Engine;

namespace {

class UiLayoutTest : public ::testing::Test {
 protected:
  UiLayoutTest() : ui(InstallUi(rt)) { canvas = &UiBuild::Canvas(rt.Scene(), "Canvas"); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) rt.Frame(1.0f / 60.0f);
  }
  void Touch(TouchPhase phase, Vec2 p) {
    rt.AppInput().QueueTouch(phase, p);
    Frame();
  }
  std::vector<UiDrawCommand> Draws() {
    std::vector<UiDrawCommand> out;
    ui.CollectDraws(out);
    return out;
  }

  Runtime rt{7};
  UiSystem& ui;
  GameObject* canvas = nullptr;
};

void ExpectRectNear(const Rect& a, const Rect& b, float eps = 0.05f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.w, b.w, eps);
  EXPECT_NEAR(a.h, b.h, eps);
}

}  // namespace

TEST(UiCanvasScale, BlendsWidthAndHeightInLogSpace) {
  EXPECT_FLOAT_EQ(Canvas::ScaleFactorFor({1080, 1920}, {1080, 1920}, 0.5f), 1.0f);
  EXPECT_FLOAT_EQ(Canvas::ScaleFactorFor({2160, 3840}, {1080, 1920}, 0.5f), 2.0f);
  EXPECT_FLOAT_EQ(Canvas::ScaleFactorFor({540, 1920}, {1080, 1920}, 0.0f), 0.5f);
  EXPECT_FLOAT_EQ(Canvas::ScaleFactorFor({540, 1920}, {1080, 1920}, 1.0f), 1.0f);
  // Twice as wide and half as tall balances out at an even match.
  EXPECT_NEAR(Canvas::ScaleFactorFor({2160, 960}, {1080, 1920}, 0.5f), 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(Canvas::ScaleFactorFor({0, 0}, {1080, 1920}, 0.5f), 1.0f);
}

// A canvas with a floor on its height keeps it on landscape screens, and leaves portrait ones as they were.
TEST_F(UiLayoutTest, AHeightFloorKeepsATallLayoutWithinALowScreen) {
  Canvas& c = *canvas->GetComponent<Canvas>();
  c.minHeightUnits = 1400;
  struct Case {
    int w, h;
    float units;  // canvas units tall
  } cases[] = {
      {1280, 720, 1400}, {2532, 1170, 1400}, {1920, 1080, 1400}, {1080, 1920, 1920}, {1080, 1440, 1662.8f}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h);
    rt.SetScreenSize(k.w, k.h);
    EXPECT_NEAR(c.Size().y, k.units, 0.5f);
  }
}

TEST_F(UiLayoutTest, PhoneShapesKeepStretchAndBottomButtonOnScreen) {
  struct Case {
    int w, h;
  } cases[] = {{1080, 2520}, {1080, 1920}, {1080, 1440}, {720, 1680}, {540, 960}, {1536, 2048}};
  GameObject& full = UiBuild::Panel(rt.Scene(), canvas, "Full", Place::Fill());
  GameObject& play =
      UiBuild::Button(rt.Scene(), canvas, "m_Play", Place::At(Anchors::Bottom(), {0, 250}, {900, 220}));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    rt.SetScreenSize(c.w, c.h);
    float s = canvas->GetComponent<Canvas>()->ScaleFactor();
    EXPECT_NEAR(s, Canvas::ScaleFactorFor({float(c.w), float(c.h)}, {1080, 1920}, 0.5f), 1e-6f);
    ExpectRectNear(ui.ScreenRectOf(full), {0, 0, float(c.w), float(c.h)});
    Rect b = ui.ScreenRectOf(play);
    EXPECT_NEAR(b.w, 900 * s, 0.05f);
    EXPECT_NEAR(b.h, 220 * s, 0.05f);
    EXPECT_NEAR(b.Center().x, c.w * 0.5f, 0.05f);
    EXPECT_NEAR(b.Center().y, 250 * s, 0.05f);
    EXPECT_GE(b.x, 0);
    EXPECT_LE(b.x + b.w, float(c.w));
    EXPECT_TRUE(ui.IsVisible(play));
    // The canvas is as many units tall as the screen has pixels over the scale factor.
    EXPECT_NEAR(canvas->GetComponent<RectTransform>()->SizeInCanvasUnits().y / c.h, 1 / s, 1e-5f);
  }
}

TEST_F(UiLayoutTest, NestedAnchorsPivotsAndOffsets) {
  rt.SetScreenSize(1080, 1920);
  // A top bar inset 40 from the top, 30 from the sides; a right-aligned child at its right edge.
  GameObject& bar = UiBuild::Panel(rt.Scene(), canvas, "Bar", Place::TopBand(200, 40, 30));
  GameObject& coins =
      UiBuild::Node(rt.Scene(), &bar, "Coins", {Anchors::Right(), {-20, 0}, {300, 100}, {1, 0.5f}});
  ExpectRectNear(ui.ScreenRectOf(bar), {30, 1920 - 240, 1020, 200});
  ExpectRectNear(ui.ScreenRectOf(coins), {1050 - 20 - 300, 1920 - 190, 300, 100});
  auto* rt2 = coins.GetComponent<RectTransform>();
  rt2->SetOffsets({10, 10}, {-10, -10});
  rt2->SetAnchors(Anchors::Stretch());
  EXPECT_EQ(rt2->OffsetMin(), (Vec2{10, 10}));
  EXPECT_EQ(rt2->OffsetMax(), (Vec2{-10, -10}));
  ExpectRectNear(ui.ScreenRectOf(coins), {40, 1920 - 230, 1000, 180});
}

TEST_F(UiLayoutTest, TransformStaysInPixelsAndMovesAreReadBack) {
  rt.SetScreenSize(1080, 2520);
  GameObject& label =
      UiBuild::Node(rt.Scene(), canvas, "Label", Place::At(Anchors::Top(), {0, -200}, {400, 100}));
  auto* r = label.GetComponent<RectTransform>();
  Frame();
  // World position of an element is its pivot in screen pixels, as tweens expect.
  Vec2 pivot = r->ScreenPosition();
  EXPECT_NEAR(label.Position().x, pivot.x, 1e-3f);
  EXPECT_NEAR(label.Position().y, pivot.y, 1e-3f);
  EXPECT_NEAR(pivot.y, 2520 - 200 * canvas->GetComponent<Canvas>()->ScaleFactor(), 1e-2f);

  // A move of the object (as a tween makes) is the new anchored position ...
  label.SetPosition({300, 1000, 0});
  EXPECT_NEAR(r->ScreenPosition().x, 300, 1e-2f);
  EXPECT_NEAR(r->ScreenPosition().y, 1000, 1e-2f);
  Vec2 anchored = r->AnchoredPosition();
  Frame();
  EXPECT_NEAR(r->AnchoredPosition().x, anchored.x, 1e-3f);
  EXPECT_NEAR(r->AnchoredPosition().y, anchored.y, 1e-3f);

  // ... which survives a resize: the element stays anchored to the top.
  rt.SetScreenSize(1080, 1920);
  Frame();
  EXPECT_NEAR(r->AnchoredPosition().y, anchored.y, 1e-3f);
  float s = canvas->GetComponent<Canvas>()->ScaleFactor();
  EXPECT_NEAR(label.Position().y, 1920 + anchored.y * s, 1e-2f);

  r->SetScreenPosition({100, 100});
  EXPECT_NEAR(r->ScreenPosition().x, 100, 1e-2f);
  EXPECT_NEAR(r->ScreenPosition().y, 100, 1e-2f);
  r->MoveByPixels({50, -20});
  EXPECT_NEAR(r->ScreenPosition().x, 150, 1e-2f);
  EXPECT_NEAR(r->ScreenPosition().y, 80, 1e-2f);
}

TEST_F(UiLayoutTest, ObjectsOutsideCanvasHaveNoScreenRect) {
  GameObject& loose = rt.Scene().CreateObject("Loose");
  loose.AddComponent<RectTransform>();
  EXPECT_EQ(ui.ScreenRectOf(loose), Rect{});
  EXPECT_FALSE(ui.IsVisible(loose));
  EXPECT_FALSE(loose.GetComponent<RectTransform>()->UnderCanvas());
}

TEST_F(UiLayoutTest, VisibilityFollowsActivationAlphaAndScreen) {
  GameObject& panel =
      UiBuild::Panel(rt.Scene(), canvas, "Panel", Place::At(Anchors::Center(), {0, 0}, {200, 200}));
  EXPECT_TRUE(ui.IsVisible(panel));
  canvas->GetComponent<CanvasGroup>()->alpha = 0;
  EXPECT_FALSE(ui.IsVisible(panel));
  canvas->GetComponent<CanvasGroup>()->alpha = 1;
  panel.GetComponent<RectTransform>()->SetAnchoredPosition({5000, 0});
  EXPECT_FALSE(ui.IsVisible(panel));
  panel.GetComponent<RectTransform>()->SetAnchoredPosition({0, 0});
  canvas->SetActive(false);
  EXPECT_FALSE(ui.IsVisible(panel));
}

TEST_F(UiLayoutTest, DrawOrderFollowsSortOrderThenHierarchy) {
  GameObject& front = UiBuild::Canvas(rt.Scene(), "Front", {1080, 1920}, 0.5f, 5);
  UiBuild::Panel(rt.Scene(), &front, "F", Place::Fill());
  GameObject& a = UiBuild::Panel(rt.Scene(), canvas, "A", Place::Fill(), {.color = {1, 0, 0, 1}});
  UiBuild::Panel(rt.Scene(), &a, "A1", Place::Fill(), {.color = {0, 1, 0, 1}});
  UiBuild::Panel(rt.Scene(), canvas, "B", Place::Fill(), {.color = {0, 0, 1, 1}});
  UiBuild::Panel(rt.Scene(), canvas, "Hidden", Place::Fill()).SetActive(false);
  UiBuild::Text(rt.Scene(), canvas, "Empty", Place::Fill(), "");

  auto d = Draws();
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(d[1].color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(d[2].color, (Color{0, 0, 1, 1}));
  EXPECT_EQ(d[3].color, (Color{1, 1, 1, 1}));  // the later-sorted canvas draws last
}

TEST_F(UiLayoutTest, DrawCommandsCarryFillAlphaTextAndSprites) {
  rt.SetScreenSize(2160, 3840);  // scale 2
  GameObject& group = UiBuild::Node(rt.Scene(), canvas, "Group", Place::Fill());
  group.AddComponent<CanvasGroup>().alpha = 0.5f;
  canvas->GetComponent<CanvasGroup>()->alpha = 0.8f;
  GameObject& ring =
      UiBuild::FilledImage(rt.Scene(), &group, "Ring", Place::At(Anchors::Center(), {0, 0}, {100, 50}),
                           FillMethod::Radial360, {.color = {1, 1, 1, 0.5f}, .cornerRadius = 10});
  ring.GetComponent<Image>()->fillAmount = 0.4f;
  UiBuild::Text(rt.Scene(), &group, "Label", Place::At(Anchors::Center(), {0, 0}, {400, 60}), "01:00",
                {.fontSize = 50, .align = TextAlign::Right, .bold = true, .outline = {0, 0, 0, 1}});
  UiBuild::Text(rt.Scene(), &group, "Long", Place::At(Anchors::Center(), {0, 0}, {100, 60}), "ABCDEFGHIJ",
                {.fontSize = 50});
  Sprite icon{"Apple", nullptr};
  UiBuild::Image(rt.Scene(), &group, "Icon", Place::At(Anchors::Center(), {0, 0}, {80, 40}), icon);

  auto d = Draws();
  ASSERT_EQ(d.size(), 4u);
  const UiDrawCommand& r = d[0];
  EXPECT_EQ(r.kind, UiDrawKind::Rect);
  EXPECT_NEAR(r.color.a, 0.5f * 0.5f * 0.8f, 1e-6f);
  EXPECT_FLOAT_EQ(r.fillAmount, 0.4f);
  EXPECT_EQ(r.fillMethod, 2);
  EXPECT_NEAR(r.w, 200, 1e-3f);
  EXPECT_NEAR(r.h, 100, 1e-3f);
  EXPECT_NEAR(r.x, 1080 - 100, 1e-3f);
  EXPECT_NEAR(r.cornerRadius, 20, 1e-3f);

  const UiDrawCommand& t = d[1];
  EXPECT_EQ(t.kind, UiDrawKind::Text);
  EXPECT_EQ(t.text, "01:00");
  EXPECT_NEAR(t.fontSize, 100, 1e-3f);
  EXPECT_EQ(t.align, 2);
  EXPECT_TRUE(t.bold);
  EXPECT_NEAR(t.outline.a, 0.4f, 1e-6f);

  // Ten characters at 0.55 em do not fit 100 units: the font shrinks to the width.
  EXPECT_NEAR(d[2].fontSize, 200 / (10 * 0.55f), 1e-2f);

  // An item icon keeps its name, no texture, and is fitted square inside its rect.
  EXPECT_EQ(d[3].kind, UiDrawKind::Image);
  EXPECT_EQ(d[3].spriteName, "Apple");
  EXPECT_EQ(d[3].texture, nullptr);
  EXPECT_NEAR(d[3].w, 80, 1e-3f);
  EXPECT_NEAR(d[3].h, 80, 1e-3f);
}

TEST_F(UiLayoutTest, MeasureHookReplacesTheEstimate) {
  GameObject& t = UiBuild::Text(rt.Scene(), canvas, "T", Place::At(Anchors::Center(), {0, 0}, {100, 60}),
                                "ABCDEFGHIJ", {.fontSize = 50});
  (void)t;
  ui.measureText = [](std::string_view, float px, bool) { return Vec2{px, px}; };  // narrow font: fits
  auto d = Draws();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NEAR(d[0].fontSize, 50 * canvas->GetComponent<Canvas>()->ScaleFactor(), 1e-3f);
}

TEST_F(UiLayoutTest, RotatedAndPressedElementsDrawAboutTheirCentre) {
  GameObject& p = UiBuild::Panel(rt.Scene(), canvas, "P", Place::At(Anchors::Center(), {0, 0}, {200, 100}));
  p.SetLocalEulerAngles({0, 0, 90});
  auto d = Draws();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_NEAR(std::fabs(d[0].rotationDegrees), 90, 1e-3f);
  EXPECT_NEAR(d[0].x + d[0].w / 2, 540, 1e-2f);
  EXPECT_NEAR(d[0].w, 200, 1e-2f);
  // The bounding rect of a quarter-turned rect is turned too.
  Rect b = ui.ScreenRectOf(p);
  EXPECT_NEAR(b.w, 100, 1e-2f);
  EXPECT_NEAR(b.h, 200, 1e-2f);
}

TEST_F(UiLayoutTest, GridFillsRowsAndScrollViewClipsAndDrags) {
  rt.SetScreenSize(1080, 1920);
  GameObject& view =
      UiBuild::ScrollGrid(rt.Scene(), canvas, "List", Place::At(Anchors::Center(), {0, 0}, {1000, 800}),
                          "m_Content", {300, 300}, 3, {20, 20});
  GameObject* content = view.Find("m_Content");
  ASSERT_NE(content, nullptr);
  int clicks = 0;
  std::vector<GameObject*> cells;
  for (int i = 0; i < 7; ++i) {
    GameObject& c = UiBuild::Button(rt.Scene(), content, "bg" + std::to_string(i + 1), Place{});
    UiBuild::ButtonOf(c)->AddUnownedListener([&clicks] { ++clicks; });
    cells.push_back(&c);
  }
  Frame();
  // Three rows of 300 with spacing 20 and padding 20 on both ends.
  EXPECT_NEAR(content->GetComponent<RectTransform>()->SizeInCanvasUnits().y, 20 + 3 * 300 + 2 * 20 + 20,
              1e-3f);
  Rect first = ui.ScreenRectOf(*cells[0]), fourth = ui.ScreenRectOf(*cells[3]);
  EXPECT_NEAR(first.w, 300, 1e-3f);
  EXPECT_NEAR(first.y + first.h, 960 + 400 - 20, 1e-2f);  // top row under the padding
  EXPECT_NEAR(fourth.x, first.x, 1e-3f);
  EXPECT_NEAR(fourth.y, first.y - 320, 1e-2f);
  EXPECT_NEAR(first.x, 540 - (3 * 300 + 2 * 20) / 2.0f, 1e-2f);  // the rows are centred across

  // The third row reaches below the viewport: its faces are trimmed to the view.
  auto d = Draws();
  int clipped = 0;
  for (const UiDrawCommand& c : d) {
    if (!c.hasClip) continue;
    ++clipped;
    EXPECT_GE(c.y, 960 - 400 - 1e-3f);
  }
  EXPECT_EQ(clipped, 7);

  // A drag up scrolls the list (and the press on the cell under the finger is dropped), within bounds.
  Vec2 start = ui.ScreenCenterOf(*cells[4]);
  Touch(TouchPhase::Began, start);
  EXPECT_EQ(ui.PressedObject(), cells[4]);
  for (int i = 1; i <= 10; ++i) Touch(TouchPhase::Moved, start + Vec2{0, 40.0f * i});
  EXPECT_EQ(ui.PressedObject(), nullptr);
  Touch(TouchPhase::Stationary, start + Vec2{0, 400});
  Touch(TouchPhase::Ended, start + Vec2{0, 400});
  EXPECT_EQ(clicks, 0);
  Frame(30);
  Rect box = ui.ScreenRectOf(*content);
  Rect viewRect = ui.ScreenRectOf(view);
  EXPECT_NEAR(box.y, viewRect.y, 1e-2f);  // dragged past the end: the bottom rests on the view's bottom
  EXPECT_NEAR(view.GetComponent<ScrollRect>()->VerticalNormalizedPosition(), 0, 1e-4f);

  view.GetComponent<ScrollRect>()->SetVerticalNormalizedPosition(1);
  EXPECT_NEAR(ui.ScreenRectOf(*content).y + ui.ScreenRectOf(*content).h, viewRect.y + viewRect.h, 1e-2f);

  // A plain tap on a cell still clicks it.
  Vec2 p = ui.ScreenCenterOf(*cells[1]);
  Touch(TouchPhase::Began, p);
  Touch(TouchPhase::Ended, p);
  EXPECT_EQ(clicks, 1);
  // Cells scrolled out of the view take no touches.
  EXPECT_EQ(ui.ClickTargetAt(ui.ScreenCenterOf(*cells[6])), nullptr);
}

TEST_F(UiLayoutTest, ClippedImagesShowOnlyTheirPartInsideTheView) {
  rt.SetScreenSize(1080, 1920);
  GameObject& view =
      UiBuild::ScrollGrid(rt.Scene(), canvas, "List", Place::At(Anchors::Center(), {0, 0}, {1000, 400}),
                          "Content", {400, 400}, 1, {0, 0});
  auto tex = std::make_shared<Texture>();
  tex->image.width = tex->image.height = 4;
  GameObject& thumb = UiBuild::Image(rt.Scene(), view.Find("Content"), "bg1", Place{}, Sprite{"bg1", tex});
  thumb.GetComponent<Image>()->shadow = {0, 0, 0, 0.5f};
  UiBuild::Text(rt.Scene(), &thumb, "Label", Place::At(Anchors::Bottom(), {0, 10}, {300, 60}), "$500");
  Frame();
  // Padding 20 at the top leaves the image's bottom 20 units below the view: only its top 380 units show.
  auto d = Draws();
  ASSERT_EQ(d.size(), 1u);  // the label's centre is outside the view, so it goes too
  const UiDrawCommand& c = d[0];
  EXPECT_TRUE(c.hasClip);
  EXPECT_NEAR(c.y, 960 - 200, 1e-2f);
  EXPECT_NEAR(c.h, 380, 1e-2f);
  EXPECT_NEAR(c.uvMin.y, 0, 1e-5f);
  EXPECT_NEAR(c.uvMax.y, 380.0f / 400.0f, 1e-5f);
  EXPECT_EQ(c.shadow.a, 0);
}
