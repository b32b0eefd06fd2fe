// The files the game keeps for itself (log, analytics, cache entries) met as something else: a pipe never
// holds the game, a link planted in their place is never written through, and what the game makes is its
// user's alone whatever the umask.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "E2eSupport.h"

namespace TrivaneE2e {
namespace {

namespace fs = std::filesystem;

struct Place {
  const char* label;
  const char* file;  // under the data folder, or the cache folder for "cache/..."
};

void PrintTo(const Place& p, std::ostream* os) { *os << p.label; }

enum class Planted { Pipe, Link };

class GameFiles : public ::testing::TestWithParam<std::tuple<Place, Planted>> {};

// A won level writes the log, the analytics events and the cache entries of the kinds it played.
RunResult PlayOneLevel(const TempDir& dir) {
  Launch run;
  run.drive = false;
  run.args = {"--headless", "--bot", "--levels", "1", "--seed", "5", "--data-dir", dir.File("data")};
  run.env = {"XDG_CACHE_HOME=" + dir.File("xdg")};
  run.timeoutSeconds = 60;
  return RunGame(run);
}

TEST_P(GameFiles, InTheWayNeitherHoldTheGameNorAreWrittenThrough) {
  const auto& [place, planted] = GetParam();
  TempDir dir;
  const std::string file = std::string(place.file).rfind("cache/", 0) == 0
                               ? dir.File("xdg/trivane/" + std::string(place.file).substr(6))
                               : dir.File("data/" + std::string(place.file));
  fs::create_directories(fs::path(file).parent_path());
  const std::string outside = dir.File("someone-elses-file");
  std::ofstream(outside) << "not the game's\n";
  if (planted == Planted::Pipe)
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  else
    fs::create_symlink(outside, file);

  RunResult r = PlayOneLevel(dir);
  EXPECT_FALSE(r.timedOut) << r.Describe();
  EXPECT_EQ(r.exitCode, 0) << r.Describe();
  ASSERT_EQ(r.OutLines().size(), 1u) << r.Describe();
  EXPECT_EQ(json::parse(r.OutLines()[0]).value("result", ""), "won") << r.Describe();
  EXPECT_EQ(ReadFile(outside), "not the game's\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, GameFiles,
    ::testing::Combine(::testing::Values(Place{"Log", "trivane.log"}, Place{"Analytics", "analytics.jsonl"},
                                         Place{"CacheEntry", "cache/item-model-Apple.cache"}),
                       ::testing::Values(Planted::Pipe, Planted::Link)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).label) +
             (std::get<1>(info.param) == Planted::Pipe ? "Pipe" : "Link");
    });

TEST(GameFiles, WhatTheGameMakesIsItsUsersAloneWhateverTheUmask) {
  struct NoUmask {
    mode_t was = ::umask(0);
    ~NoUmask() { ::umask(was); }
  } noUmask;
  TempDir dir;
  RunResult r = PlayOneLevel(dir);
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  auto mode = [](const fs::path& p) { return int(fs::status(p).permissions() & fs::perms::all); };
  EXPECT_EQ(mode(dir.File("data")), 0700);
  EXPECT_EQ(mode(dir.File("xdg/trivane")), 0700);
  int files = 0;
  for (const std::string& folder : {dir.File("data"), dir.File("xdg/trivane")})
    for (const auto& e : fs::directory_iterator(folder)) {
      if (e.is_directory()) continue;
      EXPECT_EQ(mode(e.path()), 0600) << e.path();
      ++files;
    }
  for (const char* name : {"trivane.db", "trivane.log", "analytics.jsonl"})
    EXPECT_TRUE(fs::exists(dir.File("data/") + name)) << name;
  EXPECT_GT(files, 4);
}

}  // namespace
}  // namespace TrivaneE2e
