// Playing the game through the driver: splash, levels won and lost, rewarded videos, store, settings, bot.
// A test whose screens do not work fails at once, saying why.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "E2eSupport.h"

namespace TrivaneE2e {
namespace {

// The headless screen the tests play on.
constexpr double ScreenW = 1080, ScreenH = 1920;
// Waits are written as seconds of game time times this rate, so `10 * Fps` asks for 600 frames.
// The clock test depends on the rate too: it steps 2 * Fps frames and expects timeLeft to drop by
// two seconds.
constexpr int Fps = 60;

// The path need not be complete: "Hud_Play/m_Play" reaches "Hud_Play/m_hud_Start/m_Play". Nothing
// is checked here, so a caller that needs the press to work must look at `ok`; a pressed button's
// path comes back in `hit`, a refusal's reason in `error`.
json Press(GameProcess& game, const std::string& path) {
  return game.Send({{"cmd", "press"}, {"path", path}});
}

// The two checks come before the lookup because indexing a const json by a key it lacks is
// undefined, and value() throws on anything but an object. A state without a HUD therefore gives
// false.
bool PanelIs(const json& s, const char* panel) {
  return s.contains("hud") && s["hud"].is_object() && s["hud"].value("panel", "") == panel;
}

// Steps until the splash has handed over to the play screen's start panel.
bool ReachStartPanel(GameProcess& game, json& s) {
  // The condition is tested again on the returned state, so a splash still up after 600 frames
  // gives false, with `s` left for the caller's failure message.
  s = StepUntil(
      game, [](const json& st) { return ScreenActive(st, "Hud_Play") && PanelIs(st, "start"); }, 10 * Fps);
  return ScreenActive(s, "Hud_Play") && PanelIs(s, "start");
}

// The open trays of the wave, by name.
std::vector<json> OpenTrays(const json& s) {
  // The result holds copies, so it stays valid after `s` changes. The defaults decide for
  // incomplete entries: a tray without `active` or `open` is left out, one without `complete`
  // counts as unfinished.
  std::vector<json> out;
  for (auto& t : s.value("trays", json::array()))
    if (t.value("active", false) && t.value("open", false) && !t.value("complete", false)) out.push_back(t);
  return out;
}

// Both edges count as on screen, so x may be 0 or 1080. The array and size checks must come first,
// since the indexing after them needs two elements; a null point gives false.
bool OnScreen(const json& p) {
  return p.is_array() && p.size() == 2 && p[0] >= 0.0 && p[0] <= ScreenW && p[1] >= 0.0 && p[1] <= ScreenH;
}

// Tells PlaceOneItem whether an empty tray may still take this kind. With no turns listed it gives
// false, and then items go just to trays that already hold their kind.
bool InUnclaimedTurns(const json& s, const std::string& kind) {
  for (auto& t : s.value("turns", json::array()))
    if (t.value("name", "") == kind) return true;
  return false;
}

// One move of a plain player: the first loose item that an open tray takes, dragged from where it shows onto
// that tray; a tray that already claimed the item's kind comes first, else an empty tray while the kind is
// still unclaimed. Items in `skip` are passed over. Returns the id of the item dragged, or -1 for none.
long long PlaceOneItem(GameProcess& game, const json& s, const std::set<long long>& skip = {}) {
  // `target` will point into this vector, so it must stay unchanged while the items are searched.
  std::vector<json> trays = OpenTrays(s);
  for (auto& item : s.value("items", json::array())) {
    // The defaults are true, so an item that lacks `onTray` or `held` is treated as not loose and
    // passed over. A missing `screen` reads as null here, which OnScreen turns down.
    if (item.value("onTray", true) || item.value("held", true) || !OnScreen(item["screen"])) continue;
    const long long id = item.value("id", -1LL);
    if (skip.count(id)) continue;
    const std::string kind = item.value("name", "");
    const json* target = nullptr;
    // There is no break, so if two open trays share the kind the later one is taken. The search
    // for an empty tray below stops at the first.
    for (auto& t : trays)
      if (t.value("kind", "") == kind) target = &t;
    // An empty tray is considered just when no open tray has the kind, which keeps one kind from
    // being spread over a second tray while the first still has room.
    if (!target && InUnclaimedTurns(s, kind))
      for (auto& t : trays)
        if (t.value("kind", "").empty()) {
          target = &t;
          break;
        }
    if (!target) continue;
    json a =
        game.Send({{"cmd", "drag"}, {"from", item["screen"]}, {"to", (*target)["screen"]}, {"frames", 8}});
    // A refused drag gives the same -1 as having nothing to move, so PlayUntil answers both by
    // letting frames pass.
    if (!a.value("ok", false)) return -1;
    game.Send({{"cmd", "step"}, {"frames", 30}});  // let it drop and land before looking again
    // The id means that the drag was accepted, not that the item landed on the tray. PlayUntil
    // finds that out by comparing positions before and after.
    return id;
  }
  return -1;
}

// The fallback -2 differs from the -1 used elsewhere for a missing id, so an entry without an id
// does not match even a search for -1. An unknown id gives null, so test is_object() before
// calling value(), which throws on null.
json ItemById(const json& s, long long id) {
  for (auto& i : s.value("items", json::array()))
    if (i.value("id", -2LL) == id) return i;
  return nullptr;
}

// Plays (placing items) until `done(state)` or `maxFrames` game frames; returns the last state. An item that
// a drag did not move is passed over until the playfield has had time to change; `stuck` collects such items.
template <typename Pred>
json PlayUntil(GameProcess& game, Pred done, long long maxFrames, std::set<long long>* stuck = nullptr) {
  // The limit counts from the frame at entry, not from the start of the game. It is checked
  // between moves, so a drag and its 30 landing frames can carry the run somewhat past it. If
  // `done` holds at once, no move is made.
  json s = State(game);
  const long long start = s.value("frame", 0LL);
  std::set<long long> skip;
  long long skipSince = start;
  while (!done(s) && s.value("frame", 0LL) - start < maxFrames) {
    long long moved = s.value("isPlay", false) ? PlaceOneItem(game, s, skip) : -1;
    // With nothing to drag, ten frames pass before the next look. The break matters when the game
    // no longer answers: the frame number would stop rising and the limit would not end the loop.
    if (moved < 0 && !game.Send({{"cmd", "step"}, {"frames", 10}}).value("ok", false)) break;
    json next = State(game);
    if (moved >= 0) {
      // The positions are compared exactly, so the slightest shift counts as a move. An item that
      // has left the list or reached a tray is not marked either.
      json before = ItemById(s, moved), after = ItemById(next, moved);
      if (after.is_object() && !after.value("onTray", false) && before["world"] == after["world"]) {
        skip.insert(moved);
        if (stuck) stuck->insert(moved);
      }
    }
    // The 1200 frames run from the last clearing, not from when an item was added. An item passed
    // over 1100 frames after a clearing can be tried again about 100 frames later. `stuck` is not
    // cleared, so it keeps the ids for the report.
    if (next.value("frame", 0LL) - skipSince > 20 * Fps) {
      skip.clear();
      skipSince = next.value("frame", 0LL);
    }
    s = next;
  }
  return s;
}

// Items are looked up in the state given, usually the last one, so an id that has since left the
// list is printed as a bare number. An item that a later drag did place is still listed, because
// PlayUntil takes nothing out of `stuck`.
std::string Describe(const std::set<long long>& stuck, const json& s) {
  std::string out;
  for (long long id : stuck) {
    json i = ItemById(s, id);
    out += " " + (i.is_object() ? i.dump() : std::to_string(id));
  }
  return out.empty() ? "" : "\n  items that a drag from their screen point did not move:" + out;
}

// The rate prompt counts as a win because it can stand in front of the complete popup; WinLevel
// then dismisses it. The time-out and fail popups do not count, so after one of them PlayUntil
// runs on to its limit unless a win follows.
bool LevelEnded(const json& s) { return ScreenActive(s, "Popup_Complete") || ScreenActive(s, "Popup_Rate"); }

// Presses play on the start panel and waits for the wave's trays to stand open.
bool StartLevel(GameProcess& game, json& s) {
  // This is EXPECT, not ASSERT, because ASSERT can be used just in functions that return void.
  // After a refused press the wait still runs and the return value tells the caller.
  json a = Press(game, "Hud_Play/m_Play");
  EXPECT_EQ(a.value("ok", false), true) << a.dump();
  s = StepUntil(
      game, [](const json& st) { return st.value("isPlay", false) && !OpenTrays(st).empty(); }, 10 * Fps);
  return s.value("isPlay", false) && !OpenTrays(s).empty();
}

// Wins the level in play and stands on the level-complete popup (answering a rate prompt with "later").
bool WinLevel(GameProcess& game, json& s) {
  std::set<long long> stuck;
  // 120 * Fps allows 7200 frames of play. Running out of them is recorded as a failure but does
  // not leave the function; the false at the end is what stops the calling test.
  s = PlayUntil(game, LevelEnded, 120 * Fps, &stuck);
  if (!LevelEnded(s)) ADD_FAILURE() << "the level was not won by dragging" << Describe(stuck, s);
  if (ScreenActive(s, "Popup_Rate")) {
    EXPECT_EQ(Press(game, "Popup_Rate/m_Btn_Later").value("ok", false), true);
    s = StepUntil(
        game, [](const json& st) { return ScreenActive(st, "Popup_Complete"); }, 5 * Fps);
  }
  // Buttons may come in with the popup's opening animation.
  Step(game, Fps);
  // The state is read anew because `s` dates from before the extra second, and the caller takes
  // `earned` and `coins` from it.
  s = State(game);
  return ScreenActive(s, "Popup_Complete");
}

// A missing entry gives null, so comparing the result with a whole expected object fails cleanly
// instead of throwing.
json StoreEntry(const json& s, const std::string& name) {
  for (auto& e : s.value("store", json::array()))
    if (e.value("name", "") == name) return e;
  return nullptr;
}

// Both bounds are inclusive and are compared with the state's `time` once the play screen is up.
struct SplashCase {
  const char* label;
  const char* ads;
  double earliest, latest;  // seconds of game time within which the start panel must appear
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplashCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const SplashCase& c, std::ostream* os) { *os << c.label; }

class Splash : public ::testing::TestWithParam<SplashCase> {};

TEST_P(Splash, ThenTheStartPanel) {
  // The folder is declared before the process so that it is destroyed after it: the data directory
  // still exists while GameProcess shuts down. The other tests keep the same order.
  TempDir data;
  GameProcess game;
  // A fatal failure inside a called function leaves just that function. This wrapper makes it end
  // the test as well, so nothing below talks to a game that did not start.
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, {"--ads", GetParam().ads})));
  E2E_REQUIRE_SCREENS(game);
  Step(game, 1);
  json s = State(game);
  EXPECT_TRUE(ScreenActive(s, "Popup_Splash")) << s["screens"].dump();
  EXPECT_FALSE(ScreenActive(s, "Hud_Play")) << s["screens"].dump();

  s = StepUntil(
      game, [](const json& st) { return ScreenActive(st, "Hud_Play"); }, 10 * Fps, 1);
  ASSERT_TRUE(ScreenActive(s, "Hud_Play")) << s.dump();
  // The two defaults make a state without `time` fail in either case: 0.0 is below the 3.9 of
  // AdsNone, and 99.0 is above the 1.5 of AdsReady.
  EXPECT_GE(s.value("time", 0.0), GetParam().earliest) << s.dump();
  EXPECT_LE(s.value("time", 99.0), GetParam().latest) << s.dump();
  EXPECT_FALSE(ScreenActive(s, "Popup_Splash")) << s["screens"].dump();
  EXPECT_TRUE(PanelIs(s, "start")) << s.dump();
  EXPECT_FALSE(s.value("isPlay", true));

  EXPECT_EQ(game.Quit(), 0);
}

