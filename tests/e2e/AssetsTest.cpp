// The content folder given with --assets: a changed copy runs without a rebuild, a broken one (settings, item
// kinds, models) stops start-up with one line naming the file.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "E2eSupport.h"

namespace TrivaneE2e {
namespace {

namespace fs = std::filesystem;

// A copy of the source tree's assets in a folder of its own.
struct AssetsCopy {
  TempDir dir;
  std::string Path() const { return dir.File("assets"); }
  std::string File(const std::string& name) const { return Path() + "/" + name; }
  AssetsCopy() { fs::copy(TRIVANE_SOURCE_ASSETS, Path(), fs::copy_options::recursive); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary | std::ios::trunc) << bytes;
  }
  // Replaces the first `from` in that file; false when it is not there.
  bool Change(const std::string& name, const std::string& from, const std::string& to) const {
    std::string text = ReadFile(File(name));
    auto at = text.find(from);
    if (at == std::string::npos) return false;
    Write(name, text.replace(at, from.size(), to));
    return true;
  }
};

RunResult RunWithAssets(const AssetsCopy& assets, const TempDir& data) {
  Launch launch;
  launch.drive = false;
  launch.args = {"--headless", "--frames", "5", "--data-dir", data.Path(), "--assets", assets.Path()};
  return RunGame(launch);
}

enum class How { Remove, Write, Pipe, Huge };

struct Breakage {
  const char* label;
  const char* file;  // the file the copy breaks, and that the reason names
  How how;
  std::string bytes;      // what How::Write puts there
  const char* says = "";  // a part of the reason, when it matters
};

void PrintTo(const Breakage& c, std::ostream* os) { *os << c.label; }

class BrokenAssets : public ::testing::TestWithParam<Breakage> {};

TEST_P(BrokenAssets, StopStartUpWithOneLineNamingTheFile) {
  AssetsCopy assets;
  TempDir data;
  const Breakage& b = GetParam();
  const std::string path = assets.File(b.file);
  switch (b.how) {
    case How::Remove:
      fs::remove(path);
      break;
    case How::Write:
      assets.Write(b.file, b.bytes);
      break;
    case How::Pipe:
      fs::remove(path);
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      break;
    case How::Huge:
      fs::resize_file(path, std::uintmax_t(1) << 30);
      break;  // sparse: no disk is used
  }
  RunResult r = RunWithAssets(assets, data);
  EXPECT_GT(r.exitCode, 0) << r.Describe();
  EXPECT_EQ(r.signal, 0) << r.Describe();
  auto lines = r.ErrLines();
  ASSERT_EQ(lines.size(), 1u) << r.Describe();
  EXPECT_NE(lines[0].find(b.file), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(b.says), std::string::npos) << lines[0];
}

const std::string Deep = std::string(100000, '[') + std::string(100000, ']');

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenAssets,
    ::testing::Values(
        Breakage{"SettingsMissing", "app.json", How::Remove, ""},
        Breakage{"SettingsNotJson", "app.json", How::Write, "{\"displayName\":"},
        Breakage{"SettingsWrongShape", "app.json", How::Write, "[1, 2]"},
        Breakage{"SettingsPipe", "app.json", How::Pipe, "", "not a regular file"},
        Breakage{"KindsMissing", "items/kinds.json", How::Remove, ""},
        Breakage{"KindsNotJson", "items/kinds.json", How::Write, "{\"kinds\": ["},
        Breakage{"KindsUnknownKey", "items/kinds.json", How::Write, "{\"kinds\": [], \"kind\": 1}"},
        Breakage{"KindsPipe", "items/kinds.json", How::Pipe, "", "not a regular file"},
        Breakage{"KindsHuge", "items/kinds.json", How::Huge, "", "larger than 16 MB"},
        Breakage{"KindsModelNestedDeep", "items/kinds.json", How::Write,
                 "{\"kinds\": [{\"name\": \"Apple\", \"model\": " + Deep + "}]}", "nested"},
        Breakage{"KindsKeyTwice", "items/kinds.json", How::Write, "{\"kinds\": [], \"kinds\": []}", "twice"},
        Breakage{"SoundsMissing", "sounds.json", How::Remove, ""},
        Breakage{"SoundsUnknownKey", "sounds.json", How::Write,
                 "{\"clips\": {\"a\": {\"seconds\": 1, \"peak\": 0.5, \"parts\": [], \"loud\": 1}}}", "loud"},
        Breakage{"SoundsPipe", "sounds.json", How::Pipe, "", "not a regular file"},
        Breakage{"ModelMissing", "items/models/Snowman.glb", How::Remove, ""},
        Breakage{"ModelDamaged", "items/models/Acorn.glb", How::Write, "glTF, but nothing more"},
        Breakage{"ModelPipe", "items/models/Acorn.glb", How::Pipe, "", "not a regular file"},
        Breakage{"ModelHuge", "items/models/Acorn.glb", How::Huge, "", "larger than 64 MB"},
        Breakage{"StyleSheetMissing", "screens/style.json", How::Remove, ""},
        Breakage{"StyleSheetPipe", "screens/style.json", How::Pipe, "", "not a regular file"},
        Breakage{"ScreenNotJson", "screens/Popup_Pause.json", How::Write, "{\"screen\": \"Popup_Pause\","},
        Breakage{"ScreenHuge", "screens/Popup_Pause.json", How::Huge, "", "larger than"},
        Breakage{"ScreenOfAnotherShape", "screens/Hud_Play.json", How::Write,
                 "{\"screen\": \"Hud_Play\", \"children\": [{\"name\": \"m_Play\"}]}"},
        Breakage{"EnglishMissing", "strings/en.json", How::Remove, ""},
        Breakage{"LanguageLacksKeys", "strings/de.json", How::Write, "{\"language.name\": \"Deutsch\"}",
                 "missing key"},
        Breakage{"LanguagePipe", "strings/fr.json", How::Pipe, "", "not a regular file"}),
    [](const ::testing::TestParamInfo<Breakage>& info) { return std::string(info.param.label); });

