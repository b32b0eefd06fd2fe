// Saved progress across runs of the binary: --set, ordinary restarts, a game killed without warning, and
// disks that refuse to take what the game saves.
#include <signal.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "DiskSupport.h"
#include "E2eSupport.h"

namespace TrivaneE2e {
namespace {

// The first run sets values and the later ones only read them. Each fallback given to value()
// differs from the value expected, so a missing field fails.
TEST(Persistence, SetValuesShowAndStayForTheNextRun) {
  TempDir data;
  {
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartDriven(
        game, HeadlessArgs(data, {"--set", "Key_Data_Game_Level=30", "--set", "Key_Data_Coin_Now=1000",
                                  "--set", "Key_Setting_Music=0", "--set", "Key_Setting_Tutorial=0", "--set",
                                  "Key_Setting_ReducedMotion=1"})));
    json s = State(game);
    EXPECT_EQ(s["settings"].value("reducedMotion", false), true) << s.dump();
    EXPECT_EQ(s.value("level", -1), 30) << s.dump();
    EXPECT_EQ(s.value("coins", -1), 1000) << s.dump();
    EXPECT_EQ(s["settings"].value("music", true), false) << s.dump();
    EXPECT_EQ(s["settings"].value("tutorial", true), false) << s.dump();
    EXPECT_EQ(s["settings"].value("vibration", false), true) << "an untouched setting keeps its default";
    Step(game, 60);
    EXPECT_EQ(game.Quit(), 0);
  }
  // Two runs without --set are needed: the first shows that the values were saved, the second that
  // a run which sets nothing does not write defaults over them.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 2) + " without --set");
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data)));
    json s = State(game);
    EXPECT_EQ(s.value("level", -1), 30) << s.dump();
    EXPECT_EQ(s.value("coins", -1), 1000) << s.dump();
    EXPECT_EQ(s["settings"].value("music", true), false) << s.dump();
    EXPECT_EQ(s["settings"].value("tutorial", true), false) << s.dump();
    EXPECT_EQ(game.Quit(), 0);
  }
}

TEST(Persistence, LaterSetOverridesAndFramesRunsKeepIt) {
  TempDir data;
  Launch first;
  // The same key is given twice, and the later 9 has to be both the value used and the value
  // stored.
  first.args = {"--headless",          "--frames",  "30",
                "--data-dir",          data.Path(), "--set",
                "Key_Data_Coin_Now=5", "--set",     "Key_Data_Coin_Now=9"};
  RunResult r = RunGame(first);
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data)));
  EXPECT_EQ(State(game).value("coins", -1), 9);
  EXPECT_EQ(game.Quit(), 0);
}

TEST(Persistence, KillNineLosesNothingAlreadySet) {
  TempDir data;
  {
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(
        StartDriven(game, HeadlessArgs(data, {"--set", "Key_Data_Game_Level=12", "--set",
                                              "Key_Data_Coin_Now=345", "--set", "Key_Setting_Vibration=0"})));
    Step(game, 120);
    json s = State(game);
    // Makes sure the game had taken the values before it is killed; otherwise a loss after the
    // restart could not be blamed on the kill.
    ASSERT_EQ(s.value("coins", -1), 345) << s.dump();
    // SIGKILL cannot be caught, so no exit code in the game gets to save anything. What the next
    // start shows must already have been written.
    game.Kill(SIGKILL);
  }
  // The killed game's lock must not keep the folder from being used again.
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data)));
  json s = State(game);
  EXPECT_EQ(s.value("level", -1), 12) << s.dump() << "\n" << game.Stderr();
  EXPECT_EQ(s.value("coins", -1), 345) << s.dump();
  EXPECT_EQ(s["settings"].value("vibration", true), false) << s.dump();
  EXPECT_EQ(game.Quit(), 0);
}

// Returns the reply unchecked, so each caller decides whether a press that was not accepted ends
// its test.
json Press(GameProcess& game, const std::string& path) {
  return game.Send({{"cmd", "press"}, {"path", path}});
}