// A ready video ends the splash early; without one it lasts its full 4 seconds.
INSTANTIATE_TEST_SUITE_P(Table, Splash,
                         ::testing::Values(SplashCase{"AdsReady", "ready", 0.0, 1.5},
                                           SplashCase{"AdsNone", "none", 3.9, 4.2}),
                         [](const ::testing::TestParamInfo<SplashCase>& i) {
                           // The label becomes the end of the test's name, as in
                           // Table/Splash.ThenTheStartPanel/AdsReady, so labels must be unique and
                           // made of letters, digits or underscores.
                           return std::string(i.param.label);
                         });

TEST(Find, GivesAnInterfaceElementTheScreenPointWhereItShows) {
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, {"--set", "Key_Setting_Tutorial=0"})));
  E2E_REQUIRE_SCREENS(game);
  json s;
  ASSERT_TRUE(ReachStartPanel(game, s)) << s.dump();
  json found = game.Send({{"cmd", "find"}, {"name", "m_Play"}});
  // The search is by bare name and could match several elements. Exactly one is required before
  // element 0 is taken; an answer without `objects` reads as null, has size 0 and stops here too.
  ASSERT_EQ(found["objects"].size(), 1u) << found.dump();
  const json button = found["objects"][0];
  EXPECT_NE(button.value("path", "").find("Hud_Play/"), std::string::npos) << button.dump();
  EXPECT_TRUE(button.value("active", false)) << button.dump();
  ASSERT_TRUE(OnScreen(button["screen"])) << button.dump();
  // A plain tap on that point is a press of the button.
  game.Send({{"cmd", "tap"}, {"x", button["screen"][0]}, {"y", button["screen"][1]}});
  // No Step comes between the tap and this look, so the tap alone must have started the level.
  EXPECT_TRUE(State(game).value("isPlay", false))
      << "tapping the found point of m_Play did not start the level";
  EXPECT_EQ(game.Quit(), 0);
}

