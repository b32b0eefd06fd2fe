// Tray row and trays: arrival, acceptance and refusal, claims, hint pre-sets and the wave's exit.
#include <functional>

#include "PlayfieldTestFixture.h"
#include "engine/core/ObjectTweens.h"

namespace PlayfieldTesting {
namespace {

// Helpers shared by the tray tests. An item reaches a tray in two ways here: Drop plays a finger
// drag and then lets the fall and the tray's verdict run, while FillAllTraysAtOnce calls
// Action_With_Object directly, with no time passing between items. Tests about timing or physics
// need the first way, tests about several trays finishing in the same frame need the second.
class PlayfieldTrays : public PlayfieldFixture {
 public:
  // Level started, items at rest, the first wave open.
  void Ready(Options o = {}) {
    Build(o);
    StartLevel();
    Seconds(2);
    // A failed ASSERT in a helper returns from the helper alone, so a test goes on running after a
    // wave that did not open.
    ASSERT_TRUE(WaitWaveOpen());
  }
  // The first in LiveItems order, which may lie under another item. A touch aimed at it can then
  // pick its neighbour, so callers compare what Drop or DragTo returns with what they asked for.
  // Null when no such item is live.
  GameObject* FirstLive(const std::string& kind) {
    std::vector<GameObject*> items = LiveItems(kind);
    return items.empty() ? nullptr : items.front();
  }
  // Drops an item of that kind into tray k and waits for the verdict; the item actually carried.
  GameObject* Drop(const std::string& kind, std::size_t k) {
    GameObject* item = FirstLive(kind);
    if (!item) return nullptr;
    GameObject* held = DragTo(item, Tray(k)->Owner().Position());
    // The drag ends with the item above the tray; the tray decides as it falls in, so counts and
    // flags are to be read after this wait.
    Seconds(0.6f);
    return held;
  }
  // A live item of that kind that a touch on its centre picks (none lies over it).
  GameObject* Touchable(const std::string& kind) {
    const GamePlayConfig& config = Play()._gamePlayConfig;
    for (GameObject* item : LiveItems(kind)) {
      RaycastResult hit;
      // The ray uses the range and layer mask of the game's own config, so it meets what a
      // player's touch would meet. An item qualifies when the hit is that very object, not merely
      // one of the same kind.
      if (rt->Physics().Raycast(Cam().ScreenPointToRay(ScreenOf(item->Position())), config._rangeCheck,
                                config._layerCheck, hit) &&
          hit.object == item)
        return item;
    }
    return nullptr;
  }
  // The index counts into the turns still unclaimed, and a claim removes its turn from that list.
  // Names meant to be compared later are therefore read before the first Drop. The index is not
  // checked against the list's size.
  std::string TurnName(std::size_t i) { return Play().m_Level_List_Items[i].nameItem; }
  // Puts every item of each turn straight into its own tray in one frame, as a magnet would.
  void FillAllTraysAtOnce() {
    // A copy, because the first item into each tray claims its turn and takes it off the live
    // list. Read from the live list, turns[1] would already be the third turn once tray 0 had
    // claimed the first.
    std::vector<TurnTray> turns = Play().m_Level_List_Items;
    // Both sizes bound the loop: with six turns and a wave of four trays it fills trays 0 to 3 and
    // leaves the last two turns for the next wave.
    for (std::size_t k = 0; k < Row().m_List_Tray_Content_Now.size() && k < turns.size(); ++k)
      for (GameObject* item : LiveItems(turns[k].nameItem)) Tray(k)->Action_With_Object(*item);
  }
};

TEST_F(PlayfieldTrays, AWaveOfFourSlidesInFromTheRightAndOpens) {
  Build();
  StartLevel();
  TrayController& row = Row();
  ASSERT_EQ(row.m_List_Tray_Content_Now.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(Tray(k)->Owner().Name(), "Tray_Item_" + std::to_string(k));
    EXPECT_FALSE(Tray(k)->_StartSort) << "arrives closed";
    EXPECT_GT(Tray(k)->Owner().Position().x, Layout().top_Right.x) << "enters from beyond the right end";
  }
  // 0.15 s for each of the four trays and 0.05 s to spare, 0.65 s in all, after which each tray
  // must have opened.
  Seconds(4 * 0.15f + 0.05f);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_TRUE(Tray(k)->_StartSort) << k;
  const float pitch = TrayWidth + row._distance;
  for (std::size_t k = 0; k < 4; ++k) {
    Vec3 p = Tray(k)->Owner().Position();
    // Slots lie one pitch apart around the row's centre: for k = 0 to 3 the offsets are -1.5,
    // -0.5, 0.5 and 1.5 pitches, which sum to zero.
    EXPECT_NEAR(p.x, row.pos_Center.x + (float(k) - 1.5f) * pitch, 1e-4f);
    EXPECT_NEAR(p.z, row.pos_Center.z, 1e-4f);
  }
  EXPECT_EQ(row.m_litTray_Instatiate.size(), 4u);
  // Odd and even waves centre on the row.
  std::vector<Vec3> one = row.Return_Pos_Move_To(1), three = row.Return_Pos_Move_To(3);
  // With an odd count the middle slot has no offset, so it must equal the centre exactly; with two
  // trays the first lies half a pitch to the left.
  EXPECT_EQ(one[0], row.pos_Center);
  EXPECT_EQ(three[1], row.pos_Center);
  EXPECT_NEAR(three[2].x - three[0].x, 2 * pitch, 1e-4f);
  std::vector<Vec3> two = row.Return_Pos_Move_To(2);
  EXPECT_NEAR(two[0].x, row.pos_Center.x - pitch / 2, 1e-4f);
}

TEST_F(PlayfieldTrays, TheFirstItemClaimsTheTrayAndOthersOfItsKindFollow) {
  Ready();
  // Copied by value, since the claim removes this entry from the list. Taking the second turn for
  // the first tray also shows that a tray is not tied to the turn at its own index.
  const TurnTray turn = Play().m_Level_List_Items[1];
  GameObject* item = Drop(turn.nameItem, 0);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->Name(), turn.nameItem) << "the touch picked another item";
  TrayItemCheck& tray = *Tray(0);
  EXPECT_TRUE(item->GetComponent<ItemMatch>()->isOnTray);
  EXPECT_EQ(tray.Name_Object_In_Tray, turn.nameItem);
  EXPECT_EQ(tray.Number_Now_Object, 1);
  // The target count comes from the claimed turn: for a turn of three items the tray needs 3 and
  // its label reads 1/3 after this first one.
  EXPECT_EQ(tray.Number_Object_To_Complete, turn.numberItem);
  EXPECT_EQ(tray.m_Number_Text->text, "1/" + std::to_string(turn.numberItem));
  EXPECT_EQ(tray.m_Icon_Image->icon, turn.nameItem);
  EXPECT_NEAR(tray.Owner().Child(0)->LocalScale().x, TrayItemCheck::Label_Scale, 1e-9f);
  EXPECT_EQ(Row().m_List_Tray_Content_Now[0].Name_In_Tray_Now, turn.nameItem);
  // The claim took exactly that turn off the list.
  for (const TurnTray& t : Play().m_Level_List_Items) EXPECT_NE(t.nameItem, turn.nameItem);
  EXPECT_EQ(Play().m_Level_List_Items.size(), 3u);
  // The item rests inside the tray at normal size.
  Vec3 p = item->Position(), t = tray.Owner().Position();
  EXPECT_EQ(item->LocalScale(), (Vec3{1, 1, 1}));
  EXPECT_LT(std::fabs(p.x - t.x), TrayWidth / 2);
  EXPECT_LT(std::fabs(p.z - t.z), TrayDepth / 2);
  EXPECT_LT(p.y, t.y + TrayHeight);
  // Items in a tray cannot be picked up again.
  rt->AppInput().QueueTouch(TouchPhase::Began, ScreenOf(p));
  Frames(1);
  EXPECT_FALSE(Play()._gamePlayConfig._isMove);
  // Lifts the finger again, so the Drop that follows begins with a fresh touch.
  rt->AppInput().QueueTouch(TouchPhase::Ended, ScreenOf(p));
  Frames(1);
  // The same kind is refused by another empty tray of the wave.
  GameObject* again = Drop(turn.nameItem, 1);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->GetComponent<ItemMatch>()->isOnTray);
  // The turn left the list when tray 0 claimed it, so an empty tray has nothing to match this kind
  // against and its count stays at zero.
  EXPECT_EQ(Tray(1)->Number_Now_Object, 0);
}

