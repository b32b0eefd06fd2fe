// Command-line options and data folders as seen from outside: exit status, the one-line reasons, recovery.
#include <filesystem>
#include <fstream>
#include <regex>

#include "E2eSupport.h"

namespace TrivaneE2e {
namespace {

namespace fs = std::filesystem;

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a game is started on it. Binary mode keeps them unchanged, and an existing file is replaced.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The files in `dir` whose names start with `prefix`.
std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix) {
  // The order of a directory listing is unspecified, so callers check the count before they use
  // the first name.
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    // With a start position of 0, rfind can match only at the beginning, which makes it a plain
    // prefix test.
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

// Runs the game to its end with just these arguments; the limit is in seconds, and the other
// launch fields keep their defaults.
RunResult RunArgs(std::vector<std::string> args, double timeout = 30) {
  Launch launch;
  launch.args = std::move(args);
  launch.timeoutSeconds = timeout;
  return RunGame(launch);
}

TEST(Options, HelpExitsZeroAndListsEveryOption) {
  RunResult r = RunArgs({"--help"});
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  for (const char* option : {"--headless", "--offscreen", "--screenshot", "--record", "--data-dir", "--seed",
                             "--screen", "--dt", "--ads", "--drive", "--script", "--bot", "--levels",
                             "--frames", "--set", "--assets", "--verbose", "--version", "--help"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option << " missing from --help:\n" << r.out;
}

TEST(Options, VersionIsOneLineWithTheProjectVersionAndExitsZero) {
  RunResult r = RunArgs({"--version"});
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  // regex_match has to cover the whole output, so a second line or a missing final newline fails.
  // "trivane 1.2.3" passes with or without a commit of exactly twelve hex digits.
  EXPECT_TRUE(
      std::regex_match(r.out, std::regex("trivane [0-9]+\\.[0-9]+\\.[0-9]+( \\(commit [0-9a-f]{12}\\))?\n")))
      << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(Options, AWindowRunWithNoDisplayEndsAtOnceNamingTheWaysWithoutOne) {
  TempDir data;
  Launch launch;
  launch.drive = false;
  launch.args = {"--data-dir", data.Path()};
  // Emptying these hides any display the test machine has; otherwise the run could open a real
  // window and play on until the timeout.
  launch.env = {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_RUNTIME_DIR="};
  launch.timeoutSeconds = 10;
  RunResult r = RunGame(launch);
  EXPECT_EQ(r.exitCode, 1) << r.Describe();
  ASSERT_EQ(r.ErrLines().size(), 1u) << r.Describe();
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--offscreen"), std::string::npos) << r.err;
}

// The options before --help would make a complete run by themselves, so help has to win even when
// it comes last.
TEST(Options, HelpWinsOverOtherOptions) {
  TempDir data;
  RunResult r = RunArgs({"--headless", "--frames", "10", "--data-dir", data.File("d"), "--help"});
  EXPECT_EQ(r.exitCode, 0) << r.Describe();
  EXPECT_NE(r.out.find("--data-dir"), std::string::npos) << r.Describe();
}

// A case holds only its own arguments; the test adds what a normal run needs. With `names` left
// empty, the reason only has to begin with "trivane: ".
struct BadOption {
  const char* label;
  std::vector<std::string> args;
  const char* names = "";  // the argument the reason must name, when it matters
};

void PrintTo(const BadOption& c, std::ostream* os) { *os << c.label; }

class BadOptions : public ::testing::TestWithParam<BadOption> {};

// Builds a run that is valid except for the case's own arguments, so the refusal can be put down
// to those. The checks then go from the way the process ended, through the single line it printed,
// to the folder it must not have filled.
TEST_P(BadOptions, ExitNonZeroWithOneLineReasonAndTouchNothing) {
  TempDir scratch;
  std::string data = scratch.File("data");
  // A run that would otherwise go ahead: the case's own --frames or --data-dir replaces the usual one.
  const std::vector<std::string>& own = GetParam().args;
  // Recognises both spellings: {"--data-dir", ""} matches by equality and "--data-dir=" by its
  // prefix. Including the "=" in the prefix keeps a longer option name from matching.
  auto has = [&](const std::string& option) {
    for (auto& a : own)
      if (a == option || a.rfind(option + "=", 0) == 0) return true;
    return false;
  };
  std::vector<std::string> args{"--headless"};
  // The usual value is left out when the case brings its own, so a good value never stands beside
  // the bad one under test.
  if (!has("--frames")) args.insert(args.end(), {"--frames", "5"});
  if (!has("--data-dir")) args.insert(args.end(), {"--data-dir", data});
  args.insert(args.end(), own.begin(), own.end());
  RunResult r = RunArgs(args);
  EXPECT_FALSE(r.timedOut) << r.Describe();
  // A positive status together with signal 0 tells a deliberate refusal from a crash or a kill.
  EXPECT_GT(r.exitCode, 0) << r.Describe();
  EXPECT_EQ(r.signal, 0) << r.Describe();
  auto lines = r.ErrLines();
  // This also holds for the value with a line break in it: the reason must stay on one line even
  // when the refused text does not.
  ASSERT_EQ(lines.size(), 1u) << r.Describe();
  EXPECT_TRUE(r.out.empty()) << r.Describe();
  // The refused --set (the last one of a case) is named by its key.
  std::string key;
  // Comparing i + 1 with the size keeps own[i + 1] in range, even when --set is the last argument.
  // A later --set replaces the key, so {"Key_Data_Coin_Now=5", "Bogus=1"} ends with "Bogus".
  // Without "=" the whole argument is the key, and "=5" leaves it empty, which skips the check
  // below.
  for (std::size_t i = 0; i + 1 < own.size(); ++i) {
    if (own[i] == "--set") key = own[i + 1].substr(0, own[i + 1].find('='));
  }
  if (!key.empty()) {
    EXPECT_NE(lines[0].find(key), std::string::npos) << r.Describe();
  }
  // For "--seed=" followed by "--ads ready" the line must begin with "trivane: --seed", so the
  // empty value is blamed and not the option after it.
  EXPECT_EQ(lines[0].rfind(std::string("trivane: ") + GetParam().names, 0), 0u) << r.Describe();
  // Options are checked before anything is opened, so a rejected run leaves no saved data behind.
  EXPECT_FALSE(fs::exists(data + "/trivane.db")) << r.Describe();
}

// Several numbers sit where a loose conversion would let them through: 9223372036854775808 is one
// above the largest signed 64-bit value, and 4294967297 is 2^32 + 1, which becomes 1 when cut to
// 32 bits. " -5" matters because C's unsigned conversions skip leading space and accept a minus
// sign.
INSTANTIATE_TEST_SUITE_P(
    Table, BadOptions,
    ::testing::Values(
        BadOption{"UnknownOption", {"--no-such-option"}},
        BadOption{"ScreenWithoutHeight", {"--screen", "540x"}},
        BadOption{"ScreenNotNumbers", {"--screen", "widexhigh"}},
        BadOption{"ScreenZero", {"--screen", "0x0"}}, BadOption{"ScreenNegative", {"--screen", "-540x960"}},
        BadOption{"AdsUnknownMode", {"--ads", "sometimes"}},
        BadOption{"AdsWithALineBreak", {"--ads", "sometimes\nnever"}}, BadOption{"AdsEmpty", {"--ads="}},
        BadOption{"SetUnknownKey", {"--set", "Key_No_Such_Thing=1"}},
        BadOption{"SetUnknownKeyAfterAGoodOne", {"--set", "Key_Data_Coin_Now=5", "--set", "Bogus=1"}},
        BadOption{"SetWithoutEquals", {"--set", "Key_Data_Coin_Now"}},
        BadOption{"SetWithoutKey", {"--set", "=5"}}, BadOption{"DtNotANumber", {"--dt", "fast"}},
        BadOption{"DtNegative", {"--dt", "-0.5"}}, BadOption{"SeedNotANumber", {"--seed", "abc"}},
        BadOption{"FramesNotANumber", {"--frames", "many"}}, BadOption{"OptionMissingItsValue", {"--seed"}},
        BadOption{"OptionEmptyBeforeAnother", {"--seed=", "--ads", "ready"}, "--seed"},
        BadOption{"AssetsEmpty", {"--assets="}},
        BadOption{"AssetsNotAFolder", {"--assets", "/no/such/folder"}},
        BadOption{"DataDirEmpty", {"--data-dir", ""}}, BadOption{"DataDirEmptyEquals", {"--data-dir="}},
        BadOption{"FramesBeyondInt64", {"--frames", "9223372036854775808"}},
        BadOption{"FramesExponent", {"--frames", "1e23"}},
        BadOption{"LevelsLeadingZero", {"--bot", "--levels", "010"}},
        BadOption{"LevelsBeyondInt", {"--bot", "--levels", "4294967297"}},
        BadOption{"SeedNegativeAfterSpace", {"--seed", " -5"}},
        BadOption{"SetCoinsBeyondInt", {"--set", "Key_Data_Coin_Now=99999999999"}},
        BadOption{"SetCoinsHex", {"--set", "Key_Data_Coin_Now=0x10"}},
        BadOption{"SetCoinsTrailingSpace", {"--set", "Key_Data_Coin_Now=5 "}},
        BadOption{"SetCoinsText", {"--set", "Key_Data_Coin_Now=1; DROP TABLE entries"}},
        BadOption{"SetCoinsEmpty", {"--set", "Key_Data_Coin_Now="}},
        BadOption{"SetLevelNegative", {"--set", "Key_Data_Game_Level=-5"}},
        BadOption{"SetMagnetNegative", {"--set", "Key_Data_Magnet_Number=-1"}},
        BadOption{"SetSwitchNotZeroOrOne", {"--set", "Key_Setting_Music=2"}},
        BadOption{"SetReducedMotionAWord", {"--set", "Key_Setting_ReducedMotion=yes"}},
        BadOption{"SetLanguageNotShipped", {"--set", "Key_Setting_Language=tlh"}},
        BadOption{"SetLanguageOtherCase", {"--set", "Key_Setting_Language=DE"}},
        BadOption{"SetLanguageAPath", {"--set", "Key_Setting_Language=../screens/style"}}),
    [](const ::testing::TestParamInfo<BadOption>& info) { return std::string(info.param.label); });

TEST(Options, HeadlessFramesRunsAndCreatesAMissingDataFolder) {
  TempDir scratch;
  // Neither "nested" nor "new" exists yet, so the game has to create both levels.
  std::string data = scratch.File("nested/new");
  RunResult r = RunArgs({"--headless", "--frames", "600", "--data-dir", data});
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  EXPECT_TRUE(fs::is_directory(data)) << r.Describe();
  EXPECT_TRUE(r.out.empty()) << "a frames run prints nothing on standard output:\n" << r.Describe();
}

TEST(Options, EqualsFormIsAccepted) {
  TempDir data;
  RunResult r = RunArgs({"--headless", "--frames=30", "--dt=0.05", "--seed=3", "--data-dir=" + data.Path()});
  EXPECT_EQ(r.exitCode, 0) << r.Describe();
}

// Tries a plain file as the folder, then a path below that file, which no mkdir can create. The
// second path begins with the first, so one search for `file` suits both messages. The last check
// shows that the file was not overwritten.
TEST(DataFolder, UnusableFolderFailsWithOneLine) {
  TempDir scratch;
  std::string file = scratch.File("plain-file");
  WriteBytes(file, "not a folder\n");
  for (const std::string& dir : {file, file + "/below"}) {
    RunResult r = RunArgs({"--headless", "--frames", "5", "--data-dir", dir});
    EXPECT_GT(r.exitCode, 0) << dir << "\n" << r.Describe();
    EXPECT_EQ(r.signal, 0) << r.Describe();
    auto lines = r.ErrLines();
    ASSERT_EQ(lines.size(), 1u) << dir << "\n" << r.Describe();
    EXPECT_NE(lines[0].find(file), std::string::npos) << "the reason names the folder: " << lines[0];
  }
  EXPECT_EQ(ReadFile(file), "not a folder\n");
}

struct Garbage {
  const char* label;
  std::string bytes;
};

// A linear congruential generator: the same seed gives the same bytes, so a failure can be
// repeated. Unsigned arithmetic wraps by definition, and the byte is taken from bit 16 up because
// the lowest bits of such a generator repeat after short periods.
std::string NoiseBytes(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (auto& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = char(seed >> 16);
  }
  return s;
}

void PrintTo(const Garbage& c, std::ostream* os) { *os << c.label; }

class DamagedDatabase : public ::testing::TestWithParam<Garbage> {};

// The garbage has to be in place before the first start. That start must show a new player's
// state, keep the old bytes under another name and say so once; two more starts then show that the
// replacement database holds what is saved in it.
TEST_P(DamagedDatabase, StartsFreshAndKeepsTheDamagedFileAside) {
  TempDir data;
  const std::string garbage = GetParam().bytes;
  WriteBytes(data.File("trivane.db"), garbage);

  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data)));
  json s = State(game);
  // The fallback is -1 because 0 is the expected value; a missing field must not pass for a fresh
  // start.
  EXPECT_EQ(s.value("level", -1), 0) << s.dump();
  EXPECT_EQ(s.value("coins", -1), 0) << s.dump();
  EXPECT_EQ(s.value("background", ""), "bg1") << s.dump();
  EXPECT_EQ(game.Quit(), 0);

  auto aside = FilesStartingWith(data.Path(), "trivane.db.corrupt");
  // This has to be an assertion that ends the test, since aside[0] is used below.
  ASSERT_EQ(aside.size(), 1u) << "expected one kept-aside copy of the damaged database";
  // Comparing inside EXPECT_TRUE keeps kilobytes of noise out of the failure message.
  EXPECT_TRUE(ReadFile(data.File(aside[0])) == garbage) << aside[0] << " differs from the damaged file";

  int mentions = 0;
  // Each comparison adds 0 or 1, so this counts the lines that name the kept file.
  for (auto& line : SplitLines(game.Stderr())) mentions += line.find(aside[0]) != std::string::npos;
  EXPECT_EQ(mentions, 1) << "one line on standard error says where the damaged file went:\n" << game.Stderr();

  // The fresh database is sound: a second start keeps what the first saved and sets nothing else aside.
  GameProcess again;
  ASSERT_NO_FATAL_FAILURE(StartDriven(again, HeadlessArgs(data, {"--set", "Key_Data_Coin_Now=77"})));
  EXPECT_EQ(State(again).value("coins", -1), 77);
  EXPECT_EQ(again.Quit(), 0);
  GameProcess third;
  ASSERT_NO_FATAL_FAILURE(StartDriven(third, HeadlessArgs(data)));
  EXPECT_EQ(State(third).value("coins", -1), 77);
  EXPECT_EQ(third.Quit(), 0);
  EXPECT_EQ(FilesStartingWith(data.Path(), "trivane.db.corrupt").size(), 1u);
}

// The explicit length of 16 keeps the zero byte that ends SQLite's header string; built from the
// literal alone, the string would stop before it. 16 + 8176 gives 8192 bytes, the same size as the
// plain noise.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedDatabase,
    ::testing::Values(Garbage{"Noise", NoiseBytes(8192, 7)},
                      Garbage{"Text", std::string("this is not a database\n")},
                      // A valid header over broken pages gets past the first look at the file.
                      Garbage{"HeaderThenNoise",
                              std::string("SQLite format 3\0", 16) + NoiseBytes(8176, 11)}),
    [](const ::testing::TestParamInfo<Garbage>& info) { return std::string(info.param.label); });

// The first game stays alive while two others are refused the folder, then has to go on as if
// nothing had happened. A last start reads the balance back from the store, because the first
// game's own state would not show a change made behind it.
TEST(DataFolder, SecondGameOnTheSameFolderLeavesAtOnce) {
  TempDir data;
  GameProcess first;
  ASSERT_NO_FATAL_FAILURE(StartDriven(first, HeadlessArgs(data, {"--set", "Key_Data_Coin_Now=42"})));
  // These ten steps are what the frame check further down counts on: a driven game moves only when
  // stepped.
  json before = Step(first, 10);
  ASSERT_TRUE(before.value("ok", false));

  for (auto extra :
       std::vector<std::vector<std::string>>{{"--frames", "600"}, {"--set", "Key_Data_Coin_Now=1"}}) {
    std::vector<std::string> args{"--headless", "--data-dir", data.Path()};
    args.insert(args.end(), extra.begin(), extra.end());
    // A --set alone would not end by itself, so this case gets a frame count too; both runs would
    // finish if they were let in.
    if (extra[0] == "--set") args.insert(args.end(), {"--frames", "600"});
    RunResult second = RunArgs(args, 10);
    EXPECT_FALSE(second.timedOut) << second.Describe();
    EXPECT_GT(second.exitCode, 0) << second.Describe();
    // Five seconds is half the timeout, so a game that waits a while for the folder before giving
    // up fails as well as one that hangs.
    EXPECT_LT(second.seconds, 5.0) << second.Describe();
    auto lines = second.ErrLines();
    ASSERT_EQ(lines.size(), 1u) << second.Describe();
    EXPECT_NE(lines[0].find(data.Path()), std::string::npos) << "the message names the folder: " << lines[0];
  }

  // The first game is unharmed, and the refused --set did not reach its store.
  json s = State(first);
  EXPECT_EQ(s.value("frame", -1), 10) << s.dump();
  EXPECT_EQ(s.value("coins", -1), 42) << s.dump();
  EXPECT_TRUE(Step(first, 5).value("ok", false));
  EXPECT_EQ(first.Quit(), 0);

  GameProcess after;
  // A balance of 1 here would mean that the refused --set had been written after all.
  ASSERT_NO_FATAL_FAILURE(StartDriven(after, HeadlessArgs(data)));
  EXPECT_EQ(State(after).value("coins", -1), 42);
  EXPECT_EQ(after.Quit(), 0);
}

}  // namespace
}  // namespace TrivaneE2e