TEST(Press, NamesWhatTookTheTapAndRefusesAButtonUnderAnotherScreen) {
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, {"--set", "Key_Setting_Tutorial=0"})));
  E2E_REQUIRE_SCREENS(game);
  json s;
  ASSERT_TRUE(ReachStartPanel(game, s)) << s.dump();
  // The size check must come first: for a path shorter than the tail the unsigned subtraction
  // would wrap round to a huge position, and compare would throw.
  auto endsWith = [](const std::string& path, const std::string& tail) {
    return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
  };
  json a = Press(game, "Hud_Play/m_Play");
  ASSERT_EQ(a.value("ok", false), true) << a.dump();
  EXPECT_TRUE(endsWith(a.value("hit", ""), "Hud_Play/m_hud_Start/m_Play")) << a.dump();
  Step(game, Fps);

  // The store slides in over the play screen: a press of a button under it names what covers it.
  a = Press(game, "Hud_Play/m_Btn_Shop");
  ASSERT_EQ(a.value("ok", false), true) << a.dump();
  // The panel is left out of the expected tail because the store button may sit on either one. The
  // leading slash makes the last name match as a whole.
  EXPECT_TRUE(endsWith(a.value("hit", ""), "/m_Btn_Shop")) << a.dump();
  json before = State(game);
  a = Press(game, "Hud_Play/m_Btn_Pause");
  EXPECT_EQ(a.value("ok", true), false) << a.dump();
  EXPECT_NE(a.value("error", "").find("Hud_Store/"), std::string::npos) << a.dump();
  // The whole state is compared, `frame` and `time` included, so a single frame run by the refused
  // press would show up as a difference.
  EXPECT_EQ(State(game), before) << "a refused press taps nothing and runs no frame";
  EXPECT_EQ(game.Quit(), 0);
}

TEST(Level, PlayStartsLevelOneWithFourOpenTraysAndARunningClock) {
  TempDir data;
  GameProcess game;
  // The tutorial is switched off because with it on the clock waits for the first placed item, and
  // the checks for a running clock below would fail.
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, {"--set", "Key_Setting_Tutorial=0"})));
  E2E_REQUIRE_SCREENS(game);
  json s;
  ASSERT_TRUE(ReachStartPanel(game, s)) << s.dump();

  ASSERT_EQ(Press(game, "Hud_Play/m_Play").value("ok", false), true);
  // Nothing is stepped between the press and this state, so the clock text must still show the
  // full minute.
  s = State(game);
  EXPECT_TRUE(s.value("isPlay", false)) << s.dump();
  EXPECT_TRUE(s.value("isCountTime", false)) << s.dump();
  EXPECT_TRUE(PanelIs(s, "main")) << s.dump();
  EXPECT_EQ(s["hud"].value("levelText", ""), "Level 1");
  EXPECT_EQ(s["hud"].value("timeText", ""), "01:00");
  // The saved level counts from 0 and the HUD text from 1, so 0 here belongs to "Level 1" above.
  EXPECT_EQ(s.value("level", -1), 0) << "the saved level is the one being played";
  EXPECT_EQ(s["turns"].size(), 4u) << "level 1 has four turns: " << s["turns"].dump();

  s = StepUntil(
      game, [](const json& st) { return OpenTrays(st).size() == 4; }, 10 * Fps);
  auto trays = OpenTrays(s);
  ASSERT_EQ(trays.size(), 4u) << s["trays"].dump();
  // Collecting names in a set drops duplicates. Since four trays were required just above,
  // matching the four expected names also proves them distinct.
  std::set<std::string> names;
  for (auto& t : trays) {
    names.insert(t.value("name", ""));
    // The default "?" makes a tray without a `kind` field fail; with "" as default it would pass
    // for an empty tray.
    EXPECT_EQ(t.value("kind", "?"), "") << "a wave starts with empty trays: " << t.dump();
    EXPECT_EQ(t.value("have", -1), 0);
  }
  EXPECT_EQ(names, (std::set<std::string>{"Tray_Item_0", "Tray_Item_1", "Tray_Item_2", "Tray_Item_3"}));
  EXPECT_FALSE(s["items"].empty()) << "the level's items are on the playfield";
  auto problems = SnapshotProblems(s, true);
  EXPECT_TRUE(problems.empty()) << JoinLines(problems);

  // A popup that has not opened cannot be pressed, and trying changes nothing.
  {
    json before = State(game);
    json a = Press(game, "Popup_Complete/m_Button_Continue");
    EXPECT_EQ(a.value("ok", true), false) << a.dump();
    EXPECT_EQ(State(game), before);
  }

  // The clock runs at game speed: two seconds later it shows two seconds less.
  double left = s.value("timeLeft", 0.0);
  // `left` comes from the state read before the popup block, so this check also relies on the
  // refused press having run no frame.
  Step(game, 2 * Fps);
  json later = State(game);
  // 0.05 seconds is three frames at 60 per second, enough for rounding in the stepping but not for
  // a clock at the wrong speed.
  EXPECT_NEAR(later.value("timeLeft", 0.0), left - 2.0, 0.05) << later.dump();
  // The bar shows the share of the 60-second level that is left: with 57 seconds to go, `fill`
  // should be 0.95.
  EXPECT_NEAR(later["hud"].value("fill", 0.0), later.value("timeLeft", 0.0) / 60.0, 0.01);
  EXPECT_EQ(game.Quit(), 0);
}