TEST_F(PlayfieldTrays, AWrongKindIsKnockedBackAndStaysInPlay) {
  Ready();
  const std::string a = TurnName(0), b = TurnName(1);
  ASSERT_NE(Drop(a, 0), nullptr);
  ASSERT_EQ(Tray(0)->Name_Object_In_Tray, a);
  GameObject* item = FirstLive(b);
  ASSERT_NE(item, nullptr);
  GameObject* held = DragTo(item, Tray(0)->Owner().Position());
  // The checks below follow this one item frame by frame, so the test stops if the finger took
  // hold of another.
  ASSERT_EQ(held, item);
  // Refused as it falls in, it springs back onto the field beyond the row and is at rest within 0.35 s of
  // game time (21 frames).
  int frames = 0;
  // Steps one frame at a time to stop on the very frame of the refusal, because the checks after
  // it count frames from there. The limit of 60 ends the loop if no refusal comes.
  for (; frames < 60 && audio->Count("refuse") == 0; ++frames) Frames(1);
  ASSERT_EQ(audio->Count("refuse"), 1);
  Frames(1);
  EXPECT_GT(item->Position().y, Tray(0)->Owner().Position().y) << "it hops out of the tray's mouth";
  // The tray shakes with a red flash for a moment; its colliders stay where they are.
  TrayItemCheck& tray = *Tray(0);
  const Vec3 standing = tray.Owner().Position();
  EXPECT_GT(tray.Return_Shake_Left(), 0.0f);
  Frames(4);
  // Only the visible body is shifted, as a child of the tray. The tray's own position is compared
  // with the one saved above, so a shake that moved the whole tray would fail here.
  EXPECT_NE(tray.m_Body->Owner().LocalPosition().x, 0.0f);
  // Red is made by taking green away from the white tint, so a fall in green is what shows the
  // flash.
  EXPECT_LT(tray.m_Body->tint.g, 0.9f);
  EXPECT_GT(tray.m_Outline->tint.a, 0.0f);
  EXPECT_GT(tray.m_Outline->tint.r, 2 * tray.m_Outline->tint.g);
  EXPECT_EQ(tray.Owner().Position(), standing);
  Frames(15);
  // 1 + 4 + 15 frames have run since the loop ended, 21 with the frame of the refusal, which is
  // the limit named above.
  const Vec3 rest = item->Position();
  EXPECT_GT(rest.z, Tray(0)->Owner().Position().z + TrayDepth / 2) << "back on the playfield";
  EXPECT_LT(item->GetComponent<Rigidbody>()->Velocity().Length(), 0.3f);
  Frames(30);
  // A low speed could still be a slow slide, so half a second later the item must be within 0.1 of
  // where it was.
  EXPECT_LT((item->Position() - rest).Length(), 0.1f) << "it was at rest";
  // Still one refusal: the item did not bounce back into the tray and get turned away again.
  EXPECT_EQ(audio->Count("refuse"), 1);
  Seconds(2);
  EXPECT_EQ(tray.Return_Shake_Left(), 0.0f);
  // Compared exactly, not within a tolerance: the shake and the flash must put back the resting
  // values themselves, or small remainders would add up over many refusals.
  EXPECT_EQ(tray.m_Body->Owner().LocalPosition(), (Vec3{0, 0, 0}));
  EXPECT_EQ(tray.m_Body->tint, (Color{1, 1, 1, 1}));
  EXPECT_EQ(tray.m_Outline->tint.a, 0.0f);
  EXPECT_FALSE(item->GetComponent<ItemMatch>()->isOnTray);
  EXPECT_EQ(Tray(0)->Number_Now_Object, 1);
  EXPECT_TRUE(item->ActiveInHierarchy());
  EXPECT_TRUE(Layout().Return_Is_In_Playfield(item->Position()));
  EXPECT_GT(item->Position().z, Tray(0)->Owner().Position().z + TrayDepth / 2)
      << "landed back on the playfield";
  bool live = false;
  // The refused item must still be listed as live, or its turn would come up one item short.
  for (GameObject* o : LiveItems()) live = live || o == item;
  EXPECT_TRUE(live);
}