// From start-up through the first level's store button to the open background store.
void OpenStore(GameProcess& game) {
  // The assertions in here only leave this function, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  json s = StepUntil(
      game,
      [](const json& st) {
        // Until the state has a "hud", the empty object stands in and its panel reads as "", so
        // the wait goes on instead of throwing.
        return ScreenActive(st, "Hud_Play") && st.value("hud", json::object()).value("panel", "") == "start";
      },
      600);
  ASSERT_TRUE(ScreenActive(s, "Hud_Play")) << s.dump();
  ASSERT_EQ(Press(game, "Hud_Play/m_Play").value("ok", false), true);
  Step(game, 60);
  ASSERT_EQ(Press(game, "Hud_Play/m_Btn_Shop").value("ok", false), true);
  s = StepUntil(
      game, [](const json& st) { return ScreenActive(st, "Hud_Store"); }, 120);
  ASSERT_TRUE(ScreenActive(s, "Hud_Store")) << s.dump();
  Step(game, 30);
}

// A name that is not in the list, and a state without a store list, both count as locked.
bool Unlocked(const json& s, const std::string& name) {
  for (auto& e : s.value("store", json::array()))
    if (e.value("name", "") == name) return e.value("unlocked", false);
  return false;
}

// The last line the game wrote to standard error: the reason a run did not end well.
std::string LastLine(const std::string& text) {
  auto lines = SplitLines(text);
  // Calling back() on an empty vector is undefined, so a game that wrote nothing gives an empty
  // line, which fails the callers' prefix checks.
  return lines.empty() ? std::string() : lines.back();
}

// Saves 1000 coins, makes the database read-only, and then follows both a frames run and a driven
// purchase to their failing ends. A last start, with the file writable again, shows that the
// purchase was never stored.
TEST(SaveFailures, ReadOnlyDatabaseIsReportedAndNothingPassesForSaved) {
  TempDir data;
  Launch first;
  first.args = {"--headless",
                "--frames",
                "5",
                "--data-dir",
                data.Path(),
                "--set",
                "Key_Data_Coin_Now=1000",
                "--set",
                "Key_Setting_Tutorial=0"};
  ASSERT_EQ(RunGame(first).exitCode, 0);
  {
    // Made only after the first run has finished, because that run has to write the file. Its
    // lifetime is this block, so the start after the block meets a normal file.
    ReadOnlyPath readOnly(data.File("trivane.db"));
    E2E_SKIP_IF(readOnly.Unavailable());

    // A plain run that meant to save something ends in failure, with one line saying why.
    Launch plain;
    plain.args = {"--headless", "--frames", "30", "--data-dir", data.Path()};
    RunResult frames = RunGame(plain);
    EXPECT_EQ(frames.exitCode, 1) << frames.Describe();
    // rfind at position 0 asks the last line to begin with this text; earlier lines may hold the
    // start-up warning.
    EXPECT_EQ(LastLine(frames.err).rfind("trivane: progress could not be saved", 0), 0u) << frames.Describe();

    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data)));
    json s = State(game);
    int warnings = 0;
    for (auto& line : SplitLines(game.Stderr()))
      warnings += line.find("warning: saved data " + data.File("trivane.db") + " is read-only") == 0;
    EXPECT_EQ(warnings, 1) << "the start says so once:\n" << game.Stderr();
    EXPECT_EQ(s.value("coins", -1), 1000) << "reading still works";

    ASSERT_NO_FATAL_FAILURE(OpenStore(game));
    ASSERT_EQ(Press(game, "Hud_Store/bg2").value("ok", false), true);
    s = State(game);
    // bg2 costs 500, so 1000 becomes 500 in the running game even though the store refuses the
    // write.
    EXPECT_EQ(s.value("coins", -1), 500) << "play goes on with the new balance";
    EXPECT_EQ(s.value("saved", true), false) << s.dump();
    EXPECT_EQ(s.value("saveError", ""), "the saved data is read-only") << s.dump();

    // Quit is sent by hand because the reply is under test: it must carry ok = false and the
    // reason before the process ends with status 1. The fallback of true keeps a reply without
    // "ok" from passing.
    json quit = game.Send({{"cmd", "quit"}});
    EXPECT_EQ(quit.value("ok", true), false) << quit.dump();
    EXPECT_NE(quit.value("error", "").find("read-only"), std::string::npos) << quit.dump();
    EXPECT_EQ(game.Wait(10), 1);
    EXPECT_EQ(LastLine(game.Stderr()).rfind("trivane: progress could not be saved", 0), 0u) << game.Stderr();
  }
  // What was reported unsaved is indeed not there; the game still starts as before.
  GameProcess again;
  ASSERT_NO_FATAL_FAILURE(StartDriven(again, HeadlessArgs(data)));
  json s = State(again);
  EXPECT_EQ(s.value("coins", -1), 1000) << s.dump();
  EXPECT_FALSE(Unlocked(s, "bg2")) << s.dump();
  EXPECT_EQ(s.value("saved", false), true) << s.dump();
  EXPECT_FALSE(s.contains("saveError")) << s.dump();
  EXPECT_EQ(again.Quit(), 0);
}