// A new string file is a new language: the settings take it and the game shows it.
TEST(Assets, ACopyWithAnotherLanguageSpeaksIt) {
  AssetsCopy assets;
  json dutch = json::parse(ReadFile(assets.File("strings/en.json")));
  dutch["language.name"] = "Nederlands";
  dutch["hud.level"] = "Niveau {n}";
  assets.Write("strings/nl.json", dutch.dump());
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(
      StartDriven(game, HeadlessArgs(data, {"--assets", assets.Path(), "--set", "Key_Setting_Language=nl"})));
  Step(game, 60);
  json s = State(game);
  EXPECT_EQ(s["settings"].value("language", ""), "nl");
  EXPECT_EQ(s["hud"].value("levelText", ""), "Niveau 1");
  EXPECT_EQ(game.Quit(), 0);
}

TEST(Assets, ACopyWithOtherKindsPlaysThemWithoutARebuild) {
  // Four kinds, one of them renamed: the first level, which has four turns, throws exactly these.
  AssetsCopy assets;
  json kinds = json::parse(ReadFile(assets.File("items/kinds.json")));
  kinds["kinds"].erase(kinds["kinds"].begin() + 4, kinds["kinds"].end());
  kinds["kinds"][0]["name"] = "GreenApple";
  kinds["kinds"][0]["model"]["parts"][0]["color"] = "Green";
  assets.Write("items/kinds.json", kinds.dump());
  std::set<std::string> want;
  for (auto& k : kinds["kinds"]) want.insert(k["name"].get<std::string>());

  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(
      StartDriven(game, HeadlessArgs(data, {"--assets", assets.Path(), "--set", "Key_Setting_Tutorial=0"})));
  E2E_REQUIRE_SCREENS(game);
  Step(game, 300);
  json pressed = game.Send({{"cmd", "press"}, {"path", "Hud_Play/m_Play"}});
  ASSERT_TRUE(pressed.value("ok", false)) << pressed.dump();
  Step(game, 30);
  std::set<std::string> drawn;
  const json state = State(game);
  for (auto& item : state["items"]) drawn.insert(item["name"].get<std::string>());
  EXPECT_EQ(drawn, want);
}

TEST(Assets, AnUnchangedCopyRuns) {
  AssetsCopy assets;
  TempDir data;
  RunResult r = RunWithAssets(assets, data);
  EXPECT_EQ(r.exitCode, 0) << r.Describe();
}

// The play button of the start panel, moved and relabelled in a copy, shows so when the game starts on it.
TEST(Assets, AChangedCopyShowsItsChangeWithoutARebuild) {
  const std::string play = R"("name": "m_Play", "kind": "pillButton", "style": "pill", "pos": [0, -340])";
  AssetsCopy moved;
  ASSERT_TRUE(moved.Change("screens/Hud_Play.json", play,
                           R"("name": "m_Play", "kind": "pillButton", "style": "pill", "pos": [0, -500])"));
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, {"--assets", moved.Path()})));
  Step(game, 120);
  json found = game.Send({{"cmd", "find"}, {"name", "m_Play"}});
  ASSERT_EQ(found["objects"].size(), 1u) << found.dump();
  // 1080x1920 headless: the canvas's centre 960 up, the button 500 below it.
  EXPECT_NEAR(found["objects"][0]["screen"][1].get<double>(), 460, 2) << found.dump();
  EXPECT_EQ(game.Quit(), 0);

  // The same frame from an unchanged copy, from one with only a note added and from one with another label:
  // only the label changes the picture.
  AssetsCopy same, noted, relabelled;
  ASSERT_TRUE(noted.Change("screens/Hud_Play.json", play, play + R"(, "note": "the big green one")"));
  ASSERT_TRUE(relabelled.Change("strings/en.json", R"("start.playLevel": "Level {n}")",
                                R"("start.playLevel": "GO {n}!")"));
  std::vector<std::string> shots;
  for (const AssetsCopy* copy : {&same, &noted, &relabelled}) {
    Launch launch;
    launch.drive = false;
    shots.push_back(copy->File("shot.png"));
    launch.args = {"--offscreen",
                   "--screen",
                   "270x480",
                   "--seed",
                   "3",
                   "--frames",
                   "90",
                   "--screenshot",
                   shots.back(),
                   "--data-dir",
                   copy->dir.File("data"),
                   "--assets",
                   copy->Path()};
    launch.timeoutSeconds = 60;
    RunResult r = RunGame(launch);
    ASSERT_EQ(r.exitCode, 0) << r.Describe();
  }
  EXPECT_TRUE(ReadFile(shots[0]) == ReadFile(shots[1])) << "a note changed the picture";
  EXPECT_FALSE(ReadFile(shots[0]) == ReadFile(shots[2])) << "the new label did not show";
}

}  // namespace
}  // namespace TrivaneE2e
