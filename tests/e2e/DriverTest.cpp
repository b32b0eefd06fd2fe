// The JSON line driver from outside: the snapshot, stepping, finding objects, bad lines and scripts.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "E2eSupport.h"

namespace TrivaneE2e {
namespace {

namespace fs = std::filesystem;

// Each fallback passed to value() differs from the value expected, so a field absent from the
// snapshot fails its line instead of passing by default: level falls back to -1 against 0, isPlay
// to true against false.
TEST(Snapshot, FreshSaveHasTheContractFieldsAndDefaults) {
  TempDir data;
  GameProcess game;
  // A fatal failure inside StartDriven ends just that helper. The macro ends the test too, so
  // nothing below talks to a game that did not start.
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data)));
  json s = State(game);
  auto problems = SnapshotProblems(s, false);
  EXPECT_TRUE(problems.empty()) << JoinLines(problems) << s.dump();
  EXPECT_EQ(s.value("ok", false), true);
  EXPECT_EQ(s.value("level", -1), 0);
  EXPECT_EQ(s.value("coins", -1), 0);
  EXPECT_EQ(s.value("earned", -1), 0);
  EXPECT_EQ(s.value("isPlay", true), false);
  // Compared as a whole object, so a setting added to the snapshot fails here as surely as one
  // that is dropped or has another default. The boosters below are held to the same rule.
  EXPECT_EQ(s["settings"], json({{"music", true},
                                 {"vibration", true},
                                 {"rated", false},
                                 {"tutorial", true},
                                 {"language", "en"},
                                 {"reducedMotion", false}}));
  EXPECT_EQ(s.value("background", ""), "bg1");
  EXPECT_EQ(s["boosters"], json({{"hand", 0}, {"magnet", 0}, {"freeze", 0}}));
  EXPECT_DOUBLE_EQ(s.value("timeLeft", 0.0), 60.0);
  EXPECT_EQ(game.Quit(), 0);
}

TEST(Snapshot, HudAdsAndStoreParts) {
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data)));
  json s = State(game);
  auto problems = SnapshotProblems(s, true);
  EXPECT_TRUE(problems.empty()) << JoinLines(problems) << s.dump();
  // A fresh save owns exactly the default background, and it is the current one.
  int current = 0;
  // Without a store list the loop runs zero times and `current` stays 0, which the count after the
  // loop then reports.
  for (auto& entry : s.value("store", json::array())) {
    // A bool adds as 0 or 1, so this counts the entries marked current. The total must be 1: two
    // current backgrounds fail even if bg1 is one of them.
    current += entry.value("current", false);
    if (entry.value("name", "") == "bg1") {
      EXPECT_TRUE(entry.value("unlocked", false)) << entry.dump();
      EXPECT_TRUE(entry.value("current", false)) << entry.dump();
    } else {
      // The fallback is true here and false in the branch above, so an entry without the field
      // fails on either side.
      EXPECT_FALSE(entry.value("unlocked", true)) << entry.dump();
    }
  }
  EXPECT_EQ(current, 1) << s["store"].dump();
  EXPECT_EQ(game.Quit(), 0);
}

// One row of the table: the extra arguments that choose a time step, and the seconds per frame
// they must give. The two have to be kept in agreement by hand; a row with no arguments states the
// game's default.
struct StepCase {
  const char* label;
  std::vector<std::string> dtArgs;
  double dt;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of StepCase. Without it
// a failure would print the struct as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.label; }

class StepAdvances : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepAdvances, FrameAndTimeByFramesTimesDt) {
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, GetParam().dtArgs)));
  const double dt = GetParam().dt;
  // Frame and time are measured from what the started game reports, so the test holds even if it
  // does not begin at zero.
  json s0 = State(game);
  long long frame = s0.value("frame", -1LL);
  double time = s0.value("time", -1.0);
  // Zero frames must be answered and move nothing. The rest add up to 660 frames: 11 seconds at
  // 1/60, 33 seconds at 0.05.
  for (long long n : {0LL, 1LL, 59LL, 600LL}) {
    SCOPED_TRACE("step " + std::to_string(n));
    json a = Step(game, n);
    EXPECT_EQ(a.value("frame", -1LL), frame + n) << a.dump();
    // The tolerance takes up rounding in the summed time but is far below one frame (about 0.0167
    // at 1/60), so a single frame too many or too few still fails.
    EXPECT_NEAR(a.value("time", -1.0), time + double(n) * dt, 1e-3) << a.dump();
    json s = State(game);
    EXPECT_EQ(s.value("frame", -1LL), frame + n) << "state agrees with step";
    EXPECT_NEAR(s.value("time", -1.0), time + double(n) * dt, 1e-3);
    // The totals advance by what was asked for, not by what was answered, so an error in one step
    // is still visible in the steps after it.
    frame += n;
    time += double(n) * dt;
  }
  EXPECT_EQ(game.Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, StepAdvances,
                         ::testing::Values(StepCase{"DefaultDt", {}, 1.0 / 60.0},
                                           StepCase{"Dt0_05", {"--dt", "0.05"}, 0.05}),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                           // GoogleTest allows just letters, digits and underscores in these
                           // names, which is why the label is written Dt0_05 and not with a point.
                           return std::string(info.param.label);
                         });