// Three runs share one small disk. The first buys bg2 while the disk is full and gets room later;
// the second applies bg2 and quits with the disk still full; the third must show the purchase but
// not the change of background.
TEST(SaveFailures, FullDiskKeepsProgressWaitingUntilThereIsRoomAgain) {
  TempDir root;
  std::string mount = root.File("disk");
  std::filesystem::create_directory(mount);
  // Declared after `root`, so it is destroyed first, while the folder it is mounted on still
  // exists.
  SmallDisk disk(mount);
  E2E_SKIP_IF(disk.Unavailable());
  std::string data = mount + "/data";
  std::vector<std::string> args{"--headless", "--seed", "1", "--data-dir", data};
  {
    GameProcess game;
    std::vector<std::string> first = args;
    // The --set values go only to the first run. Were they in `args`, later starts would put the
    // balance back to 1000 and hide whether the purchase was stored.
    first.insert(first.end(), {"--set", "Key_Data_Coin_Now=1000", "--set", "Key_Setting_Tutorial=0"});
    ASSERT_NO_FATAL_FAILURE(StartDriven(game, first));
    ASSERT_NO_FATAL_FAILURE(OpenStore(game));
    // The disk is filled only now, since starting up and storing the --set values needs room.
    ASSERT_TRUE(disk.Fill());
    ASSERT_EQ(Press(game, "Hud_Store/bg2").value("ok", false), true);
    json s = State(game);
    EXPECT_EQ(s.value("saved", true), false) << s.dump();
    EXPECT_EQ(s.value("saveError", ""), "the disk is full") << s.dump();
    Step(game, 60);
    // After 60 more steps the change must still be waiting, neither dropped nor reported as saved.
    EXPECT_EQ(State(game).value("saved", true), false) << "still full";

    // Room again: within a few seconds of play what waited is written, without any further change.
    disk.Free();
    // Waits at most 240 steps, pressing nothing, so the write has to come from the game trying
    // again by itself.
    s = StepUntil(
        game, [](const json& st) { return st.value("saved", false); }, 4 * 60);
    EXPECT_EQ(s.value("saved", false), true) << s.dump();
    EXPECT_FALSE(s.contains("saveError")) << s.dump();
    EXPECT_EQ(game.Quit(), 0);
  }
  {
    // Still full at the end: quit says so and fails.
    GameProcess game;
    ASSERT_NO_FATAL_FAILURE(StartDriven(game, args));
    ASSERT_NO_FATAL_FAILURE(OpenStore(game));
    ASSERT_TRUE(disk.Fill());
    ASSERT_EQ(Press(game, "Hud_Store/bg2").value("ok", false), true);  // applies the bought background
    EXPECT_EQ(State(game).value("background", ""), "bg2");
    json quit = game.Send({{"cmd", "quit"}});
    EXPECT_EQ(quit.value("ok", true), false) << quit.dump();
    EXPECT_NE(quit.value("error", "").find("the disk is full"), std::string::npos) << quit.dump();
    EXPECT_EQ(game.Wait(10), 1);
    EXPECT_EQ(LastLine(game.Stderr()).rfind("trivane: progress could not be saved", 0), 0u) << game.Stderr();
    // Makes room for the last start, which has to open the store normally.
    disk.Free();
  }
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, args));
  json s = State(game);
  // 1000 - 500 leaves 500: the purchase was charged once, and pressing bg2 again in the second run
  // cost nothing.
  EXPECT_EQ(s.value("coins", -1), 500) << s.dump();
  EXPECT_TRUE(Unlocked(s, "bg2")) << "the purchase written once there was room stays";
  EXPECT_EQ(s.value("background", ""), "bg1") << "the change reported unsaved is not there";
  EXPECT_EQ(game.Quit(), 0);
}

