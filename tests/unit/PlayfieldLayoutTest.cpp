// Fitting the playfield to the screen: corners, walls, lid, tray row, spawn and drag areas on every aspect.
#include "PlayfieldTestFixture.h"

namespace PlayfieldTesting {
namespace {

// Checks the geometry a level start gives the playfield at several screen sizes, and again after
// the size changes in the middle of a level. PlayfieldLayout builds the scene and starts a level
// in SetUp, so its tests mostly read the finished layout, in world units or projected to pixels
// through the camera. PlayfieldTurned builds twice in one test: first at the target size to take a
// reference picture, then at the old size, which is changed while an item is held. The two
// pictures are then compared point by point.
struct Screen {
  int width, height;
};

class PlayfieldLayout : public PlayfieldFixture, public ::testing::WithParamInterface<Screen> {
 public:
  void SetUp() override {
    PlayfieldFixture::SetUp();
    Build({.width = GetParam().width, .height = GetParam().height});
    StartLevel();
  }
  // World size of an object. Renderer bounds are used when it has a mesh; otherwise the first
  // collider shape's half extents are doubled and scaled, which takes no account of rotation and
  // needs a collider with at least one shape.
  Vec3 SizeOf(GameObject* o) {
    if (auto* r = o->GetComponent<MeshRenderer>()) {
      Vec3 lo, hi;
      r->Bounds(lo, hi);
      return hi - lo;
    }
    Vec3 he = o->GetComponent<Collider>()->shapes[0].halfExtents * 2.0f;
    return he.Scale(o->LossyScale());
  }
};

TEST_P(PlayfieldLayout, CornersFollowTheScreenAboveTheBottomMargin) {
  const Screen s = GetParam();
  ReScaleSize& l = Layout();
  Vec3 topRight = Cam().WorldToScreenPoint(l.top_Right);
  Vec3 bottomLeft = Cam().WorldToScreenPoint(l.bottom_Left);
  EXPECT_NEAR(topRight.x, s.width, 1.0f);
  EXPECT_NEAR(topRight.y, s.height, 1.0f);
  EXPECT_NEAR(bottomLeft.x, 0, 1.0f);
  EXPECT_NEAR(bottomLeft.y, 50, 1.0f);  // the on-game banner margin
  EXPECT_NEAR(l.top_Right.x - l.bottom_Left.x, PlayfieldViewWidth, 0.01f);
  EXPECT_NEAR(l.bottom_Left.y, 0, 0.01f);
  EXPECT_GT(l.top_Right.z - l.bottom_Left.z, 1.2f * PlayfieldViewWidth);  // deeper than wide, even at 3:4
}

TEST_P(PlayfieldLayout, WallsAndLidCloseTheRectangle) {
  ReScaleSize& l = Layout();
  const Vec3 L = l.bottom_Left, R = l.top_Right;
  const float w = l._DefaultWidth;
  GameObject* top = l.m_Col_Top.Get();
  GameObject* bot = l.m_Col_Bot.Get();
  GameObject* right = l.m_Col_Right.Get();
  GameObject* left = l.m_Col_Left.Get();
  EXPECT_NEAR(left->Position().x + SizeOf(left).x / 2, L.x, 1e-3f);
  EXPECT_NEAR(right->Position().x - SizeOf(right).x / 2, R.x, 1e-3f);
  // The side walls' inner faces lie exactly on the rectangle, but the near and far walls reach
  // half of _DefaultWidth into it. The tray row starts from that near inner face.
  EXPECT_NEAR(top->Position().z - SizeOf(top).z / 2, R.z - w / 2, 1e-3f);
  EXPECT_NEAR(bot->Position().z + SizeOf(bot).z / 2, L.z + w / 2, 1e-3f);
  // Each wall has to reach down to the floor at y = 0, or items could slide out underneath it.
  for (GameObject* wall : {top, bot, right, left}) {
    EXPECT_LE(wall->Position().y - SizeOf(wall).y / 2, 1e-3f)
        << wall->Name() << " leaves a gap above the floor";
  }
  GameObject* lid = l.m_Col_Height.Get();
  EXPECT_NEAR(lid->LocalScale().x, R.x - L.x, 1e-3f);
  EXPECT_NEAR(lid->LocalScale().z, R.z - L.z, 1e-3f);
  // The lid lies above the highest spawn point plus the largest item's half size.
  EXPECT_GT(lid->Position().y - 0.5f, 6.0f + 0.7f);
  // Under the tilted camera a point at height h covers a floor point h * tan(90 - pitch) farther
  // away, so the drag limit is pulled in by that much plus 0.5. A pitch of 60 degrees and a height
  // of 2 would give 1.155 + 0.5 = 1.655.
  EXPECT_NEAR(l._distance,
              std::tan((90 - PlayfieldCameraPitch) * Pi / 180) * Play()._gamePlayConfig._heightMove + 0.5f,
              1e-4f);
}

TEST_P(PlayfieldLayout, FourTraysFitAndShowOnScreen) {
  const Screen s = GetParam();
  ReScaleSize& l = Layout();
  TrayController& row = Row();
  // The middle of the near wall's inner face, on the floor. The row's centre is half a tray up and
  // half a tray deeper, so the trays stand against that wall.
  const Vec3 posTray{(l.bottom_Left.x + l.top_Right.x) / 2, 0, l.bottom_Left.z + l._DefaultWidth / 2};
  EXPECT_NEAR(row.pos_Center.x, posTray.x, 1e-4f);
  EXPECT_NEAR(row.pos_Center.y, TrayHeight / 2, 1e-4f);
  EXPECT_NEAR(row.pos_Center.z, posTray.z + TrayDepth / 2, 1e-4f);
  // Half of this is TrayDepth / 2 + 0.5, while the row centre lies TrayDepth / 2 + _DefaultWidth /
  // 2 from the corner. The two agree only while _DefaultWidth is 1, so changing either one moves
  // the drag limit off the trays.
  EXPECT_NEAR(l.zAxis, TrayDepth + 1.0f, 1e-4f);
  // The drag area's near limit lies over the middle of the trays.
  EXPECT_NEAR(l.bottom_Left.z + l.zAxis / 2, row.pos_Center.z, 1e-4f);

  std::vector<Vec3> slots = row.Return_Pos_Move_To(4);
  ASSERT_EQ(slots.size(), 4u);
  EXPECT_GE(slots.front().x - TrayWidth / 2, l.bottom_Left.x);
  EXPECT_LE(slots.back().x + TrayWidth / 2, l.top_Right.x);
  for (Vec3 slot : slots) {
    // Two opposite corners are enough: with the camera looking down and away, the near bottom
    // corner is lowest on the screen and the far top corner is highest.
    for (Vec3 corner : {slot + Vec3{-TrayWidth / 2, -TrayHeight / 2, -TrayDepth / 2},
                        slot + Vec3{TrayWidth / 2, TrayHeight / 2, TrayDepth / 2}}) {
      Vec2 p = ScreenOf(corner);
      EXPECT_GT(p.y, 0);
      EXPECT_LT(p.y, s.height);
      EXPECT_GE(p.x, -0.5f);
      EXPECT_LE(p.x, s.width + 0.5f);
    }
  }
  // The label hangs on a tray, so its place is read only once all trays of the wave are active and
  // open.
  ASSERT_TRUE(WaitWaveOpen());
  Vec2 label = ScreenOf(Tray(0)->Owner().Child(0)->Position());
  EXPECT_GT(label.y, 0);
}

TEST_P(PlayfieldLayout, SpawnAndDragAreasStayInside) {
  const Screen s = GetParam();
  ReScaleSize& l = Layout();
  const Vec3 L = l.bottom_Left, R = l.top_Right;
  // The depth range starts 4 units in from the near edge. At the far side, 0.5 covers the part of
  // the wall inside the rectangle, and the clearance is added to that.
  for (int i = 0; i < 200; ++i) {
    Vec3 p = l.Return_Position_Object_Spawn(i);
    const float c = ReScaleSize::Spawn_Clearance;  // off the side walls' and far wall's faces
    EXPECT_TRUE(p.x >= L.x + c && p.x <= R.x - c && p.y >= 3 && p.y <= 6 && p.z >= L.z + 4 &&
                p.z <= R.z - 0.5f - c);
  }
  // Return_Pos_Move limits x and z and hands the height back unchanged: 7 stays 7 here and 1 stays
  // 1 below.
  Vec3 far = l.Return_Pos_Move({100, 7, 100});
  EXPECT_EQ(far, (Vec3{R.x, 7, R.z - l._distance}));
  Vec3 near = l.Return_Pos_Move({-100, 1, -100});
  EXPECT_EQ(near, (Vec3{L.x, 1, L.z + l.zAxis / 2}));
  // An item carried to the far limit is still on screen.
  Vec2 farOnScreen = ScreenOf({0, Play()._gamePlayConfig._heightMove, far.z});
  EXPECT_LT(farOnScreen.y, s.height);
}

INSTANTIATE_TEST_SUITE_P(Aspects, PlayfieldLayout,
                         ::testing::Values(Screen{1080, 2520}, Screen{1080, 1920}, Screen{1080, 1440}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           // Googletest accepts only letters, digits and underscores in these
                           // names and needs them unique, hence 1080x2520 with a plain x.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// A phone turned or a window resized mid-level, with an item held: the playfield is laid out again as a start
// at the new size lays it out, and nothing of the level is left off the screen.
struct Turn {
  Screen from, to;
};

class PlayfieldTurned : public PlayfieldFixture, public ::testing::WithParamInterface<Turn> {
 public:
  // The screen pixels of the field's corners and of the four tray slots.
  std::vector<Vec2> Picture() {
    std::vector<Vec2> out{ScreenOf(Layout().bottom_Left), ScreenOf(Layout().top_Right)};
    // Six points in a fixed order: indices 0 and 1 are the corners and 2 to 5 the slots, which is
    // how to read "point" in a failure message.
    for (Vec3 slot : Row().Return_Pos_Move_To(4)) out.push_back(ScreenOf(slot));
    return out;
  }
  void Start(Screen s) {
    // Seed and level are the same for every start, so two starts differ only in screen size.
    Build({.seed = 11, .width = s.width, .height = s.height, .level = 4, .tutorial = false});
    StartLevel();
    ASSERT_TRUE(WaitWaveOpen());
  }
  bool OnScreen(Vec3 world, Screen s) {
    Vec2 p = ScreenOf(world);
    return p.x >= -0.5f && p.x <= s.width + 0.5f && p.y >= 0 && p.y <= s.height;
  }
};

TEST_P(PlayfieldTurned, LaysOutAsAFreshStartAndKeepsEveryItemAndTrayOnScreen) {
  const Turn t = GetParam();
  Start(t.to);
  // Has to be taken before the next Start, which replaces the whole runtime. The pixels are plain
  // values and outlive it.
  const std::vector<Vec2> fresh = Picture();

  Start(t.from);
  Seconds(1.5f);  // the wave has fallen
  GameObject* item = LiveItems().front();
  rt->AppInput().QueueTouch(TouchPhase::Began, ScreenOf(item->Position()));
  Frames(1);
  // Makes sure an item really is in hand, or the resize below would not cover the held case.
  ASSERT_TRUE(Play()._gamePlayConfig._isMove);
  rt->SetScreenSize(t.to.width, t.to.height);
  // Carried towards the far top corner of the new screen, and let go there.
  for (int i = 0; i < 20; ++i) {
    rt->AppInput().QueueTouch(TouchPhase::Moved, {float(t.to.width) - 1, float(t.to.height) - 1});
    Frames(1);
  }
  rt->AppInput().QueueTouch(TouchPhase::Ended, {float(t.to.width) - 1, float(t.to.height) - 1});
  // Gives the released item time to fall, since the checks below look at where everything ends up.
  Seconds(2);

  const std::vector<Vec2> turned = Picture();
  ASSERT_EQ(turned.size(), fresh.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_NEAR(turned[i].x, fresh[i].x, 1.0f) << "point " << i;
    EXPECT_NEAR(turned[i].y, fresh[i].y, 1.0f) << "point " << i;
  }
  EXPECT_NEAR(Cam().orthographicSize, PlayfieldOrthographicSize(t.to.width, t.to.height), 1e-4f);
  for (auto& record : Row().m_List_Tray_Content_Now) {
    GameObject* tray = record.Tray_Now.Get();
    // Slots without a tray, or with one that is switched off, have nothing to show and are
    // skipped.
    if (!tray || !tray->ActiveInHierarchy()) continue;
    const Vec3 p = tray->Position();
    for (Vec3 corner : {p + Vec3{-TrayWidth / 2, -TrayHeight / 2, -TrayDepth / 2},
                        p + Vec3{TrayWidth / 2, TrayHeight / 2, TrayDepth / 2}})
      EXPECT_TRUE(OnScreen(corner, t.to)) << tray->Name();
  }
  const ReScaleSize& l = Layout();
  std::vector<GameObject*> items = LiveItems();
  ASSERT_FALSE(items.empty());
  for (GameObject* o : items) {
    const Vec3 p = o->Position();
    EXPECT_TRUE(OnScreen(p, t.to)) << o->Name() << " at " << p.x << ", " << p.y << ", " << p.z;
    EXPECT_TRUE(p.x >= l.bottom_Left.x && p.x <= l.top_Right.x && p.z <= l.top_Right.z)
        << o->Name() << " outside the walls at " << p.x << ", " << p.z;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PlayfieldTurned,
    ::testing::Values(Turn{{1170, 1560}, {1170, 2532}},  // a page opened in landscape, then turned upright
                      Turn{{2532, 1170}, {1170, 2532}}, Turn{{1170, 2532}, {2532, 1170}},
                      Turn{{540, 960}, {960, 540}}, Turn{{1080, 1920}, {1080, 1440}},
                      Turn{{1280, 720}, {720, 1280}}, Turn{{800, 800}, {1080, 2520}}),
    [](const ::testing::TestParamInfo<Turn>& info) {
      const Turn& t = info.param;
      return std::to_string(t.from.width) + "x" + std::to_string(t.from.height) + "_to_" +
             std::to_string(t.to.width) + "x" + std::to_string(t.to.height);
    });

TEST_F(PlayfieldFixture, ATallerScreenGivesADeeperPlayfield) {
  Build({.width = 1080, .height = 1440});
  StartLevel();
  // Kept as a number because the second Build discards this playfield. With equal widths the depth
  // follows the pixels above the 50 pixel margin: 2470 against 1390, a ratio of about 1.78, so 1.5
  // leaves some slack.
  float shallow = Layout().top_Right.z - Layout().bottom_Left.z;
  Build({.width = 1080, .height = 2520});
  StartLevel();
  float deep = Layout().top_Right.z - Layout().bottom_Left.z;
  EXPECT_GT(deep, shallow * 1.5f);
}

}  // namespace
}  // namespace PlayfieldTesting