TEST(Driver, BadLinesAnswerAnErrorAndChangeNothing) {
  TempDir data;
  GameProcess game;
  // 25 coins, and the 30 frames stepped next, move the game off its fresh state. A bad line that
  // reset it would then show up as a difference. The frames also make frame 0 a past one for the
  // `check` case below.
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, {"--set", "Key_Data_Coin_Now=25"})));
  Step(game, 30);
  const std::string shot = data.File("shot.png");
  // Valid JSON with a valid one-frame step in it, so if the game obeyed it the frame would rise by
  // one and the comparison of snapshots would catch it. The padding alone is 1048576 bytes, which
  // puts the whole line a little over 1 MB.
  const std::string megabyte = R"({"cmd":"step","frames":1,"pad":")" + std::string(1 << 20, 'x') + R"("})";

  struct Case {
    const char* label;
    std::string line;
    const char* errorMentions;  // a word the error text must contain, or null
  };
  // Many lines hold a command that would work but for one flaw, so acting on part of the line
  // shows as a change. The NUL is appended as a char because inside a plain literal it would end
  // the string and drop the garbage. The 30000 brackets are balanced, leaving depth as the sole
  // reason to refuse. With cmd given twice, a parser that keeps the last one would quit the game.
  const std::vector<Case> cases = {
      {"not JSON", "this is not json", nullptr},
      {"a command cut short by a NUL byte", std::string(R"({"cmd":"step","frames":1})") + '\0' + "garbage",
       "NUL"},
      {"truncated JSON", R"({"cmd":"step","frames":)", nullptr},
      {"cmd given twice", R"({"cmd":"step","frames":1,"cmd":"quit"})", "twice"},
      {"nested deeper than any command",
       R"({"cmd":"step","frames":1,"pad":)" + std::string(30000, '[') + std::string(30000, ']') + "}",
       "nested"},
      {"a JSON array", R"([{"cmd":"step","frames":1}])", nullptr},
      {"a number", "42", nullptr},
      {"a string", R"("state")", nullptr},
      {"null", "null", nullptr},
      {"an object without cmd", R"({"frames":3})", "cmd"},
      {"cmd not a string", R"({"cmd":7})", "cmd"},
      {"unknown command", R"({"cmd":"jump"})", "jump"},
      {"step without frames", R"({"cmd":"step"})", "frames"},
      {"frames as a string", R"({"cmd":"step","frames":"3"})", "frames"},
      {"negative frames", R"({"cmd":"step","frames":-1})", "frames"},
      {"a float frame count", R"({"cmd":"step","frames":2.5})", "frames"},
      {"touch with a bad phase", R"({"cmd":"touch","phase":"pressed","x":100,"y":100})", "phase"},
      {"touch without phase", R"({"cmd":"touch","x":100,"y":100})", "phase"},
      {"touch without x", R"({"cmd":"touch","phase":"began","y":100})", "x"},
      {"tap with x as a string", R"({"cmd":"tap","x":"100","y":100})", "x"},
      {"tap without y", R"({"cmd":"tap","x":100})", "y"},
      {"drag with from not a pair", R"({"cmd":"drag","from":[100],"to":[200,200],"frames":5})", "from"},
      {"drag with from a string", R"({"cmd":"drag","from":"100,100","to":[200,200],"frames":5})", "from"},
      {"drag with to of three", R"({"cmd":"drag","from":[100,100],"to":[200,200,1],"frames":5})", "to"},
      {"drag with frames 0", R"({"cmd":"drag","from":[100,100],"to":[200,200],"frames":0})", "frames"},
      {"drag without frames", R"({"cmd":"drag","from":[100,100],"to":[200,200]})", "frames"},
      {"find without name", R"({"cmd":"find"})", "name"},
      {"find with name a number", R"({"cmd":"find","name":3})", "name"},
      {"press without path", R"({"cmd":"press"})", "path"},
      {"press with a path matching nothing", R"({"cmd":"press","path":"Hud_Play/E2e_No_Such_Button"})",
       nullptr},
      {"ads with a bad event", R"({"cmd":"ads","event":"clicked"})", "event"},
      {"ads without event", R"({"cmd":"ads"})", "event"},
      {"screenshot in --headless", json({{"cmd", "screenshot"}, {"path", shot}}).dump(), "renderer"},
      {"check without digest", R"({"cmd":"check","frame":1})", "digest"},
      {"key that the game has no use for", R"({"cmd":"key","key":"enter"})", "key"},
      {"resize to no width", R"({"cmd":"resize","width":0,"height":100})", "width"},
      {"resize without height", R"({"cmd":"resize","width":100})", "height"},
      {"check with frame as a string", R"({"cmd":"check","frame":"1","digest":"00"})", "frame"},
      {"check with a negative frame", R"({"cmd":"check","frame":-1,"digest":"00"})", "frame"},
      {"check of a past frame with another digest", R"({"cmd":"check","frame":0,"digest":"00"})", "desync"},
      {"a line of 1 MB", megabyte, nullptr},
  };

  // All cases share one game, which also shows that it survives them in a row. The snapshot is
  // taken afresh for each, so a change is blamed on the line that made it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    json before = State(game);
    // SendLine takes the raw text, since most of these lines could not be built as the json object
    // that Send is given.
    json answer = game.SendLine(c.line);
    EXPECT_EQ(answer.value("ok", true), false) << answer.dump().substr(0, 300);
    // This must stop the test: get<std::string>() below throws on anything but a string.
    // contains() goes first because operator[] on a mutable object would add the absent key as
    // null.
    ASSERT_TRUE(answer.contains("error") && answer["error"].is_string()) << answer.dump().substr(0, 300);
    EXPECT_FALSE(answer["error"].get<std::string>().empty());
    if (c.errorMentions) {
      EXPECT_NE(answer["error"].get<std::string>().find(c.errorMentions), std::string::npos)
          << "error should mention \"" << c.errorMentions << "\": " << answer["error"];
    }
    json after = State(game);
    // The whole snapshot is compared, frame and time included. That works because asking for the
    // state runs no frame itself.
    EXPECT_EQ(before, after) << "the bad line changed the game";
  }
  // The screenshot refused in headless mode must not leave even an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(shot));

  // The game goes on as before: stepping still counts from where it was, and quit exits cleanly.
  json s = State(game);
  json a = Step(game, 1);
  // If neither answer had a frame, this would compare -1 with 0 and still fail.
  EXPECT_EQ(a.value("frame", -1LL), s.value("frame", -1LL) + 1);
  EXPECT_EQ(State(game).value("coins", -1), 25);
  EXPECT_EQ(game.Quit(), 0);
}