// Every name in a folder with its size (or -1 for a directory), to see that a refused start moved nothing.
std::map<std::string, long long> Listing(const std::string& dir) {
  // Sizes are enough to notice a file that was moved, cut or replaced by one of another length. A
  // directory gets -1 because file_size has no portable meaning for it.
  std::map<std::string, long long> out;
  for (auto& e : std::filesystem::directory_iterator(dir))
    out[e.path().filename().string()] = e.is_directory() ? -1 : (long long)e.file_size();
  return out;
}

// A data folder as a finished game leaves it, with `coins` saved.
void SavedFolder(const std::string& dir, int coins) {
  // Runs a whole game to its end, so the folder is free and its database written when this
  // returns. A failure here does not stop the caller, so StoreDamage looks for one after calling
  // `make`.
  Launch launch;
  launch.args = {"--headless",
                 "--frames",
                 "1",
                 "--data-dir",
                 dir,
                 "--set",
                 "Key_Data_Coin_Now=" + std::to_string(coins)};
  RunResult r = RunGame(launch);
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
}

// A database laid out by another program.
void ForeignDatabase(const std::string& dir, const char* sql) {
  std::filesystem::create_directories(dir);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/trivane.db").c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  // The message is copied and the handle closed before the result is checked, because a failed
  // assertion returns at once and would skip both. On success the message is null, which
  // sqlite3_free accepts.
  std::string text = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(code, SQLITE_OK) << text;
}

// Repeatable bytes for the log files. With seed 3 the first step gives 3310558080; shifted right
// by 16 that is 50515, whose low byte, 83, becomes the first character.
std::string Noise(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (auto& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = char(seed >> 16);
  }
  return s;
}

// The stream closes when the function returns, so the game started next sees the whole file. Empty
// `bytes` still creates the file, with length 0.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

using Keep = std::vector<std::shared_ptr<void>>;

// What a start meets: the game plays on the store as it is, starts afresh with the damaged file kept aside
// (and any values it could still read), or refuses with one line naming what is in the way.
enum class Outcome { Opens, KeptAside, Refused };

// One way to spoil a data folder and what the next start must make of it. `heal` is called only
// for Refused; the other cases leave it empty, and calling an empty std::function would throw.
struct Damage {
  const char* label;
  // Damages the data folder `dir` (inside `root`); anything that must last the run goes to `keep`. Returns
  // why this machine cannot have it, or nothing.
  std::function<std::string(const std::string& dir, Keep& keep)> make;
  Outcome outcome;
  int coins = 0;      // the balance the game then shows (after a refusal: once the trouble is gone)
  std::string named;  // what a refusal names
  // Takes the trouble of a refusal away again.
  std::function<void(const std::string& dir, Keep& keep)> heal;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.label; }

class StoreDamage : public ::testing::TestWithParam<Damage> {};