// The heap stays in clear sight below the top bar, whose lowest part, the balance's coin pop, reaches 373
// units of the 1080-wide canvas down from the top: no resting item's centre under it, and hardly any close to
// it, at small and big levels.
TEST(Playfield, TheHeapLiesBelowTheTopBar) {
  for (const char* level : {"0", "10", "30", "60"}) {
    SCOPED_TRACE(std::string("level index ") + level);
    TempDir data;
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartDriven(
        game, HeadlessArgs(data, {"--seed", "11", "--screen", "540x960", "--set", "Key_Setting_Tutorial=0",
                                  "--set", std::string("Key_Data_Game_Level=") + level})));
    E2E_REQUIRE_SCREENS(game);
    json s;
    ASSERT_TRUE(ReachStartPanel(game, s)) << s.dump();
    ASSERT_TRUE(StartLevel(game, s)) << s.dump();
    Step(game, 5 * Fps);
    const double edge = 960.0 - 373.0 * 540.0 / 1080.0;
    int under = 0, close = 0;
    for (auto& item : State(game).value("items", json::array())) {
      if (item.value("onTray", false)) continue;
      const double y = item["screen"][1].get<double>();
      under += y >= edge;
      close += y < edge && y >= edge - 30.0;
    }
    EXPECT_EQ(under, 0);
    EXPECT_LE(close, 2);
    EXPECT_EQ(game.Quit(), 0);
  }
}

// A level can only be won if a finger can reach every item, wherever it came to rest.
TEST(Playfield, EveryRestingItemShowsOnScreenAndCanBePicked) {
  for (const char* seed : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    TempDir data;
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(
        StartDriven(game, HeadlessArgs(data, {"--seed", seed, "--set", "Key_Setting_Tutorial=0"})));
    E2E_REQUIRE_SCREENS(game);
    json s;
    ASSERT_TRUE(ReachStartPanel(game, s)) << s.dump();
    ASSERT_TRUE(StartLevel(game, s)) << s.dump();
    Step(game, 3 * Fps);  // let the items settle
    std::vector<long long> ids;
    const json settled = State(game);
    for (auto& i : settled.value("items", json::array())) ids.push_back(i.value("id", -1LL));
    ASSERT_FALSE(ids.empty());
    std::string unreachable;
    for (long long id : ids) {
      json item = ItemById(State(game), id);
      if (!item.is_object() || item.value("onTray", false)) continue;
      const json at = item["screen"];
      if (!OnScreen(at)) {
        unreachable += "\n  off screen: " + item.dump();
        continue;
      }
      // A booster offer may pop up over an item for a few seconds: only an item that stays out of reach
      // makes the level impossible.
      bool held = false;
      for (int attempt = 0; attempt < 3 && !held; ++attempt) {
        if (attempt > 0) {
          Step(game, 8 * Fps);
          item = ItemById(State(game), id);
          if (!item.is_object() || item.value("onTray", false)) break;
        }
        const json point = item["screen"];
        game.Send({{"cmd", "touch"}, {"phase", "began"}, {"x", point[0]}, {"y", point[1]}});
        const json touched = State(game);
        held = ItemById(touched, id).value("held", false);
        bool other = false;
        for (auto& i : touched.value("items", json::array())) other |= i.value("held", false);
        if (other && !held) {
          // Another item lies over it: a player lifts that one off and sets it down further up the field.
          const double up = std::min(point[1].get<double>() + 300.0, 1400.0);
          game.Send({{"cmd", "touch"}, {"phase", "moved"}, {"x", point[0]}, {"y", up}});
          game.Send({{"cmd", "touch"}, {"phase", "ended"}, {"x", point[0]}, {"y", up}});
          Step(game, 60);
          continue;
        }
        // Canceled, not ended: a touch that lands on a button must not press it and open a screen over the
        // field.
        game.Send({{"cmd", "touch"}, {"phase", "canceled"}, {"x", point[0]}, {"y", point[1]}});
        Step(game, 40);
      }
      if (!held && item.is_object() && !item.value("onTray", false))
        unreachable += "\n  a touch on its screen point does not pick it: " + item.dump();
    }
    EXPECT_TRUE(unreachable.empty()) << unreachable;
    EXPECT_EQ(game.Quit(), 0);
  }
}