TEST(Driver, FindNamesObjectsWithPathActivityAndPoints) {
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data)));
  json a = game.Send({{"cmd", "find"}, {"name", "GameMgr"}});
  ASSERT_EQ(a.value("ok", false), true) << a.dump();
  ASSERT_TRUE(a["objects"].is_array()) << a.dump();
  ASSERT_FALSE(a["objects"].empty()) << a.dump();
  for (auto& o : a["objects"]) {
    ASSERT_TRUE(o["path"].is_string()) << o.dump();
    std::string path = o["path"];
    // The suffix "/GameMgr" is 8 characters. In "Root/GameMgr", 12 long, the comparison starts at
    // 4 and matches; "OldGameMgr" is refused because the slash is part of the match. The size test
    // comes first, since on a shorter path size() - 8 would wrap round and compare() would throw.
    EXPECT_TRUE(path == "GameMgr" || (path.size() > 8 && path.compare(path.size() - 8, 8, "/GameMgr") == 0))
        << "the path ends with the object's own name: " << path;
    EXPECT_TRUE(o["active"].is_boolean()) << o.dump();
    // World points have three coordinates and screen points two. Just the shape is checked, not
    // the numbers.
    EXPECT_TRUE(o["world"].is_array() && o["world"].size() == 3) << o.dump();
    EXPECT_TRUE(o["screen"].is_array() && o["screen"].size() == 2) << o.dump();
  }

  json none = game.Send({{"cmd", "find"}, {"name", "E2e_No_Object_Has_This_Name"}});
  // A name that matches nothing is a success with an empty list, unlike `press`, where a path
  // matching nothing is an error.
  EXPECT_EQ(none, json({{"ok", true}, {"objects", json::array()}}));
  EXPECT_EQ(game.Quit(), 0);
}