TEST_F(PlayfieldTrays, UnderReducedMotionARefusalFlushesRedWithoutAShake) {
  Ready();
  rt->AppClock().reducedMotion = true;
  ASSERT_NE(Drop(TurnName(0), 0), nullptr);
  // The first turn has been claimed and is off the list, so index 1 now names one of the remaining
  // turns, which differs from the kind in the tray.
  GameObject* item = FirstLive(TurnName(1));
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(DragTo(item, Tray(0)->Owner().Position()), item);
  TrayItemCheck& tray = *Tray(0);
  // Keeps the lowest green seen over the 60 frames, since the flush comes and goes and a single
  // sample could miss it. The body's position is checked in every one of those frames, so even one
  // shaken frame fails.
  float flush = 1;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    EXPECT_EQ(tray.m_Body->Owner().LocalPosition(), (Vec3{0, 0, 0}));
    flush = std::min(flush, tray.m_Body->tint.g);
  }
  EXPECT_LT(flush, 0.9f) << "the refusal still shows, as a fade";
  EXPECT_EQ(audio->Count("refuse"), 1);
}

// The hand feels each pick, accept, refusal, closing tray and the won level, and nothing while the player's
// vibration setting is off.
class PlayfieldVibration : public PlayfieldTrays, public ::testing::WithParamInterface<bool> {
 public:
  // Counts whole patterns, not their parts: {30} for a closing tray is not found inside the longer
  // {30, 60, 30, 60, 80} of a won level.
  int Felt(std::vector<int> pattern) const {
    return int(std::count(haptics->patterns.begin(), haptics->patterns.end(), pattern));
  }
};