TEST(Level, WinningPaysTheEarnedCoinsAndStartsTheNextLevel) {
  TempDir data;
  {
    // This block ends the first game before the second starts on the same folder, so the checks at
    // the end see what was saved rather than what was in memory.
    GameProcess game;
    // The tutorial is not switched off here, unlike in most level tests, because its waiting clock
    // is part of what is checked.
    ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, {"--ads", "none", "--seed", "9"})));
    E2E_REQUIRE_SCREENS(game);
    json s;
    ASSERT_TRUE(ReachStartPanel(game, s)) << s.dump();
    ASSERT_TRUE(StartLevel(game, s)) << s.dump();

    // In the tutorial level the clock waits for the first item to be placed.
    Step(game, 2 * Fps);
    s = State(game);
    // The default is true, so a state that lacks the field fails instead of passing as a stopped
    // clock.
    EXPECT_FALSE(s.value("isCountTime", true)) << s.dump();
    EXPECT_EQ(s["hud"].value("timeText", ""), "01:00");
    s = PlayUntil(
        game,
        [](const json& st) {
          for (auto& i : st.value("items", json::array()))
            if (i.value("onTray", false)) return true;
          return false;
        },
        60 * Fps);
    EXPECT_TRUE(s.value("isCountTime", false)) << "the first placed item starts the clock: " << s.dump();
    EXPECT_FALSE(s["settings"].value("tutorial", true)) << "and ends the tutorial";

    ASSERT_TRUE(WinLevel(game, s)) << s.dump();
    // `earned` must be taken before the popup is left, because the next level resets it to 0. The
    // payout check then expects 0 + 8 = 8 coins.
    const int earned = s.value("earned", -1);
    const int coins = s.value("coins", -1);
    EXPECT_EQ(earned, 8) << "four trays of two coins each";
    EXPECT_EQ(coins, 0) << "coins are paid only when the popup is left";
    EXPECT_EQ(s.value("level", -1), 1) << "a win advances the saved level";
    EXPECT_FALSE(s.value("isCountTime", true));

    ASSERT_EQ(Press(game, "Popup_Complete/m_Button_Continue").value("ok", false), true);
    s = StepUntil(
        game, [](const json& st) { return !ScreenActive(st, "Popup_Complete") && st.value("isPlay", false); },
        5 * Fps);
    EXPECT_EQ(s.value("coins", -1), coins + earned) << s.dump();
    EXPECT_FALSE(ScreenActive(s, "Popup_Complete"));
    EXPECT_TRUE(s.value("isPlay", false));
    EXPECT_TRUE(s.value("isCountTime", false)) << "the next level starts with the clock running";
    EXPECT_EQ(s.value("earned", -1), 0);
    EXPECT_EQ(s["hud"].value("levelText", ""), "Level 2");
    EXPECT_EQ(s["turns"].size(), 6u) << "level 2 has six turns (before any tray claims one)";
    EXPECT_EQ(game.Quit(), 0);
  }
  GameProcess again;
  // No --set options are passed, so coins, level and tutorial setting must come from the folder
  // the first game wrote.
  ASSERT_NO_FATAL_FAILURE(StartDriven(again, HeadlessArgs(data)));
  json s = State(again);
  EXPECT_EQ(s.value("coins", -1), 8) << s.dump();
  EXPECT_EQ(s.value("level", -1), 1) << s.dump();
  EXPECT_FALSE(s["settings"].value("tutorial", true));
  EXPECT_EQ(again.Quit(), 0);
}

TEST(Level, RewardedVideoTriplesTheWinPayout) {
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(
      game, HeadlessArgs(data, {"--ads", "ready", "--seed", "9", "--set", "Key_Setting_Tutorial=0"})));
  E2E_REQUIRE_SCREENS(game);
  json s;
  ASSERT_TRUE(ReachStartPanel(game, s)) << s.dump();
  ASSERT_TRUE(StartLevel(game, s)) << s.dump();
  ASSERT_TRUE(WinLevel(game, s)) << s.dump();
  ASSERT_TRUE(s.contains("ads")) << s.dump();
  EXPECT_TRUE(s["ads"].value("ready", false)) << "--ads ready has a video loaded by now";
  const int earned = s.value("earned", -1), coins = s.value("coins", -1);
  // If nothing had been earned, three times the amount would equal the plain amount and the last
  // check would prove nothing.
  ASSERT_GT(earned, 0);

  ASSERT_EQ(Press(game, "Popup_Complete/m_Button_Reward").value("ok", false), true);
  Step(game, 3 * Fps);  // the video plays for a second of game time and closes
  s = State(game);
  EXPECT_TRUE(ScreenActive(s, "Popup_Complete")) << "the popup stays open after the video";
  EXPECT_EQ(s.value("coins", -1), coins) << "the tripled amount is paid by the continue button";

  ASSERT_EQ(Press(game, "Popup_Complete/m_Button_Continue").value("ok", false), true);
  s = StepUntil(
      game, [](const json& st) { return !ScreenActive(st, "Popup_Complete"); }, 5 * Fps);
  // The video must multiply just the level's earnings, not the balance: with no coins before and 8
  // earned, the total is 24.
  EXPECT_EQ(s.value("coins", -1), coins + 3 * earned) << s.dump();
  EXPECT_EQ(game.Quit(), 0);
}

TEST(Level, TimeOutOffersMoreTimeOnceThenTheLevelFailsAndRestarts) {
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(
      StartDriven(game, HeadlessArgs(data, {"--ads", "ready", "--set", "Key_Setting_Tutorial=0", "--set",
                                            "Key_Data_Coin_Now=10"})));
  E2E_REQUIRE_SCREENS(game);
  json s;
  ASSERT_TRUE(ReachStartPanel(game, s)) << s.dump();
  ASSERT_TRUE(StartLevel(game, s)) << s.dump();
  // Complete one tray, so that failing has something to pay.
  s = PlayUntil(
      game, [](const json& st) { return st.value("earned", 0) > 0; }, 50 * Fps);
  // No item is dragged after this point, so the amount stays valid for the payout check at the end
  // of the test.
  const int earned = s.value("earned", 0);
  EXPECT_GT(earned, 0) << s.dump();

  // 65 seconds of frames exceed the one-minute clock, so the time-out must come within them
  // however early the first tray was finished.
  s = StepUntil(
      game, [](const json& st) { return ScreenActive(st, "Popup_TimeOut"); }, 65 * Fps, 30);
  ASSERT_TRUE(ScreenActive(s, "Popup_TimeOut")) << s.dump();
  EXPECT_FALSE(ScreenActive(s, "Popup_End"));
  // The clock has to stop at exactly zero; a remainder of the last frame's step below zero would
  // fail.
  EXPECT_DOUBLE_EQ(s.value("timeLeft", -1.0), 0.0);
  EXPECT_FALSE(s.value("isCountTime", true));
  EXPECT_EQ(s["hud"].value("timeText", ""), "00:00");

  Step(game, 30);
  ASSERT_EQ(Press(game, "Popup_TimeOut/m_Btn_Reward").value("ok", false), true);
  s = StepUntil(
      game,
      [](const json& st) { return !ScreenActive(st, "Popup_TimeOut") && st.value("isCountTime", false); },
      5 * Fps);
  ASSERT_TRUE(s.value("isCountTime", false)) << "the video gives more time: " << s.dump();
  EXPECT_FALSE(ScreenActive(s, "Popup_TimeOut"));
  // The wait above runs for at most five seconds of game time, so a clock set to 30 when the popup
  // closes still reads more than 25 here.
  EXPECT_GT(s.value("timeLeft", 0.0), 25.0) << s.dump();
  EXPECT_LE(s.value("timeLeft", 99.0), 30.0) << s.dump();
  EXPECT_TRUE(s.value("isPlay", false)) << "still the same level";

  // Waiting for either popup ends the steps as soon as one shows. A second time-out offer is thus
  // caught by the checks below instead of using up the 35 seconds.
  s = StepUntil(
      game, [](const json& st) { return ScreenActive(st, "Popup_End") || ScreenActive(st, "Popup_TimeOut"); },
      35 * Fps, 30);
  ASSERT_TRUE(ScreenActive(s, "Popup_End"))
      << "the second time-out of the wave fails the level: " << s.dump();
  EXPECT_FALSE(ScreenActive(s, "Popup_TimeOut"));
  EXPECT_EQ(s.value("coins", -1), 10) << "nothing is paid before the button";

  Step(game, 30);
  ASSERT_EQ(Press(game, "Popup_End/m_Btn_TryAgain").value("ok", false), true);
  s = StepUntil(
      game, [](const json& st) { return !ScreenActive(st, "Popup_End") && st.value("isPlay", false); },
      5 * Fps);
  // The 10 coins set at the start keep the two parts apart: the old balance must survive and the
  // failed level's earnings are added to it.
  EXPECT_EQ(s.value("coins", -1), 10 + earned) << s.dump();
  EXPECT_EQ(s.value("level", -1), 0) << "the same level again";
  EXPECT_EQ(s["hud"].value("levelText", ""), "Level 1");
  EXPECT_TRUE(s.value("isCountTime", false));
  // Over 59 seconds can come neither from the used-up clock nor from the 30 seconds that the video
  // gave.
  EXPECT_GT(s.value("timeLeft", 0.0), 59.0) << "a fresh clock";
  EXPECT_EQ(game.Quit(), 0);
}