TEST(Driver, StandardOutputCarriesOnlyAnswers) {
  TempDir data;
  // A mix that makes the game log: bad lines, stepping through start-up, presses, a search, a screenshot
  // refusal.
  std::vector<std::string> commands = {R"({"cmd":"state"})",
                                       "garbage",
                                       R"({"cmd":"step","frames":300})",
                                       R"({"cmd":"press","path":"Hud_Play/m_Play"})",
                                       R"({"cmd":"step","frames":120})",
                                       R"({"cmd":"tap","x":540,"y":900})",
                                       R"({"cmd":"drag","from":[540,900],"to":[540,300],"frames":6})",
                                       R"({"cmd":"find","name":"GameMgr"})",
                                       R"({"cmd":"screenshot","path":"/dev/null"})",
                                       R"({"cmd":"ads","event":"loaded"})",
                                       R"({"cmd":"state"})"};
  // The whole session is handed over at once, with no waiting for answers and no quit at the end.
  std::string input;
  for (auto& c : commands) input += c + "\n";
  Launch launch;
  launch.args = HeadlessArgs(data, {"--drive"});
  launch.stdinText = input;
  RunResult r = RunGame(launch);
  // The end of the input ends the run like a quit.
  ASSERT_FALSE(r.timedOut) << r.Describe();
  EXPECT_EQ(r.exitCode, 0) << r.Describe();
  auto lines = r.OutLines();
  // Eleven commands, two of them certain to be refused, must give eleven lines. One log line on
  // standard output would make twelve.
  ASSERT_EQ(lines.size(), commands.size()) << "one answer per command:\n" << r.Describe();
  for (auto& line : lines) {
    // With exceptions off, text that is not JSON parses to a discarded value, for which
    // is_object() is false, so a stray line is reported by the check below instead of throwing.
    json j = json::parse(line, nullptr, false);
    EXPECT_TRUE(j.is_object() && j.contains("ok") && j["ok"].is_boolean()) << "not an answer: " << line;
  }
}

TEST(Driver, InputCommandsRunTheirOwnFrames) {
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data)));
  long long frame = State(game).value("frame", -1LL);
  json a = game.Send({{"cmd", "touch"}, {"phase", "began"}, {"x", 100}, {"y", 100}});
  EXPECT_EQ(a.value("frame", -1LL), frame + 1) << "touch runs one frame: " << a.dump();
  a = game.Send({{"cmd", "touch"}, {"phase", "ended"}, {"x", 100}, {"y", 100}});
  EXPECT_EQ(a.value("frame", -1LL), frame + 2) << a.dump();
  a = game.Send({{"cmd", "tap"}, {"x", 200}, {"y", 300}});
  EXPECT_EQ(a.value("frame", -1LL), frame + 4) << "tap runs two frames: " << a.dump();
  a = game.Send({{"cmd", "drag"}, {"from", {100, 100}}, {"to", {500, 900}}, {"frames", 10}});
  // Two touches of one frame each and a tap of two put the game at frame + 4, so the drag is
  // counted from there.
  long long dragFrames = a.value("frame", -1LL) - (frame + 4);
  EXPECT_GE(dragFrames, 10) << "a drag moves over its frames: " << a.dump();
  EXPECT_LE(dragFrames, 12) << "plus at most its begin and end: " << a.dump();
  // The fallbacks differ, -1 and -2, so two answers that both lack a frame cannot pass as equal.
  EXPECT_EQ(State(game).value("frame", -1LL), a.value("frame", -2LL)) << "the answer's frame is the game's";
  EXPECT_EQ(game.Quit(), 0);
}