TEST_P(PlayfieldVibration, EachMomentOfALevelIsFeltOnlyWhileTheSettingIsOn) {
  const bool on = GetParam();
  Ready({.tutorial = false, .vibration = on});
  int items = 0;
  // Summed before the first Drop, while the list still holds every turn of the level.
  for (const TurnTray& turn : Play().m_Level_List_Items) items += turn.numberItem;
  const std::string a = TurnName(0), b = TurnName(1);
  ASSERT_NE(Drop(a, 0), nullptr);
  ASSERT_NE(DragTo(FirstLive(b), Tray(0)->Owner().Position()), nullptr);
  Seconds(1);
  ASSERT_EQ(audio->Count("refuse"), 1);
  Finger(*this).PlayLevel(60 * 60);
  ASSERT_FALSE(game->isPlay) << "the level was not won";
  ASSERT_EQ(audio->Count("win"), 1);

  if (!on) {
    // With the setting off not a single pattern may have been sent. The counts below would then
    // have nothing to match, so the test ends here.
    EXPECT_TRUE(haptics->patterns.empty());
    return;
  }
  // Compared with the pick sound rather than a fixed number, as the number of picks depends on how
  // the play goes. It must exceed the items: each accepted item took a pick, and the refused one
  // took at least one more.
  EXPECT_EQ(Felt({10}), audio->Count("pick")) << "a pick";
  EXPECT_GT(Felt({10}), items);
  EXPECT_EQ(Felt({15}), items) << "an accept";
  EXPECT_EQ(Felt({20, 60, 20}), audio->Count("refuse")) << "a refusal";
  // This level is a single wave, so the trays of the current wave are all the trays that closed.
  EXPECT_EQ(Felt({30}), int(Row().m_List_Tray_Content_Now.size())) << "a tray closing";
  EXPECT_EQ(Felt({30, 60, 30, 60, 80}), 1) << "the won level";
}