// Wins the level in play, letting each row's clock run down to `idleTo` seconds before playing it, and leaves
// its popup for the next level.
bool WinLevelSlowly(GameProcess& game, json& s, double idleTo) {
  for (int row = 0; row < 8 && !LevelEnded(s); ++row) {
    s = StepUntil(
        game, [&](const json& st) { return st.value("timeLeft", 0.0) <= idleTo || LevelEnded(st); },
        65 * Fps);
    s = PlayUntil(
        game,
        [](const json& st) {
          return LevelEnded(st) || (st.value("isCountTime", false) && st.value("timeLeft", 0.0) > 59.5);
        },
        120 * Fps);
  }
  return WinLevel(game, s);
}

bool ContinueToNextLevel(GameProcess& game, json& s) {
  if (Press(game, "Popup_Complete/m_Button_Continue").value("ok", false) != true) return false;
  s = StepUntil(
      game,
      [](const json& st) {
        return st.value("isPlay", false) && !OpenTrays(st).empty() && !ScreenActive(st, "Popup_Complete");
      },
      10 * Fps);
  return s.value("isPlay", false) && !ScreenActive(s, "Popup_Complete");
}

// Three levels won with three, two and one stars (quickly, slowly, after the clock ran out) show exactly so
// on the start panel of the next run.
TEST(Stars, TheBestOfEachLevelShowOnTheStartPanelAfterARestart) {
  TempDir data;
  {
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartDriven(
        game, HeadlessArgs(data, {"--ads", "ready", "--seed", "9", "--set", "Key_Setting_Tutorial=0"})));
    E2E_REQUIRE_SCREENS(game);
    json s;
    ASSERT_TRUE(ReachStartPanel(game, s)) << s.dump();
    ASSERT_TRUE(StartLevel(game, s)) << s.dump();
    ASSERT_TRUE(WinLevel(game, s)) << s.dump();
    EXPECT_EQ(s["stars"], json::array({3})) << s.dump();
    ASSERT_TRUE(ContinueToNextLevel(game, s)) << s.dump();

    // Two rows, each half run down before it is played: more than half of the level's time is gone.
    ASSERT_TRUE(WinLevelSlowly(game, s, 30)) << s.dump();
    EXPECT_EQ(s["stars"], json::array({3, 2})) << s.dump();
    ASSERT_TRUE(ContinueToNextLevel(game, s)) << s.dump();

    s = StepUntil(
        game, [](const json& st) { return ScreenActive(st, "Popup_TimeOut"); }, 65 * Fps, 30);
    ASSERT_TRUE(ScreenActive(s, "Popup_TimeOut")) << s.dump();
    Step(game, 30);
    ASSERT_EQ(Press(game, "Popup_TimeOut/m_Btn_Reward").value("ok", false), true);
    s = StepUntil(
        game, [](const json& st) { return st.value("isCountTime", false); }, 5 * Fps);
    ASSERT_TRUE(WinLevel(game, s)) << s.dump();
    EXPECT_EQ(s["stars"], json::array({3, 2, 1})) << "a clock that ran out earns one star: " << s.dump();
    EXPECT_EQ(game.Quit(), 0);
  }
  GameProcess again;
  ASSERT_NO_FATAL_FAILURE(StartDriven(again, HeadlessArgs(data)));
  json s;
  ASSERT_TRUE(ReachStartPanel(again, s)) << s.dump();
  EXPECT_EQ(s["stars"], json::array({3, 2, 1})) << s.dump();
  // The row shows levels 1 to 5: three won with their stars, the fourth to play, and one still to come.
  for (int star = 1; star <= 3; ++star) {
    const json found = again.Send({{"cmd", "find"}, {"name", "Star_" + std::to_string(star)}});
    for (int cell = 1; cell <= 5; ++cell) {
      const std::string path =
          "Hud_Play/m_Level_Trail/Cell_" + std::to_string(cell) + "/Star_" + std::to_string(star);
      bool active = false;
      for (auto& o : found.value("objects", json::array()))
        if (o.value("path", "").find("Cell_" + std::to_string(cell) + "/") != std::string::npos)
          active = o.value("active", false);
      EXPECT_EQ(active, cell <= 3) << path;
    }
  }
  EXPECT_EQ(again.Quit(), 0);
}