TEST(Driver, LogLinesAlsoGoToTheDataFolder) {
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data)));
  Step(game, 300);
  game.Send({{"cmd", "press"}, {"path", "Hud_Play/m_Play"}});
  Step(game, 120);
  // Quitting comes before the logs are read, so neither standard error nor the file is still being
  // written when they are compared.
  EXPECT_EQ(game.Quit(), 0);
  auto logged = SplitLines(game.Stderr());
  ASSERT_FALSE(logged.empty()) << "the game logged nothing in this run";
  std::string files;
  // Every .log file in the folder is joined into one text, so the test does not depend on what the
  // log is called or how many there are.
  for (auto& e : std::filesystem::directory_iterator(data.Path()))
    if (e.path().extension() == ".log") files += ReadFile(e.path().string());
  ASSERT_FALSE(files.empty()) << "no log file in the data folder";
  // The check runs one way: each line on standard error must be somewhere in the files, which may
  // hold more. Order and repeats are not compared.
  for (auto& line : logged) EXPECT_NE(files.find(line), std::string::npos) << "not in the log file: " << line;
}

// Width and height from a PNG's header, or {0, 0} when the bytes are not a PNG.
std::pair<unsigned, unsigned> PngSize(const std::string& path) {
  const std::string b = ReadFile(path);
  // The size check comes first because the reads below reach byte 23: signature at 0, chunk type
  // at 12, width at 16 and height at 20, four bytes each.
  if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  // Reads four bytes, highest first: 00 00 01 E0 gives 1 * 256 + 224 = 480. The cast matters where
  // char is signed: E0 would otherwise widen to a negative number and set all the upper bits.
  auto be32 = [&](std::size_t at) {
    unsigned v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

// Covers both ways to get a picture, the --screenshot argument of a run that ends by itself and
// the command sent to a driven game. Each must match the size given to --screen.
TEST(Screenshot, OffscreenFramesAndTheCommandWriteScreenSizedPngs) {
  TempDir data;
  Launch frames;
  frames.args = {"--offscreen",           "--screen",   "270x480",     "--frames", "5", "--screenshot",
                 data.File("frames.png"), "--data-dir", data.File("a")};
  frames.timeoutSeconds = 60;
  RunResult r = RunGame(frames);
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  EXPECT_EQ(PngSize(data.File("frames.png")), std::make_pair(270u, 480u));

  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(
      StartDriven(game, {"--offscreen", "--screen", "270x480", "--seed", "1", "--data-dir", data.File("b")}));
  // Set once the game is up and before the first step, so the longer limit covers the rendered
  // frames and screenshots that follow.
  game.answerTimeoutSeconds = 60;
  Step(game, 3);
  json a = game.Send({{"cmd", "screenshot"}, {"path", data.File("drive.png")}});
  EXPECT_EQ(a, json({{"ok", true}, {"path", data.File("drive.png")}}));
  EXPECT_EQ(PngSize(data.File("drive.png")), std::make_pair(270u, 480u));

  // A path that cannot be written is an error, and the game goes on.
  json before = State(game);
  a = game.Send({{"cmd", "screenshot"}, {"path", data.File("no-such-folder/x.png")}});
  EXPECT_EQ(a.value("ok", true), false) << a.dump();
  // Equal snapshots mean that the refused screenshot ran no frame either.
  EXPECT_EQ(State(game), before);
  EXPECT_EQ(game.Quit(), 0);
}

// A full disk is an error wherever the game writes a file it was asked for, never a quiet success.
TEST(FullDisk, ARecordOrScreenshotThatCannotBeWrittenFails) {
  // This Linux device opens normally and then fails each write for lack of space, so the error
  // appears when the data is written, not when the file is opened.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const std::vector<std::vector<std::string>> runs = {
      {"--headless", "--frames", "5", "--record", "/dev/full"},
      {"--offscreen", "--screen", "270x480", "--frames", "5", "--screenshot", "/dev/full"}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0] + " " + args[3]);
    TempDir data;
    Launch run;
    run.drive = false;
    run.args = args;
    run.args.insert(run.args.end(), {"--data-dir", data.Path()});
    run.timeoutSeconds = 60;
    RunResult r = RunGame(run);
    // A run that ends by itself has to report the lost file through its exit code, and its message
    // must hold both the path and the system's reason.
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.Describe();
    EXPECT_NE(r.err.find("No space left"), std::string::npos) << r.Describe();
  }
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(
      StartDriven(game, {"--offscreen", "--screen", "270x480", "--seed", "1", "--data-dir", data.Path()}));
  game.answerTimeoutSeconds = 60;
  Step(game, 2);
  json a = game.Send({{"cmd", "screenshot"}, {"path", "/dev/full"}});
  // In a driven game the same failure is an answer and not the end of the run, so quitting still
  // gives 0.
  EXPECT_EQ(a.value("ok", true), false) << a.dump();
  EXPECT_NE(a.value("error", "").find("No space left"), std::string::npos) << a.dump();
  EXPECT_EQ(game.Quit(), 0);
}

