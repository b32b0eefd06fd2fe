// Picking an item with one finger, carrying it at the drag height inside the drag area, and letting it fall.
#include "PlayfieldTestFixture.h"

namespace PlayfieldTesting {
namespace {

class PlayfieldDrag : public PlayfieldFixture {
 public:
  void SetUp() override {
    PlayfieldFixture::SetUp();
    Build();
    StartLevel();
    Seconds(2.5f);
  }
  // An item no other item covers as the camera sees it.
  GameObject* Reachable() {
    for (GameObject* o : LiveItems()) {
      RaycastResult hit;
      if (rt->Physics().Raycast(Cam().ScreenPointToRay(ScreenOf(o->Position())), 100, LayerBit(LayerItems),
                                hit) &&
          hit.object == o)
        return o;
    }
    return nullptr;
  }
  GamePlayConfig& Config() { return Play()._gamePlayConfig; }
  // Where the item is carried for a finger there: a fingertip above it, away from any tray.
  Vec3 ExpectedTarget(Vec2 finger) {
    Vec3 p = Cam().ScreenToWorldPoint({finger.x, finger.y + Play().Return_Lift_Pixels(), 0});
    float h = Config()._heightMove;
    return Layout().Return_Pos_Move({p.x, h, p.z + std::tan(Play()._angle) * (p.y - h) + 0.15f});
  }
  void Touch(TouchPhase phase, Vec2 at, int frames = 1) {
    rt->AppInput().QueueTouch(phase, at);
    Frames(frames);
  }
};

TEST_F(PlayfieldDrag, ATouchOnAnItemLiftsItAndItFollowsTheFinger) {
  GameObject* item = Reachable();
  ASSERT_NE(item, nullptr);
  Touch(TouchPhase::Began, ScreenOf(item->Position()));
  ASSERT_TRUE(Config()._isMove);
  EXPECT_EQ(Config()._TransNowSelect.Get(), item);
  auto* body = item->GetComponent<Rigidbody>();
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_FALSE(body->UseGravity());
  Frames(7);
  // Turned towards the camera to show its side, and a little larger while in the hand.
  const Vec3 turn = item->EulerAngles();
  EXPECT_NEAR(turn.x, GamePlayMgr::Held_Turn * (90.0f - Play()._angle * 180.0f / Pi), 0.5f);
  EXPECT_NEAR(turn.y, 0.0f, 1e-3f);
  EXPECT_NEAR(turn.z, 0.0f, 1e-3f);
  const Vec3 ownScale = item->LocalScale() * (1.0f / GamePlayMgr::Held_Scale);

  const ReScaleSize& l = Layout();
  const Vec2 middle = CarryPointOver({0, 0, (l.bottom_Left.z + l.top_Right.z) / 2});
  // Each frame's short move starts from where the last one got to, so the item closes in over a few frames.
  Touch(TouchPhase::Moved, middle, 10);
  Vec3 target = ExpectedTarget(middle);
  EXPECT_NEAR(item->Position().x, target.x, 1e-3f);
  EXPECT_NEAR(item->Position().y, Config()._heightMove, 1e-3f);
  EXPECT_NEAR(item->Position().z, target.z, 1e-3f);
  // The carried item shows a fingertip above the finger (70 px of a 540-wide screen), wherever it goes.
  const float lift = Play().Return_Lift_Pixels();
  EXPECT_NEAR(lift, 70.0f * float(rt->AppClock().screenWidth) / 540.0f, 1e-3f);
  Vec2 shown = ScreenOf(item->Position());
  EXPECT_NEAR(shown.x, middle.x, 1.0f);
  EXPECT_NEAR(shown.y - middle.y, lift, 20.0f);
  const Vec2 aside =
      middle + Vec2{float(rt->AppClock().screenWidth) / 5, float(rt->AppClock().screenHeight) / 8};
  Touch(TouchPhase::Moved, aside, 10);
  shown = ScreenOf(item->Position());
  EXPECT_NEAR(shown.x, aside.x, 1.0f);
  EXPECT_NEAR(shown.y - aside.y, lift, 20.0f);
  Touch(TouchPhase::Moved, middle, 10);
  // A finger held still keeps it there.
  Frames(10);
  EXPECT_GE(CountLog("Stationary"), 9);
  EXPECT_NEAR(item->Position().z, target.z, 1e-3f);

  // Beyond the far corner and toward the bottom of the screen it stops at the drag area's edges.
  Touch(TouchPhase::Moved, {float(rt->AppClock().screenWidth) * 2, float(rt->AppClock().screenHeight) * 2},
        10);
  EXPECT_NEAR(item->Position().x, l.top_Right.x, 1e-3f);
  EXPECT_NEAR(item->Position().z, l.top_Right.z - l._distance, 1e-3f);
  Touch(TouchPhase::Moved, {-500, -500}, 10);
  EXPECT_NEAR(item->Position().x, l.bottom_Left.x, 1e-3f);
  EXPECT_NEAR(item->Position().z, l.bottom_Left.z + l.zAxis / 2, 1e-3f);

  Touch(TouchPhase::Moved, middle, 3);
  const float heldY = item->Position().y;
  Touch(TouchPhase::Ended, middle);
  EXPECT_NEAR(item->LocalScale().x, ownScale.x, 1e-4f) << "its own size again once let go";
  EXPECT_FALSE(Config()._isMove);
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_TRUE(body->UseGravity());
  EXPECT_EQ(Config()._TransNowSelect.Get(), item) << "still names the dropped item";
  Seconds(0.3f);
  EXPECT_LT(item->Position().y, heldY - 0.2f) << "it falls";
  EXPECT_EQ(CountLog("End"), 1);
  EXPECT_GE(CountLog("b"), 30);
}

TEST_F(PlayfieldDrag, TouchesThatMustNotPick) {
  GameObject* item = Reachable();
  ASSERT_NE(item, nullptr);
  const Vec2 at = ScreenOf(item->Position());
  // Two fingers.
  rt->AppInput().SetExtraTouches(1);
  Touch(TouchPhase::Began, at);
  EXPECT_FALSE(Config()._isMove);
  Touch(TouchPhase::Ended, at);
  rt->AppInput().SetExtraTouches(0);
  // Over a button.
  struct OverUi : IPointerOverUi {
    bool IsPointerOverUi(Vec2) const override { return true; }
  };
  rt->SetService<IPointerOverUi>(std::make_shared<OverUi>());
  Touch(TouchPhase::Began, at);
  EXPECT_FALSE(Config()._isMove);
  Touch(TouchPhase::Ended, at);
  rt->SetService<IPointerOverUi>(nullptr);
  // A touch that did not begin this frame.
  Touch(TouchPhase::Moved, at);
  EXPECT_FALSE(Config()._isMove);
  Touch(TouchPhase::Ended, at);
  // Nothing under the finger forgets the last pick.
  Touch(TouchPhase::Began, at);
  ASSERT_TRUE(Config()._isMove);
  Touch(TouchPhase::Ended, at);
  EXPECT_EQ(Config()._TransNowSelect.Get(), item);
  const Vec2 floorOnly = ScreenOf({Layout().bottom_Left.x + 0.05f, 0, Layout().bottom_Left.z + 0.05f});
  Touch(TouchPhase::Began, floorOnly);
  EXPECT_FALSE(Config()._isMove);
  EXPECT_EQ(Config()._TransNowSelect.Get(), nullptr);
  Touch(TouchPhase::Ended, floorOnly);
  // Leaving play stops picking.
  game->isPlay = false;
  Touch(TouchPhase::Began, at);
  EXPECT_FALSE(Config()._isMove);
}

TEST_F(PlayfieldDrag, TheHeldItemIsToldWhenItChangesAndOnlyThen) {
  GameObject* item = Reachable();
  ASSERT_NE(item, nullptr);
  std::vector<GameObject*> told;
  Play().Event_Held_Change.AddUnowned([&told](GameObject* held) { told.push_back(held); });
  const Vec2 at = ScreenOf(item->Position());
  Touch(TouchPhase::Began, at);
  Touch(TouchPhase::Moved, CarryPointOver({0, 0, 0}), 10);
  Touch(TouchPhase::Ended, at);
  EXPECT_EQ(told, (std::vector<GameObject*>{item, nullptr}));
  // Play left with an item in the hand: the hand reads empty.
  told.clear();
  Touch(TouchPhase::Began, ScreenOf(item->Position()));
  game->End_Game();
  EXPECT_EQ(told, (std::vector<GameObject*>{item, nullptr}));
  Frames(3);
  EXPECT_EQ(told.size(), 2u);
}

TEST_F(PlayfieldDrag, ActivationForgetsTheHeldItem) {
  GameObject* item = Reachable();
  ASSERT_NE(item, nullptr);
  Touch(TouchPhase::Began, ScreenOf(item->Position()));
  ASSERT_TRUE(Config()._isMove);
  Play().Owner().SetActive(false);
  Play().Owner().SetActive(true);
  EXPECT_FALSE(Config()._isMove);
  EXPECT_EQ(Config()._TransNowSelect.Get(), nullptr);
}

}  // namespace
}  // namespace PlayfieldTesting
