// Level generation, the item pool across level starts, finding items by kind, lost items put back.
#include <algorithm>
#include <set>

#include "PlayfieldTestFixture.h"
#include "scene/ItemCatalogue.h"

namespace PlayfieldTesting {
namespace {

// Checks how a level's turns and items are generated, how items are reused through the pool, how
// they are looked up by kind, and how they are kept inside the walls. Tests build a runtime from a
// seed and a stored level, start it, and compare the turn list in Play() with the item lists in
// Spawner(). ExpectConsistentLevel ties the two together. Building again with the same seed and
// level must give the same draw, which the comparison tests rely on, and anything kept from one
// build must be copied out before the next.
class PlayfieldLevel : public PlayfieldFixture {
 public:
  // Checks the level just made: distinct kinds, counts by the size rule, items matching the turns exactly.
  void ExpectConsistentLevel() {
    std::set<std::string> kinds;
    std::map<std::string, int> items;
    for (GameObject* o : LiveItems()) ++items[o->Name()];
    int total = 0;
    for (const TurnTray& turn : Play().m_Level_List_Items) {
      EXPECT_TRUE(kinds.insert(turn.nameItem).second) << turn.nameItem << " twice";
      const ItemKind* kind = FindItemKind(*rt, turn.nameItem);
      // Stops here for a name missing from the catalogue, because the next line reads the kind's
      // mesh.
      ASSERT_NE(kind, nullptr);
      // Kinds with a footprint diagonal above 0.4 come at most four to a turn, the others at most
      // six. Exactly 0.4 still allows six.
      int most = FootprintDiagonal(kind->mesh) > 0.4f ? 4 : 6;
      EXPECT_GE(turn.numberItem, 2);
      EXPECT_LE(turn.numberItem, most) << turn.nameItem;
      // A kind with no item on the field reads as 0 here, which fails because a turn has at least
      // two.
      EXPECT_EQ(items[turn.nameItem], turn.numberItem) << turn.nameItem;
      total += turn.numberItem;
    }
    // Catches items whose kind no turn names, which the loop above cannot see.
    EXPECT_EQ(int(LiveItems().size()), total);
  }
};

TEST_F(PlayfieldLevel, FirstLevelThrowsFourKindsOfItemsOntoThePlayfield) {
  Build();
  StartLevel();
  ASSERT_EQ(Play().m_Level_List_Items.size(), 4u);
  ExpectConsistentLevel();
  const std::size_t count = LiveItems().size();
  // Four kinds of two to six items each give 4 * 2 = 8 up to 4 * 6 = 24.
  EXPECT_GE(count, 8u);
  EXPECT_LE(count, 24u);
  const Vec3 L = Layout().bottom_Left, R = Layout().top_Right;
  for (GameObject* o : LiveItems()) {
    EXPECT_EQ(o->LocalScale(), (Vec3{2.34f, 2.34f, 2.34f}));
    EXPECT_TRUE(o->CompareTag("3D"));
    EXPECT_EQ(o->Layer(), LayerItems);
    // No frame has run since the start, so this is still the launch velocity, before gravity or
    // contacts change it.
    EXPECT_EQ(o->GetComponent<Rigidbody>()->Velocity(), (Vec3{0, 0, 1.2f}));
    Vec3 p = o->Position();
    EXPECT_TRUE(p.x >= L.x && p.x <= R.x && p.y >= 3 && p.y <= 6 && p.z >= L.z + 4 && p.z <= R.z - 0.5f);
  }
  // They fall and come to rest inside the walls.
  Seconds(3);
  for (GameObject* o : LiveItems()) {
    EXPECT_TRUE(Layout().Return_Is_In_Playfield(o->Position())) << o->Name();
    EXPECT_LT(o->Position().y, 1.5f) << o->Name();
  }
}

TEST_F(PlayfieldLevel, TurnCountsFollowTheLevelAndTheCap) {
  struct Case {
    int level, least, most;
  };
  // The exact cases fit 4 + 2 * level: 10 turns at level 3 and 16 at level 6. Level 30 would come
  // to 64 by that rule, but the cap holds it between 17 and 51.
  for (Case c : {Case{3, 10, 10}, Case{6, 16, 16}, Case{30, 17, 51}}) {
    for (uint64_t seed : {1u, 2u, 3u}) {
      Build({.seed = seed, .level = c.level});
      StartLevel();
      int turns = int(Play().m_Level_List_Items.size());
      EXPECT_GE(turns, c.least) << "level " << c.level << " seed " << seed;
      EXPECT_LE(turns, c.most) << "level " << c.level << " seed " << seed;
      ExpectConsistentLevel();
    }
  }
}

TEST_F(PlayfieldLevel, KindsThatJoinLaterLevelsLeaveTheLevelsBeforeThemAsTheyWere) {
  // Writes each turn as name, x and count, so one comparison covers the kinds, their numbers and
  // their order.
  auto turns = [this] {
    std::vector<std::string> names;
    for (const TurnTray& t : Play().m_Level_List_Items)
      names.push_back(t.nameItem + "x" + std::to_string(t.numberItem));
    return names;
  };
  // The name has to be in the catalogue, since the result is used without a null test.
  auto joinsLater = [this](const std::string& name) { return FindItemKind(*rt, name)->firstLevel > 1; };
  bool drawnLater = false;
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    // A level before the new kinds draws as it would from a catalogue without them.
    Build({.seed = seed, .level = 9});
    StartLevel();
    const auto with = turns();
    Build({.seed = seed, .level = 9});
    // Fills the catalogue now, so the later kinds can be taken out before the level is drawn.
    // remove_if keeps the rest in their order, which a seeded draw depends on.
    Spawner().Load_Resource();
    auto& all = Spawner()._array_Match_Object;
    all.erase(std::remove_if(all.begin(), all.end(), [&](auto& p) { return joinsLater(p->name); }),
              all.end());
    StartLevel();
    EXPECT_EQ(turns(), with) << "seed " << seed;
    for (const TurnTray& t : Play().m_Level_List_Items) EXPECT_FALSE(joinsLater(t.nameItem)) << t.nameItem;
    // From their level on they are drawn.
    Build({.seed = seed, .level = 10});
    StartLevel();
    // A single level may happen to draw none of the later kinds, so one hit over all six seeds is
    // enough.
    for (const TurnTray& t : Play().m_Level_List_Items) drawnLater = drawnLater || joinsLater(t.nameItem);
  }
  EXPECT_TRUE(drawnLater);
}

TEST_F(PlayfieldLevel, CatalogueRunningOutStopsTheLevelWithOneLine) {
  Build();
  auto& catalogue = Spawner()._array_Match_Object;
  Spawner().Load_Resource();
  ASSERT_GE(catalogue.size(), 3u);
  // Ten turns are asked of three kinds. No kind may serve twice, so generation has to end after
  // the third turn.
  catalogue.resize(3);
  // Start-up and loading have logged already; only lines added from here on belong to the call
  // under test.
  const std::size_t before = log.size();
  Spawner().Spawn_Object_Match(10);
  EXPECT_EQ(Play().m_Level_List_Items.size(), 3u);
  ExpectConsistentLevel();
  int lines = 0;
  for (std::size_t i = before; i < log.size(); ++i)
    if (log[i].find("no unused item kind") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

TEST_F(PlayfieldLevel, RetriesReuseEveryItemInsteadOfAbandoningIt) {
  Build();
  StartLevel();
  Seconds(1);
  // Half-played level: some items accepted, some held, the rest on the playfield.
  for (GameObject* o : LiveItems(Play().m_Level_List_Items.front().nameItem)) {
    DragTo(o, Tray(0) ? Tray(0)->Owner().Position() : Vec3{});
    // One item is enough. Written as a loop, the step is simply skipped when no such item is live.
    break;
  }
  const std::size_t kinds = ItemCatalogue(*rt).size();
  for (int retry = 0; retry < 40; ++retry) {
    StartLevel();
    Frames(10);
    // An item must be in one of three lists: on the field, matched or pooled. A child of the
    // content object found in none of them could never be reused.
    std::set<GameObject*> known;
    for (auto* list : {&Spawner().m_listNowMatch, &Spawner().m_listMatched, &Spawner().m_List_Object_Pooling})
      for (auto& ref : *list)
        if (ref) known.insert(ref.Get());
    GameObject* content = refs.content3D.Get();
    for (std::size_t i = 0; i < content->ChildCount(); ++i)
      EXPECT_TRUE(known.count(content->Child(i))) << "item left behind at retry " << retry;
    for (auto& ref : Spawner().m_List_Object_Pooling) EXPECT_FALSE(ref->ActiveSelf());
    // As many children as items ever created means that none was destroyed or moved elsewhere.
    ASSERT_EQ(content->ChildCount(), Spawner().Return_Number_Object_Created());
  }
  // Each kind needs at most six items at a time, so the pool bounds what is ever made.
  EXPECT_LE(Spawner().Return_Number_Object_Created(), 6 * kinds);
  // A kind the pool holds comes back from it before a new item of it is made.
  std::size_t made = Spawner().Return_Number_Object_Created();
  StartLevel();
  std::size_t fresh = Spawner().Return_Number_Object_Created() - made;
  int pooled = 0;
  // Right after a start, a sizeItemX above zero marks an item that has been used before. Reused
  // and new items must add up to the live ones: with 14 live and 3 new, 11 have to be reused.
  for (GameObject* o : LiveItems()) pooled += o->GetComponent<ItemMatch>()->sizeItemX > 0 ? 1 : 0;
  EXPECT_EQ(std::size_t(pooled) + fresh, LiveItems().size());
}

TEST_F(PlayfieldLevel, ItemsAreFoundByKind) {
  Build();
  StartLevel();
  const std::string kind = Play().m_Level_List_Items.front().nameItem;
  const int count = Play().m_Level_List_Items.front().numberItem;
  EXPECT_EQ(Spawner().Get_Object_With_Name(""), Spawner().m_listNowMatch.front().Get());
  EXPECT_EQ(Spawner().Get_Object_With_Name("  "), Spawner().m_listNowMatch.front().Get());
  GameObject* first = Spawner().Get_Object_With_Name(kind);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Name(), kind);
  EXPECT_EQ(Spawner().Get_Object_With_Name("NoSuchKind"), nullptr);
  // A request for 0 still returns one item, and a request beyond the supply returns what there is.
  EXPECT_EQ(Spawner().Get_Array_Object_With_Name(kind, 0).size(), 1u);
  EXPECT_EQ(Spawner().Get_Array_Object_With_Name(kind, 2).size(), 2u);
  EXPECT_EQ(int(Spawner().Get_Array_Object_With_Name(kind, 99).size()), count);
  EXPECT_TRUE(Spawner().Get_Array_Object_With_Name("NoSuchKind", 3).empty());
  Spawner().Remove_Match_Object(first);
  EXPECT_NE(Spawner().Get_Object_With_Name(kind), first);
  EXPECT_EQ(Spawner().m_listMatched.back().Get(), first);
}

// Items are made inside the walls, clear of their faces: one made half inside a wall is flung out of it
// across the field, sometimes straight into a tray.
TEST_F(PlayfieldLevel, RainedItemsStayOutOfTheTraysUntilPlaced) {
  for (uint64_t seed : {2, 5, 7, 11, 12}) {
    Build({.seed = seed, .level = 30, .tutorial = false});
    StartLevel();
    ASSERT_TRUE(WaitWaveOpen()) << seed;
    Seconds(3);
    for (std::size_t k = 0; k < Row().m_List_Tray_Content_Now.size(); ++k) {
      // Nothing has been touched, so a count above zero could only come from an item that fell or
      // bounced in. Slots without a tray are skipped.
      if (TrayItemCheck* tray = Tray(k)) {
        EXPECT_EQ(tray->Number_Now_Object, 0) << "seed " << seed << ": tray " << k << " filled itself";
      }
    }
  }
}

TEST_F(PlayfieldLevel, AnItemThatLeavesThePlayfieldIsPutBack) {
  Build();
  StartLevel();
  Seconds(2);
  std::vector<GameObject*> items = LiveItems();
  ASSERT_GE(items.size(), 3u);
  const Vec3 L = Layout().bottom_Left, R = Layout().top_Right;
  items[0]->SetPosition({0, -8, 0});          // through the floor
  items[1]->SetPosition({R.x + 3, 0.5f, 0});  // past the right wall
  items[2]->SetPosition({0, 0.5f, L.z - 4});  // off the near edge
  Seconds(3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Layout().Return_Is_In_Playfield(items[std::size_t(i)]->Position())) << i;
    EXPECT_GT(items[std::size_t(i)]->Position().y, -0.5f);
  }
  // The strays must come back as the same number of live items, neither dropped from the list nor
  // doubled.
  EXPECT_EQ(LiveItems().size(), items.size());
}

TEST_F(PlayfieldLevel, SameSeedAndSameTouchesGiveTheSameItemPositions) {
  auto run = [this] {
    Build({.seed = 99, .level = 2});
    StartLevel();
    Finger finger(*this);
    // The limit is in frames, not seconds: 500 frames are a little over eight seconds of play.
    finger.PlayLevel(500);
    std::vector<Vec3> out;
    for (GameObject* o : LiveItems()) out.push_back(o->Position());
    for (auto& ref : Spawner().m_listMatched)
      if (ref) out.push_back(ref->Position());
    return out;
  };
  std::vector<Vec3> a = run();
  std::vector<Vec3> b = run();
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size());
  // Compared for equality, not within a tolerance: the whole simulation has to repeat, not just
  // come close.
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

}  // namespace
}  // namespace PlayfieldTesting