TEST(Store, BuyingABackgroundSpendsFiveHundredAndSticks) {
  TempDir data;
  {
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartDriven(
        game, HeadlessArgs(data, {"--set", "Key_Data_Coin_Now=1000", "--set", "Key_Setting_Tutorial=0"})));
    E2E_REQUIRE_SCREENS(game);
    json s;
    ASSERT_TRUE(ReachStartPanel(game, s)) << s.dump();
    // The store button may sit on either panel of the play screen.
    if (!Press(game, "Hud_Play/m_Btn_Shop").value("ok", false)) {
      // Reached when the start panel offers no store button that can be pressed. The level is then
      // started, and the second press must succeed.
      ASSERT_TRUE(StartLevel(game, s)) << s.dump();
      ASSERT_EQ(Press(game, "Hud_Play/m_Btn_Shop").value("ok", false), true);
    }
    s = StepUntil(
        game, [](const json& st) { return ScreenActive(st, "Hud_Store"); }, 2 * Fps);
    ASSERT_TRUE(ScreenActive(s, "Hud_Store")) << s.dump();
    Step(game, 30);
    json bg2 = StoreEntry(State(game), "bg2");
    ASSERT_TRUE(bg2.is_object()) << "the store lists bg2";
    EXPECT_FALSE(bg2.value("unlocked", true));

    // The first press buys the background, the second applies it, a third only bounces the entry.
    ASSERT_EQ(Press(game, "Hud_Store/bg2").value("ok", false), true);
    Step(game, 10);
    s = State(game);
    EXPECT_EQ(s.value("coins", -1), 500) << s.dump();
    EXPECT_EQ(s.value("background", ""), "bg1");
    // The entry is compared as a whole object, so a wrong flag, a missing field or an extra one
    // fails. Bought but not applied means unlocked true and current false.
    EXPECT_EQ(StoreEntry(s, "bg2"), json({{"name", "bg2"}, {"unlocked", true}, {"current", false}}));

    ASSERT_EQ(Press(game, "Hud_Store/bg2").value("ok", false), true);
    Step(game, 10);
    s = State(game);
    EXPECT_EQ(s.value("coins", -1), 500) << "applying an owned background is free";
    EXPECT_EQ(s.value("background", ""), "bg2");
    EXPECT_EQ(StoreEntry(s, "bg2"), json({{"name", "bg2"}, {"unlocked", true}, {"current", true}}));
    // The earlier background loses `current` but stays unlocked, so exactly one of the two is in
    // use and going back would cost nothing.
    EXPECT_EQ(StoreEntry(s, "bg1"), json({{"name", "bg1"}, {"unlocked", true}, {"current", false}}));

    ASSERT_EQ(Press(game, "Hud_Store/bg2").value("ok", false), true);
    Step(game, 30);
    json again = State(game);
    EXPECT_EQ(again.value("coins", -1), 500);
    // `s` is still the state after the second press, so the whole list must be unchanged by the
    // third.
    EXPECT_EQ(again["store"], s["store"]);
    EXPECT_EQ(game.Quit(), 0);
  }
  GameProcess again;
  ASSERT_NO_FATAL_FAILURE(StartDriven(again, HeadlessArgs(data)));
  json s = State(again);
  EXPECT_EQ(s.value("coins", -1), 500);
  EXPECT_EQ(s.value("background", ""), "bg2");
  EXPECT_EQ(StoreEntry(s, "bg2"), json({{"name", "bg2"}, {"unlocked", true}, {"current", true}}));
  EXPECT_EQ(again.Quit(), 0);
}

TEST(Settings, PausePopupTogglesStayAfterARestart) {
  TempDir data;
  {
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, {"--set", "Key_Setting_Tutorial=0"})));
    E2E_REQUIRE_SCREENS(game);
    json s;
    ASSERT_TRUE(ReachStartPanel(game, s)) << s.dump();
    ASSERT_TRUE(StartLevel(game, s)) << s.dump();
    ASSERT_EQ(Press(game, "Hud_Play/m_Btn_Pause").value("ok", false), true);
    s = StepUntil(
        game, [](const json& st) { return ScreenActive(st, "Popup_Pause"); }, 2 * Fps);
    ASSERT_TRUE(ScreenActive(s, "Popup_Pause")) << s.dump();
    EXPECT_FALSE(s.value("isCountTime", true)) << "pausing stops the clock";
    Step(game, 30);

    ASSERT_EQ(Press(game, "Popup_Pause/m_Btn_Music").value("ok", false), true);
    ASSERT_EQ(Press(game, "Popup_Pause/m_Btn_Vibration").value("ok", false), true);
    // No frames are stepped after the presses, so both switches must already show in the next
    // state.
    s = State(game);
    EXPECT_FALSE(s["settings"].value("music", true));
    EXPECT_FALSE(s["settings"].value("vibration", true));
    // Twice returns music to where it was.
    ASSERT_EQ(Press(game, "Popup_Pause/m_Btn_Music").value("ok", false), true);
    ASSERT_EQ(Press(game, "Popup_Pause/m_Btn_Music").value("ok", false), true);
    // Music has now been pressed three times, off, on and off again, so it ends off. Vibration was
    // pressed once and is off as well; the restarted game must report both that way.
    EXPECT_FALSE(State(game)["settings"].value("music", true));

    ASSERT_EQ(Press(game, "Popup_Pause/m_Btn_Play").value("ok", false), true);
    s = StepUntil(
        game, [](const json& st) { return !ScreenActive(st, "Popup_Pause"); }, 2 * Fps);
    EXPECT_FALSE(ScreenActive(s, "Popup_Pause"));
    EXPECT_TRUE(s.value("isCountTime", false)) << "playing on restarts the clock";
    EXPECT_EQ(game.Quit(), 0);
  }
  GameProcess again;
  ASSERT_NO_FATAL_FAILURE(StartDriven(again, HeadlessArgs(data)));
  json s = State(again);
  EXPECT_FALSE(s["settings"].value("music", true)) << s.dump();
  EXPECT_FALSE(s["settings"].value("vibration", true)) << s.dump();
  EXPECT_EQ(again.Quit(), 0);
}