INSTANTIATE_TEST_SUITE_P(Setting, PlayfieldVibration, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Test names may hold letters, digits and underscores, so the parameter
                           // is turned into a word.
                           return info.param ? "On" : "Off";
                         });

// While an item is held over a tray, the tray answers as the item would be met if let go there; elsewhere,
// and once it is let go, no tray answers.
TEST_F(PlayfieldTrays, ATrayAnswersForTheItemHeldOverIt) {
  Ready();
  const std::string a = TurnName(0), b = TurnName(1);
  ASSERT_NE(Drop(a, 0), nullptr);
  ASSERT_EQ(Tray(0)->Name_Object_In_Tray, a);
  const Tray_Answer None = Tray_Answer::None, Accept = Tray_Answer::Accept, Refuse = Tray_Answer::Refuse;
  struct Case {
    const char* what;
    std::string kind;
    int tray;  // -1: over the floor in front of the pile
    // Null when a case needs no change to a tray; both are tested before the call.
    std::function<void()> setUp, tearDown;
    Tray_Answer answer;
  };
  TrayItemCheck& claimed = *Tray(0);
  TrayItemCheck& empty = *Tray(1);
  // The cases share one playfield and run in order, so each must leave the trays as it found them:
  // tray 0 claimed with one item, tray 1 empty and open. That is why the tear-down of the full
  // tray sets the count back to 1.
  const Case cases[] = {
      {"its kind, with room", a, 0, nullptr, nullptr, Accept},
      {"another kind", b, 0, nullptr, nullptr, Refuse},
      {"full", a, 0, [&] { claimed.Number_Now_Object = claimed.Number_Object_To_Complete; },
       [&] { claimed.Number_Now_Object = 1; }, Refuse},
      {"an empty tray, a kind unclaimed", b, 1, nullptr, nullptr, Accept},
      {"an empty tray, a kind another tray claimed", a, 1, nullptr, nullptr, Refuse},
      {"closed", b, 1, [&] { empty._StartSort = false; }, [&] { empty._StartSort = true; }, Refuse},
      {"no tray under it", b, -1, nullptr, nullptr, None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A touchable item is needed here, not just the first live one, because the expected answer
    // depends on the kind that is really in the hand.
    GameObject* item = Touchable(c.kind);
    ASSERT_NE(item, nullptr);
    rt->AppInput().QueueTouch(TouchPhase::Began, ScreenOf(item->Position()));
    Frames(1);
    ASSERT_EQ(Play()._gamePlayConfig._TransNowSelect.Get(), item) << "the touch picked another item";
    if (c.setUp) c.setUp();
    // Without a tray, the point lies 1.5 tray depths from the row's centre line, one full depth
    // beyond the edge of the trays.
    const Vec3 over = c.tray >= 0 ? Tray(std::size_t(c.tray))->Owner().Position()
                                  : Vec3{0, 0, Tray(0)->Owner().Position().z + TrayDepth * 1.5f};
    for (int i = 0; i < 4; ++i) {
      rt->AppInput().QueueTouch(TouchPhase::Moved, CarryPointOver(over));
      Frames(1);
    }
    for (std::size_t k = 0; k < Row().m_List_Tray_Content_Now.size(); ++k) {
      TrayItemCheck& t = *Tray(k);
      // Just the tray under the item answers. With c.tray at -1 no index matches, so every tray
      // must show None; the cast to int keeps that comparison signed.
      const Tray_Answer shown = int(k) == c.tray ? c.answer : None;
      EXPECT_EQ(t.m_Hover_Answer, shown) << "tray " << k;
      // Told by shape too: the tick or the cross, never both.
      EXPECT_EQ(t.m_Badge_Accept->ActiveSelf(), shown == Accept) << "tray " << k;
      EXPECT_EQ(t.m_Badge_Refuse->ActiveSelf(), shown == Refuse) << "tray " << k;
    }
    if (c.tray >= 0) {
      const Color frame = Tray(std::size_t(c.tray))->m_Outline->tint;
      EXPECT_GT(c.answer == Accept ? frame.g : frame.r, 0.9f) << "green to accept, red to refuse";
      EXPECT_LT(c.answer == Accept ? frame.r : frame.g, 0.5f);
    }
    if (c.tearDown) c.tearDown();
    // Away from the row again before letting go, so nothing lands in a tray.
    rt->AppInput().QueueTouch(TouchPhase::Moved, CarryPointOver({0, 0, 2}));
    Frames(3);
    rt->AppInput().QueueTouch(TouchPhase::Ended, CarryPointOver({0, 0, 2}));
    Frames(1);
    for (std::size_t k = 0; k < Row().m_List_Tray_Content_Now.size(); ++k) {
      EXPECT_EQ(Tray(k)->m_Hover_Answer, None) << "let go: tray " << k;
      EXPECT_EQ(Tray(k)->m_Outline->tint.a, 0.0f) << "let go: tray " << k;
      EXPECT_FALSE(Tray(k)->m_Badge_Accept->ActiveSelf() || Tray(k)->m_Badge_Refuse->ActiveSelf()) << k;
    }
    // Gives the released item time to settle before the next case looks for one that can be
    // touched.
    Seconds(1);
  }
}

TEST_F(PlayfieldTrays, ACompleteTrayClosesThenPaysAndPoolsItsItems) {
  Ready();
  const TurnTray turn = Play().m_Level_List_Items[0];
  std::vector<GameObject*> items = LiveItems(turn.nameItem);
  for (GameObject* item : items) Tray(0)->Action_With_Object(*item);
  TrayItemCheck& tray = *Tray(0);
  // The tray counts as complete within the call that adds its last item, while the coins and the
  // pooling follow later. Code that runs in between sees a complete tray whose items are still
  // active.
  EXPECT_TRUE(tray.isComplete);
  EXPECT_TRUE(tray._meshCollider->Enabled());
  EXPECT_EQ(audio->Count("success"), 1);
  EXPECT_EQ(refs.effectControl->_par_1->playCount, 1);
  Seconds(0.3f);
  EXPECT_EQ(game->m_Number_Earn_Coin, 0) << "coins wait for the lid";
  EXPECT_TRUE(items.front()->ActiveSelf());
  Seconds(0.3f);
  // Nothing is paid at 0.3 s and both coins are there at 0.6 s, so the payment falls between the
  // two.
  EXPECT_EQ(game->m_Number_Earn_Coin, 2);
  EXPECT_EQ(hud->coinRewards, 1);
  EXPECT_TRUE(Row().m_List_Tray_Content_Now[0].Is_Complete);
  for (GameObject* item : items) EXPECT_FALSE(item->ActiveSelf());
  // Equal sizes mean each item was pooled once; an item pooled twice could be handed out for two
  // places.
  EXPECT_EQ(Spawner().m_List_Object_Pooling.size(), items.size());
  // Further items are refused.
  Vec3 p = tray.Owner().Position();
  EXPECT_FALSE(tray.Check_InputTray(*LiveItems().front()));
  EXPECT_EQ(tray.Owner().Child(1)->LocalScale(), (Vec3{1, 1, 1}));
  EXPECT_NEAR(tray.Owner().Child(1)->Position().y, p.y + tray.m_DefaultPos.y, 1e-4f);
}

TEST_F(PlayfieldTrays, TraysClosingTogetherEndTheWaveOnce) {
  // Level 0: all four turns fit the first wave, so the wave's end is the level's end.
  Ready();
  FillAllTraysAtOnce();
  Seconds(3);
  // Four trays complete in the same frame, and each could find the wave finished. One win, one
  // level step and one game played show that the end ran once.
  EXPECT_EQ(audio->Count("win"), 1);
  EXPECT_EQ(rt->AppStore().GetInt(GameDataMgr::Key_Data_Game_Level, 0), 1);
  // Four trays at 2 coins each.
  EXPECT_EQ(game->m_Number_Earn_Coin, 8);
  EXPECT_FALSE(game->isPlay);
  EXPECT_EQ(rt->AppStore().GetInt(GamePlayMgr::Key_Number_Played, 0), 1);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_FALSE(Tray(k)->Owner().ActiveSelf());
}

TEST_F(PlayfieldTrays, TraysClosingTogetherBringOneNextWave) {
  Ready({.level = 1});  // six turns: a wave of four, then a wave of two
  const int initsBefore = hud->inits;
  FillAllTraysAtOnce();
  Seconds(0.55f);
  EXPECT_FALSE(game->isCountTime) << "the clock stops when the wave is done";
  Seconds(3);
  EXPECT_EQ(audio->Count("win"), 1);
  // Whichever of the two messages the game logs, the step between waves must happen exactly once,
  // so their sum is checked.
  EXPECT_EQ(CountLog("Continue") + CountLog("Show Ads"), 1);
  EXPECT_EQ(hud->inits, initsBefore + 1);
  EXPECT_TRUE(game->isCountTime);
  ASSERT_EQ(Row().m_List_Tray_Content_Now.size(), 2u);
  // The second wave has two trays but the row still owns four tray objects: it uses the existing
  // ones and builds no more.
  EXPECT_EQ(Row().m_litTray_Instatiate.size(), 4u);
  EXPECT_TRUE(WaveOpen());
  EXPECT_EQ(Play().m_Level_List_Items.size(), 2u);
}

TEST_F(PlayfieldTrays, AHintPresetHoldsItsKindForItsTray) {
  Ready({.tutorial = false});
  const TurnTray turn = Play().m_Level_List_Items[0];
  TrayItemCheck* hinted = Row().Return_Tray_Not_Complete();
  ASSERT_EQ(hinted, Tray(0));
  EXPECT_EQ(hinted->Name_Object_In_Tray, turn.nameItem);
  EXPECT_EQ(hinted->Number_Object_To_Complete, turn.numberItem);
  EXPECT_TRUE(hinted->_StartSort) << "an open tray stays open";
  EXPECT_EQ(Play().m_Level_List_Items.size(), 4u) << "the turn is claimed only when an item lands";
  EXPECT_EQ(Row().Return_Tray_Not_Complete(), hinted) << "asked again, the same tray";
  // Another empty tray refuses the hinted kind, so its items cannot be split between two trays.
  EXPECT_FALSE(Row().Return_Can_Input(turn.nameItem));
  GameObject* stray = Drop(turn.nameItem, 1);
  ASSERT_NE(stray, nullptr);
  ASSERT_EQ(stray->Name(), turn.nameItem);
  EXPECT_FALSE(stray->GetComponent<ItemMatch>()->isOnTray);
  EXPECT_EQ(Tray(1)->Number_Now_Object, 0);
  // The hinted tray takes it and claims the turn.
  GameObject* item = Drop(turn.nameItem, 0);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->GetComponent<ItemMatch>()->isOnTray);
  EXPECT_EQ(Tray(0)->Number_Now_Object, 1);
  EXPECT_EQ(Row().m_List_Tray_Content_Now[0].Name_In_Tray_Now, turn.nameItem);
  EXPECT_EQ(Play().m_Level_List_Items.size(), 3u);
}

