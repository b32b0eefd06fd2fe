// What the game keeps in its cache folder: nothing from a run that shows nothing, and pictures that look the
// same whether they were painted, read back, or painted again over a damaged copy.
#include <filesystem>

#include "E2eSupport.h"

namespace TrivaneE2e {
namespace {

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().string());
  return names;
}

TEST(Cache, HeadlessRunPaintsAndKeepsNothing) {
  TempDir dir;
  Launch run;
  run.args = {"--headless", "--frames", "30", "--data-dir", dir.File("data")};
  run.env = {"XDG_CACHE_HOME=" + dir.File("cache")};
  RunResult r = RunGame(run);
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  EXPECT_TRUE(Entries(dir.File("cache/trivane")).empty());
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