TEST(Record, ReplayingARecordedRunWithTheSameSeedEndsTheSame) {
  // The replay gets a data folder of its own because it has to begin from the same empty save as
  // the recorded run, not from what that run left behind. The recording sits in a third folder,
  // apart from both.
  TempDir data, replayData, files;
  const std::string record = files.File("run.jsonl");
  json final;
  {
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, {"--seed", "9", "--record", record})));
    json s = StepUntil(
        game, [](const json& st) { return ScreenActive(st, "Hud_Play"); }, 6 * Fps);
    Press(game, "Hud_Play/m_Play");  // answers an error while there are no screens; then it records nothing
    Step(game, 90);
    for (int i = 0; i < 6; ++i) {
      s = State(game);
      // When no item can be placed, fixed gestures are sent instead, so the recording has drags
      // and taps either way. They shift with `i`: the drag starts at x 200 on the first round and
      // at 700 on the sixth.
      if (PlaceOneItem(game, s) < 0) {
        game.Send({{"cmd", "drag"}, {"from", {200 + 100 * i, 1300}}, {"to", {540, 300}}, {"frames", 6}});
        game.Send({{"cmd", "tap"}, {"x", 300 + 50 * i}, {"y", 900}});
      }
    }
    // The fractional coordinates check that positions survive being written to the file and read
    // back. Both values are exact in binary, so no rounding can blur the comparison.
    game.Send({{"cmd", "touch"}, {"phase", "began"}, {"x", 500.5}, {"y", 1000.25}});
    game.Send({{"cmd", "touch"}, {"phase", "stationary"}, {"x", 500.5}, {"y", 1000.25}});
    game.Send({{"cmd", "touch"}, {"phase", "canceled"}, {"x", 500.5}, {"y", 1000.25}});
    Step(game, 45);
    final = State(game);
    EXPECT_EQ(game.Quit(), 0);
  }
  ASSERT_TRUE(std::filesystem::exists(record));
  {
    // The added request makes the replay print its end state as its last line, which is compared
    // with `final`. The stream is a temporary, so it is flushed and closed at the end of this
    // statement, before the replay opens the file.
    std::ofstream(record, std::ios::app) << R"({"cmd":"state"})"
                                         << "\n";
  }
  Launch replay;
  // The seed must equal the one of the recorded run; the comparison of end states rests on it.
  replay.args = {"--headless", "--seed", "9", "--data-dir", replayData.Path(), "--script", record};
  RunResult r = RunGame(replay);
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  auto lines = r.OutLines();
  ASSERT_FALSE(lines.empty()) << r.Describe();
  for (auto& l : lines) EXPECT_EQ(json::parse(l, nullptr, false).value("ok", false), true) << l;
  EXPECT_EQ(json::parse(lines.back()), final) << "the replay ended elsewhere than the recorded run";
}

// The highest level saved is one below the one shown: the report and the panel count past it without a wrap.
TEST(Bot, ReportsTheHighestLevelWithoutWrapping) {
  TempDir data;
  Launch launch;
  launch.args = {"--headless", "--bot",    "--levels", "1",
                 "--seed",     "5",        "--set",    "Key_Data_Game_Level=2147483647",
                 "--data-dir", data.Path()};
  launch.timeoutSeconds = 120;
  RunResult r = RunGame(launch);
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  ASSERT_EQ(r.OutLines().size(), 1u) << r.Describe();
  EXPECT_EQ(json::parse(r.OutLines()[0]).value("level", int64_t{0}), 2147483648) << r.Describe();
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, {"--headless", "--seed", "5", "--data-dir", data.Path()}));
  json s = game.Send({{"cmd", "state"}});
  EXPECT_EQ(s.value("level", 0), 2147483647);
  EXPECT_EQ(s["hud"].value("levelText", ""), "Level 2147483648");
  EXPECT_EQ(game.Quit(), 0);
}

TEST(Bot, PlaysTheAskedLevelsAndReportsEach) {
  {
    TempDir probeData;
    GameProcess probe;
    ASSERT_NO_FATAL_FAILURE(StartDriven(probe, HeadlessArgs(probeData)));
    E2E_REQUIRE_SCREENS(probe);
  }
  TempDir data;
  Launch launch;
  launch.args = {"--headless", "--bot", "--levels", "2", "--seed", "5", "--data-dir", data.Path()};
  launch.timeoutSeconds = 120;
  RunResult r = RunGame(launch);
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  auto lines = r.OutLines();
  ASSERT_EQ(lines.size(), 2u) << r.Describe();
  for (auto& line : lines) {
    json j = json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    EXPECT_TRUE(j["level"].is_number_integer()) << line;
    EXPECT_TRUE(j["result"] == "won" || j["result"] == "failed") << line;
    EXPECT_TRUE(j["waves"].is_number_integer() && j["waves"] >= 1) << line;
    EXPECT_TRUE(j["earned"].is_number_integer() && j["earned"] >= 0) << line;
    EXPECT_TRUE(j["seconds"].is_number() && j["seconds"] > 0) << line;
  }
  // The log keeps to what matters: the touch handler's per-frame trace is written only with --verbose.
  auto trace = [](const std::string& l) {
    return l == "b" || l == "Move" || l == "Stationary" || l == "End";
  };
  const auto said = r.ErrLines();
  EXPECT_LT(said.size(), 50u) << r.Describe();
  EXPECT_EQ(std::count_if(said.begin(), said.end(), trace), 0) << r.Describe();
  {
    TempDir verboseData;
    Launch verbose = launch;
    verbose.args = {"--headless", "--bot", "--seed", "5", "--verbose", "--data-dir", verboseData.Path()};
    RunResult v = RunGame(verbose);
    ASSERT_EQ(v.exitCode, 0) << v.Describe();
    const auto traced = v.ErrLines();
    EXPECT_GT(std::count_if(traced.begin(), traced.end(), trace), 10) << v.Describe();
  }

  // A good player wins the first level, and the next report is of the level after it.
  json first = json::parse(lines[0]), second = json::parse(lines[1]);
  EXPECT_EQ(first.value("result", ""), "won") << lines[0];
  if (first.value("result", "") == "won") {
    EXPECT_EQ(second.value("level", -1), first.value("level", -1) + 1);
  }

  // The bot ends on the last level's result popup without leaving it; what a won level earned is still paid.
  int earned = 0;
  for (auto& line : lines) {
    json j = json::parse(line);
    if (j.value("result", "") == "won") earned += j.value("earned", 0);
  }
  GameProcess next;
  ASSERT_NO_FATAL_FAILURE(StartDriven(next, HeadlessArgs(data)));
  EXPECT_GE(State(next).value("coins", -1), earned) << r.Describe();
  EXPECT_EQ(next.Quit(), 0);
}

}  // namespace
}  // namespace TrivaneE2e