// A refused start is checked first and its cause removed; after that all three outcomes take the
// same path. One start must show the expected balance, and two more must show that the store keeps
// a new value without another file being set aside.
TEST_P(StoreDamage, LosesNothingAndSaysWhatItDid) {
  const Damage& damage = GetParam();
  TempDir root;
  std::string dir = root.File("data");
  // Holds whatever keeps the trouble going, such as a read-only folder or a mounted disk. It is
  // declared after `root`, so those are released before the temporary folder is.
  Keep keep;
  std::string unavailable = damage.make(dir, keep);
  // A fatal failure inside `make` only returns from the helper it happened in, so it has to be
  // looked for here before the damage is relied on.
  if (::testing::Test::HasFatalFailure()) return;
  E2E_SKIP_IF(unavailable);

  if (damage.outcome == Outcome::Refused) {
    auto before = Listing(dir);
    Launch launch;
    launch.args = {"--headless", "--frames", "5", "--data-dir", dir};
    // A plain frames run is enough here, because the process is expected to end by itself with its
    // reason on standard error.
    RunResult r = RunGame(launch);
    EXPECT_GT(r.exitCode, 0) << r.Describe();
    EXPECT_EQ(r.signal, 0) << r.Describe();
    auto lines = r.ErrLines();
    ASSERT_EQ(lines.size(), 1u) << r.Describe();
    EXPECT_NE(lines[0].find(damage.named), std::string::npos) << lines[0];
    // Nothing is moved or overwritten (SQLite may leave an empty log beside the file it could not open).
    auto after = Listing(dir);
    // Only names from `before` are compared, so an extra log file is allowed. Looking up a
    // vanished name gives 0, which does not match the size of a saved database or the -1 of a
    // directory.
    for (auto& [name, size] : before) EXPECT_EQ(after[name], size) << name;
    for (auto& [name, size] : after) EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
    // Has to come before the next start, which uses the same folder and must then show the balance
    // saved before the trouble.
    damage.heal(dir, keep);
  }

  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, {"--headless", "--seed", "1", "--data-dir", dir}));
  json s = State(game);
  EXPECT_EQ(s.value("coins", -1), damage.coins) << s.dump();
  EXPECT_EQ(s.value("saved", false), true) << s.dump();
  EXPECT_EQ(game.Quit(), 0);
  int mentions = 0;
  // Counts a line only if it both begins with the warning and names the kept file, so a warning
  // that does not say where the data went is not enough.
  for (auto& line : SplitLines(game.Stderr()))
    mentions += line.rfind("warning: saved data " + dir + "/trivane.db was unreadable", 0) == 0 &&
                line.find(dir + "/trivane.db.corrupt-1") != std::string::npos;
  EXPECT_EQ(mentions, damage.outcome == Outcome::KeptAside ? 1 : 0) << game.Stderr();
  EXPECT_EQ(s.contains("saveError"), false) << s.dump();
  EXPECT_EQ(std::filesystem::exists(dir + "/trivane.db.corrupt-1"), damage.outcome == Outcome::KeptAside);

  // The store is sound now: what the next run sets stays, and nothing more is moved aside.
  GameProcess again;
  // The magnet count is a value no case has touched, so a 3 in the third run can only come from
  // this one.
  ASSERT_NO_FATAL_FAILURE(
      StartDriven(again, {"--headless", "--data-dir", dir, "--set", "Key_Data_Magnet_Number=3"}));
  EXPECT_EQ(again.Quit(), 0);
  GameProcess third;
  ASSERT_NO_FATAL_FAILURE(StartDriven(third, {"--headless", "--data-dir", dir}));
  s = State(third);
  EXPECT_EQ(s["boosters"].value("magnet", -1), 3) << s.dump();
  EXPECT_EQ(s.value("coins", -1), damage.coins) << s.dump();
  EXPECT_EQ(third.Quit(), 0);
  // A second numbered copy would mean that the replacement store was itself found unreadable.
  EXPECT_FALSE(std::filesystem::exists(dir + "/trivane.db.corrupt-2"));
}