TEST_F(PlayfieldTrays, LevelsWithHintsStayFinishable) {
  for (uint64_t seed : {3u, 11u, 23u}) {
    Build({.seed = seed, .level = 2, .tutorial = false});
    StartLevel();
    // Counted at the start because claims shorten the list. At 2 coins a turn, the total at the
    // end proves that each turn was completed and paid once.
    const int turns = int(Play().m_Level_List_Items.size());
    Seconds(2);
    Finger finger(*this);
    finger.hintEvery = 2;
    finger.rightmostFirst = true;
    finger.PlayLevel(60 * 90);
    EXPECT_GT(finger.hints, 0);
    EXPECT_FALSE(game->isPlay) << "seed " << seed << " not finished";
    EXPECT_EQ(game->m_Number_Earn_Coin, 2 * turns) << "seed " << seed;
  }
}

TEST_F(PlayfieldTrays, AMagnetPullIntoAnEmptyTrayFillsItFromThePresetTurn) {
  Ready({.tutorial = false});
  const TurnTray turn = Play().m_Level_List_Items[0];
  // What the magnet booster does: the first incomplete tray, pre-set, then the missing items flown over it.
  TrayItemCheck* tray = Row().Return_Tray_Not_Complete();
  ASSERT_NE(tray, nullptr);
  ASSERT_EQ(tray->Name_Object_In_Tray, turn.nameItem);
  // Asks for what is still missing: the turn's full number here, since the tray is empty.
  std::vector<GameObject*> pull = Spawner().Get_Array_Object_With_Name(
      tray->Name_Object_In_Tray, tray->Number_Object_To_Complete - tray->Number_Now_Object);
  ASSERT_EQ(int(pull.size()), turn.numberItem);
  Vec3 lo, hi;
  tray->Owner().GetComponent<MeshRenderer>()->Bounds(lo, hi);
  // One tray height above the tray, taken from the height of its mesh bounds.
  const Vec3 over = tray->Owner().Position() + Vec3{0, hi.y - lo.y, 0};
  for (GameObject* item : pull) {
    // The item is handed to the tray before its flight starts. It leaves the live items at once,
    // so a later search cannot choose it again while it is still in the air.
    tray->Owner().SendMessage(Msg::Add_Object_To_Tray, ObjectRef(item));
    EXPECT_EQ(Spawner().Get_Object_With_Name(turn.nameItem) == item, false) << "no longer live";
    ObjectTweens::Move(*tray, *item, over, 0.25f, Ease::Linear, nullptr);
    // Longer than the 0.25 s flight, so each item arrives before the next one sets off.
    Seconds(0.3f);
  }
  Seconds(0.8f);
  EXPECT_TRUE(tray->isComplete);
  EXPECT_EQ(tray->Number_Now_Object, turn.numberItem);
  EXPECT_EQ(game->m_Number_Earn_Coin, 2);
  for (GameObject* item : pull) EXPECT_FALSE(item->ActiveSelf());
  EXPECT_EQ(Spawner().m_List_Object_Pooling.size(), pull.size()) << "each item pooled once";
}

TEST_F(PlayfieldTrays, DuringTheTutorialTheHintTrayIsLeftEmpty) {
  Ready({.tutorial = true});
  TrayItemCheck* hinted = Row().Return_Tray_Not_Complete();
  ASSERT_EQ(hinted, Tray(0));
  // With the tutorial running the same tray is returned but no kind is reserved on it, so it can
  // still take any unclaimed kind.
  EXPECT_EQ(hinted->Name_Object_In_Tray, "");
  // The first accepted item ends the tutorial.
  ASSERT_NE(Drop(TurnName(0), 0), nullptr);
  EXPECT_FALSE(game->_gameSettingMgr->_isTutorialStart);
}

}  // namespace
}  // namespace PlayfieldTesting
