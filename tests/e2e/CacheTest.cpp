// What the game keeps in its cache folder: no picture from a run that shows nothing, and pictures and plays
// that come out the same whether what they need was made, read back, or made again over a damaged copy.
#include <filesystem>

#include "E2eSupport.h"

namespace TrivaneE2e {
namespace {

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().filename() != "key") names.push_back(e.path().string());  // the cache's own secret
  return names;
}

// Headless needs the items' models for their colliders, but no picture.
TEST(Cache, HeadlessRunPaintsNothingAndPlaysTheSameFromItsKeptModels) {
  TempDir dir;
  auto play = [&](const std::string& name) {
    Launch run;
    run.args = {"--headless", "--bot", "--levels", "1", "--seed", "11", "--data-dir", dir.File(name)};
    run.env = {"XDG_CACHE_HOME=" + dir.File("cache")};
    RunResult r = RunGame(run);
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    return r.out;
  };
  const std::string cold = play("cold");
  ASSERT_NE(cold.find("\"result\""), std::string::npos) << cold;
  const std::vector<std::string> kept = Entries(dir.File("cache/trivane"));
  ASSERT_FALSE(kept.empty());
  for (const std::string& path : kept)
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("item-model-", 0), 0u) << path;
  EXPECT_EQ(play("warm"), cold);

  for (const std::string& path : kept) {
    std::string bytes = ReadFile(path);
    bytes[bytes.size() / 2] ^= 0x5A;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  EXPECT_EQ(play("damaged"), cold);
}

TEST(Cache, OffscreenPictureIsTheSameFromAColdAWarmAndADamagedCache) {
  TempDir dir;
  auto shot = [&](const std::string& name) {
    Launch run;
    run.args = {"--offscreen",
                "--screen",
                "270x480",
                "--frames",
                "60",
                "--seed",
                "3",
                "--screenshot",
                dir.File(name),
                "--data-dir",
                dir.File("data-" + name)};
    run.env = {"XDG_CACHE_HOME=" + dir.File("cache")};
    run.timeoutSeconds = 120;
    RunResult r = RunGame(run);
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    return ReadFile(dir.File(name));
  };
  const std::string cold = shot("cold.png");
  ASSERT_FALSE(cold.empty());
  const std::vector<std::string> kept = Entries(dir.File("cache/trivane"));
  ASSERT_FALSE(kept.empty()) << "the start screen's background and icon are kept";
  EXPECT_EQ(shot("warm.png"), cold);

  for (const std::string& path : kept) {
    std::string bytes = ReadFile(path);
    bytes[bytes.size() / 2] ^= 0x5A;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  EXPECT_EQ(shot("damaged.png"), cold);
}

}  // namespace
}  // namespace TrivaneE2e