// Garbage files, the data path that is a file, and damaged pages are in the options' own damaged-database
// cases; these are the rest.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreDamage,
    ::testing::Values(
        Damage{"EmptyFile",
               [](const std::string& dir, Keep&) {
                 std::filesystem::create_directories(dir);
                 // SQLite takes a file of length 0 for a new, empty database, so there is nothing
                 // to keep aside and the balance is 0.
                 Write(dir + "/trivane.db", "");
                 return std::string();
               },
               Outcome::Opens,
               0,
               "",
               {}},
        Damage{"CutShort",
               [](const std::string& dir, Keep&) {
                 SavedFolder(dir, 33);
                 // SQLite pages are powers of two from 512 bytes up. 5000 is no multiple of 512,
                 // so the file ends in the middle of a page while its header stays whole. The
                 // saved 33 is not expected back.
                 std::filesystem::resize_file(dir + "/trivane.db", 5000);
                 return std::string();
               },
               Outcome::KeptAside,
               0,
               "",
               {}},
        Damage{"TableWithoutPrimaryKey",
               [](const std::string& dir, Keep&) {
                 // The layout is wrong but the row can be read, so the file is set aside and the
                 // 120 still turns up in the new store.
                 ForeignDatabase(dir,
                                 "CREATE TABLE entries (key TEXT, value);"
                                 "INSERT INTO entries VALUES ('Key_Data_Coin_Now', 120);");
                 return std::string();
               },
               Outcome::KeptAside,
               120,
               "",
               {}},
        Damage{"ViewNamedEntries",
               [](const std::string& dir, Keep&) {
                 // A view can be queried like the table but not written like it. Its 9 is not
                 // taken over: the expected balance is 0.
                 ForeignDatabase(dir,
                                 "CREATE VIEW entries AS SELECT 'Key_Data_Coin_Now' AS key, 9 AS value;");
                 return std::string();
               },
               Outcome::KeptAside,
               0,
               "",
               {}},
        Damage{"GarbageWal",
               [](const std::string& dir, Keep&) {
                 SavedFolder(dir, 33);
                 // SQLite checks the header and checksums of a write-ahead log and passes over one
                 // that does not fit, so the 33 in the main file must still be read. The garbage
                 // is written after the game has ended, when nothing has the log open.
                 Write(dir + "/trivane.db-wal", Noise(5000, 3));
                 return std::string();
               },
               Outcome::Opens,
               33,
               "",
               {}},
        Damage{"GarbageShm",
               [](const std::string& dir, Keep&) {
                 SavedFolder(dir, 33);
                 // The shared-memory file is only an index that SQLite can rebuild from the log,
                 // so noise in it must cost no saved value. 32768 bytes is the size of one block
                 // of that index.
                 Write(dir + "/trivane.db-shm", Noise(32768, 4));
                 return std::string();
               },
               Outcome::Opens,
               33,
               "",
               {}},
        Damage{"DirectoryForTheDatabase",
               [](const std::string& dir, Keep&) {
                 // No game has saved here before, so the balance after healing is 0. The healing
                 // step removes only an empty directory, and would throw if the refused start had
                 // put something inside.
                 std::filesystem::create_directories(dir + "/trivane.db");
                 return std::string();
               },
               Outcome::Refused, 0, "trivane.db is a directory",
               [](const std::string& dir, Keep&) { std::filesystem::remove(dir + "/trivane.db"); }},
        Damage{"DirectoryForTheWal",
               [](const std::string& dir, Keep&) {
                 SavedFolder(dir, 33);
                 // Here the database itself is good and only the name of its log is taken. Once
                 // the directory is gone, the saved 33 must show again.
                 std::filesystem::create_directories(dir + "/trivane.db-wal");
                 return std::string();
               },
               Outcome::Refused, 33, "trivane.db-wal is a directory",
               [](const std::string& dir, Keep&) { std::filesystem::remove(dir + "/trivane.db-wal"); }},
        Damage{"ReadOnlyFolder",
               [](const std::string& dir, Keep& keep) {
                 // The save comes first, since it could not be made in a read-only folder.
                 SavedFolder(dir, 33);
                 auto readOnly = std::make_shared<ReadOnlyPath>(dir);
                 // After this lambda returns, `keep` is the only owner, so clearing it in the
                 // healing step ends the read-only state. A shared_ptr<void> still runs the
                 // destructor of the type it was made with.
                 keep.push_back(readOnly);
                 return readOnly->Unavailable();
               },
               Outcome::Refused, 33, "is not writable", [](const std::string&, Keep& keep) { keep.clear(); }},
        Damage{"FullDisk",
               [](const std::string& dir, Keep& keep) {
                 std::filesystem::create_directories(dir);
                 // The disk has to be mounted on the folder before anything is saved there, so
                 // that the database lies on the small disk. Healing deletes the filler and leaves
                 // `keep` alone, because dropping the disk would take the saved balance with it.
                 auto disk = std::make_shared<SmallDisk>(dir);
                 keep.push_back(disk);
                 if (!disk->Unavailable().empty()) return disk->Unavailable();
                 SavedFolder(dir, 33);
                 // Filled only after the save. The text is wrapped in std::string because all
                 // returns of a lambda without a declared return type must have the same type.
                 if (!disk->Fill()) return std::string("the small disk did not fill up");
                 return std::string();
               },
               Outcome::Refused, 33, "the disk is full",
               [](const std::string& dir, Keep&) { std::filesystem::remove(dir + "/filler"); }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace TrivaneE2e