// Writes `lines` to a script file in `dir` and returns its path.
std::string WriteScript(const TempDir& dir, const std::vector<std::string>& lines) {
  // The name is fixed, so a second script in the same folder replaces the first. The stream closes
  // on return, so the file is complete before a game reads it.
  std::string path = dir.File("script.jsonl");
  std::ofstream out(path);
  for (auto& l : lines) out << l << "\n";
  return path;
}

TEST(Script, RunsEveryLineAndTheSameSeedGivesTheSameRun) {
  TempDir scripts;
  std::vector<std::string> lines = {
      R"({"cmd":"step","frames":300})",
      R"({"cmd":"press","path":"Hud_Play/m_Play"})",
      R"({"cmd":"step","frames":90})",
      "",  // blank lines are skipped, not answered
      R"({"cmd":"drag","from":[300,1000],"to":[300,400],"frames":8})",
      R"({"cmd":"tap","x":700,"y":1200})",
      "not json",
      R"({"cmd":"touch","phase":"began","x":500,"y":1100})",
      R"({"cmd":"touch","phase":"moved","x":520,"y":700})",
      R"({"cmd":"touch","phase":"ended","x":520,"y":500})",
      R"({"cmd":"step","frames":240})",
      R"({"cmd":"state"})",
  };
  std::string script = WriteScript(scripts, lines);
  std::size_t commands = 0;
  // Counts the lines that are not blank, 11 of the 12, which is the number of answers due.
  for (auto& l : lines) commands += !l.empty();

  std::vector<RunResult> runs;
  for (int i = 0; i < 2; ++i) {
    // Each run gets a data folder of its own, so the second cannot start from progress the first
    // one saved. The script lives in a folder outside the loop because both runs read it.
    TempDir data;
    Launch launch;
    launch.args = {"--headless", "--seed", "5", "--data-dir", data.Path(), "--script", script};
    runs.push_back(RunGame(launch));
    const RunResult& r = runs.back();
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
    auto out = r.OutLines();
    ASSERT_EQ(out.size(), commands) << r.Describe();
    for (auto& line : out) EXPECT_TRUE(json::parse(line, nullptr, false).is_object()) << line;
    // Answers are numbered without the blank line: "not json" is the seventh line but answer 5,
    // the last touch is answer 8, the step of 240 is answer 9 and the state is answer 10. Adding
    // or removing a script line means renumbering these.
    EXPECT_EQ(json::parse(out[5]).value("ok", true), false) << "the bad line is answered with an error";
    // Input commands run their own frames, so the final frame follows from the answers before it.
    EXPECT_EQ(json::parse(out[9]).value("frame", -1), json::parse(out[8]).value("frame", -2) + 240);
    EXPECT_EQ(json::parse(out.back()).value("frame", -1), json::parse(out[9]).value("frame", -2));
  }
  EXPECT_EQ(json::parse(runs[0].OutLines().back()), json::parse(runs[1].OutLines().back()))
      << "same seed and script, different final snapshot";
  // This compares the full text of every answer. The two runs use different data folders, so an
  // answer that held the folder's path would fail here.
  EXPECT_EQ(runs[0].out, runs[1].out) << "same seed and script, different answers";
}

TEST(Script, OffscreenRunsTheSameGameAsHeadless) {
  TempDir scripts;
  std::string script = WriteScript(scripts, {
                                                R"({"cmd":"step","frames":300})",
                                                R"({"cmd":"press","path":"Hud_Play/m_Play"})",
                                                R"({"cmd":"step","frames":60})",
                                                R"({"cmd":"drag","from":[75,250],"to":[135,75],"frames":8})",
                                                R"({"cmd":"step","frames":120})",
                                                R"({"cmd":"state"})",
                                            });
  std::vector<std::string> outs;
  for (const char* mode : {"--headless", "--offscreen"}) {
    TempDir data;
    Launch launch;
    // Both modes get the same screen size because the drag is given in screen points: (75,250) and
    // (135,75) lie within 270x480. At another size the same script could touch something else.
    launch.args = {mode, "--screen", "270x480", "--seed", "4", "--data-dir", data.Path(), "--script", script};
    launch.timeoutSeconds = 60;
    RunResult r = RunGame(launch);
    ASSERT_EQ(r.exitCode, 0) << mode << "\n" << r.Describe();
    outs.push_back(r.out);
  }
  EXPECT_EQ(outs[0], outs[1]) << "rendering changed the game";
}

TEST(Script, MissingOrFolderScriptFailsWithOneLine) {
  TempDir data;
  TempDir folder;
  // A folder is a case of its own because Linux lets one be opened for reading and fails at the
  // read, so a check of the open alone would not notice it.
  for (const std::string& script : {data.File("no-such-script.jsonl"), folder.Path()}) {
    SCOPED_TRACE(script);
    Launch launch;
    launch.args = HeadlessArgs(data, {"--script", script});
    RunResult r = RunGame(launch);
    EXPECT_GT(r.exitCode, 0) << r.Describe();
    // No answers at all: the script is refused before any command runs.
    EXPECT_TRUE(r.out.empty()) << r.Describe();
    auto lines = r.ErrLines();
    // Exactly one line, so the game may not log anything else to standard error on this path.
    ASSERT_EQ(lines.size(), 1u) << r.Describe();
    EXPECT_NE(lines[0].find(script), std::string::npos) << r.Describe();
  }
}

// A script cut short or of other bytes than text is not the run it was meant to be: the lines before still
// run, and the exit says what was wrong. (A line that is no command is answered as in --drive.)
TEST(Script, OneThatIsNotAllCommandsFailsAfterRunningTheRest) {
  const std::string good = R"({"cmd":"step","frames":2})"
                           "\n";
  std::string binary;
  // 37 is odd, so the low bytes go through all 256 values before repeating, 16 times over in 4096.
  // NULs, line ends and bytes above 127 are thus all present, and the same on each run.
  for (int i = 0; i < 4096; ++i) binary += char((i * 37 + 11) % 256);
  // Each tail follows one good line. The first and last have no line end, the last being 8 MB of a
  // single letter, and both must be reported as cut short.
  struct Case {
    const char* label;
    std::string tail;
    const char* says;
  } cases[] = {{"cut short", R"({"cmd":"step","fra)", "cut short"},
               {"binary", binary, "not a text file"},
               {"a line with no end", std::string(8u << 20, 'x'), "cut short"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir data;
    const std::string script = data.File("run.jsonl");
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the game starts. Binary mode keeps the bytes as they are.
    std::ofstream(script, std::ios::binary) << good << c.tail;
    Launch launch;
    launch.args = HeadlessArgs(data, {"--script", script});
    RunResult r = RunGame(launch);
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    ASSERT_FALSE(r.OutLines().empty()) << r.Describe();
    // Frame 2 proves that the good line ran before the fault was reported. Later answers are left
    // unchecked, since the tail may produce some of its own.
    EXPECT_EQ(json::parse(r.OutLines()[0]).value("frame", -1), 2) << r.Describe();
    auto lines = r.ErrLines();
    ASSERT_EQ(lines.size(), 1u) << r.Describe();
    EXPECT_NE(lines[0].find(script), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
  }
}

}  // namespace
}  // namespace TrivaneE2e
