// Checks that kept entries come back only for the same build and recipe, that damage reads as missing, and
// that a folder that cannot be written costs nothing but the keeping.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/store/DiskCache.h"
#include "unit/ScratchFolder.h"

namespace Ostrel::Engine {
namespace {

using Testing::ReadFile;
using Testing::ScratchFolder;
using Testing::WriteFile;
namespace fs = std::filesystem;

// Runs the disk cache on scratch folders to pin down when an entry is given back, replaced or made
// again. Some tests write and read raw bytes under a key and a recipe; others go through Image,
// which calls a maker function when no usable entry is kept, and counters in the makers show
// whether that happened. Opening a second cache on the same folder proves that entries live on
// disk and not in the object. The pixels made here depend on the size alone, so remade images can
// be compared byte for byte.
ImageData Checker(int w, int h) {
  ImageData image{"checker", w, h, {}};
  for (int i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), {uint8_t(i), uint8_t(i * 7), 0, 255});
  return image;
}

// Every file of the folder but the cache's key.
std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> files;
  for (auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename() != "key") files.push_back(e.path().string());
  return files;
}

std::string OnlyEntry(const std::string& folder) {
  std::vector<std::string> files = Files(folder);
  EXPECT_EQ(files.size(), 1u);
  return files.empty() ? std::string() : files[0];
}

TEST(DiskCache, EntryComesBackOnlyForTheSameBuildAndRecipe) {
  ScratchFolder scratch;
  const std::string folder = scratch / "cache";
  const std::vector<uint8_t> bytes = {1, 2, 3, 0, 255};
  DiskCache cache(folder, "build A");
  ASSERT_TRUE(cache.Write("glyphs", "font 1", bytes));

  std::vector<uint8_t> out;
  ASSERT_TRUE(DiskCache(folder, "build A").Read("glyphs", "font 1", out));
  EXPECT_EQ(out, bytes);
  EXPECT_FALSE(cache.Read("glyphs", "font 2", out)) << "another recipe";
  EXPECT_FALSE(DiskCache(folder, "build B").Read("glyphs", "font 1", out)) << "another build";
  EXPECT_FALSE(cache.Read("icons", "font 1", out)) << "another key";

  // A newer entry replaces the old one whole, and an empty payload is a payload.
  ASSERT_TRUE(cache.Write("glyphs", "font 2", {}));
  EXPECT_FALSE(cache.Read("glyphs", "font 1", out));
  out = {9};
  EXPECT_TRUE(cache.Read("glyphs", "font 2", out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(Files(folder).size(), 1u) << "no temporary file left";
}

TEST(DiskCache, DamagedEntryReadsAsMissingAndIsMadeAgain) {
  ScratchFolder scratch;
  DiskCache cache(scratch / "cache", "build");
  int made = 0;
  auto make = [&] {
    ++made;
    return Checker(8, 4);
  };
  const ImageData first = cache.Image("bg", "v1", make);
  const std::string path = OnlyEntry(scratch / "cache");
  const std::string good = ReadFile(path);

  std::string flipped = good;
  flipped[flipped.size() - 5] ^= 0x40;
  // The same entry as kept under another user's key: a forgery whose checksum is right for that key.
  std::string forged;
  {
    ScratchFolder other;
    DiskCache(other / "cache", "build").Image("bg", "v1", make);
    forged = ReadFile(OnlyEntry(other / "cache"));
  }
  const std::string copy = scratch / "good-copy";
  WriteFile(copy, good);
  struct Damage {
    const char* what;
    std::function<void(const std::string& path)> put;
  };
  auto bytes = [](std::string b) { return [b](const std::string& path) { WriteFile(path, b); }; };
  const Damage damages[] = {
      {"cut short", bytes(good.substr(0, good.size() - 1))},
      {"one payload byte changed", bytes(flipped)},
      {"longer than written", bytes(good + "x")},
      {"empty", bytes("")},
      {"not an entry", bytes("PNG and other things")},
      {"made under another key", bytes(forged)},
      {"a link to a good copy", [&](const std::string& path) { fs::create_symlink(copy, path); }},
      {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& path) { fs::create_directory(path); }},
      {"larger than any entry",
       [&](const std::string& path) {
         WriteFile(path, good);
         fs::resize_file(path, DiskCache::MaxEntryBytes + 1);
       }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    fs::remove_all(path);
    d.put(path);
    std::vector<uint8_t> out;
    EXPECT_FALSE(cache.Read("bg", "v1", out));
    made = 0;
    ImageData again = cache.Image("bg", "v1", make);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(again.rgba, first.rgba);
    if (fs::is_directory(path)) continue;  // nothing can be renamed over a folder; it stays a miss
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(ReadFile(path), good) << "the damaged entry is written anew";
  }
}

// Under any umask the folder, its key and its entries are for their user alone; a folder an older run left
// open to others is closed again before anything in it is trusted.
TEST(DiskCache, FolderAndEntriesAreTheUsersAlone) {
  ScratchFolder scratch;
  const std::string folder = scratch / "made/cache";
  struct NoUmask {
    mode_t was = ::umask(0);
    ~NoUmask() { ::umask(was); }
  } noUmask;
  auto mode = [](const std::string& p) { return int(fs::status(p).permissions() & fs::perms::all); };
  {
    DiskCache cache(folder, "build");
    ASSERT_TRUE(cache.Write("k", "r", {1, 2}));
    EXPECT_EQ(mode(scratch / "made"), 0700);
    EXPECT_EQ(mode(folder), 0700);
    for (const std::string& f : Files(folder)) EXPECT_EQ(mode(f), 0600) << f;
    EXPECT_EQ(mode(folder + "/key"), 0600);
  }
  fs::permissions(folder, fs::perms::all);
  std::vector<uint8_t> out;
  EXPECT_TRUE(DiskCache(folder, "build").Read("k", "r", out));
  EXPECT_EQ(mode(folder), 0700);
  // A key others could have read or written is replaced: what was kept under it is made again.
  fs::permissions(folder + "/key", fs::perms::group_read, fs::perm_options::add);
  EXPECT_FALSE(DiskCache(folder, "build").Read("k", "r", out));
  EXPECT_EQ(mode(folder + "/key"), 0600);
}

TEST(DiskCache, ImageIsMadeOnceAndKeptWithItsNameAndSize) {
  ScratchFolder scratch;
  int made = 0;
  auto make = [&] {
    ++made;
    return Checker(5, 3);
  };
  ImageData a = DiskCache(scratch / "c", "b").Image("icon", "r", make);
  // This is a new cache object, so the image can only come from the folder; the counter staying at
  // 1 confirms it.
  ImageData b = DiskCache(scratch / "c", "b").Image("icon", "r", make);
  EXPECT_EQ(made, 1);
  // The name is the one the maker gave the image, not the key "icon" it was stored under.
  EXPECT_EQ(b.name, "checker");
  EXPECT_EQ(b.width, 5);
  EXPECT_EQ(b.height, 3);
  EXPECT_EQ(b.rgba, a.rgba);

  // A malformed image is handed back as made and never kept.
  auto broken = [&] {
    ++made;
    // A 4x4 image needs 64 bytes and this one has 10, so its size and its pixels disagree.
    return ImageData{"broken", 4, 4, std::vector<uint8_t>(10, 1)};
  };
  made = 0;
  DiskCache(scratch / "c", "b").Image("broken", "r", broken);
  EXPECT_EQ(DiskCache(scratch / "c", "b").Image("broken", "r", broken).rgba.size(), 10u);
  // Two calls to the maker show that the first result was not kept, although both callers received
  // it.
  EXPECT_EQ(made, 2);
}

TEST(DiskCache, UnusableFolderKeepsNothingAndStillGivesTheImage) {
  ScratchFolder scratch;
  WriteFile(scratch / "file", "not a folder");
  for (const std::string& folder : {scratch / "file", std::string()}) {
    SCOPED_TRACE(folder);
    DiskCache cache(folder, "build");
    EXPECT_FALSE(cache.Write("k", "r", {1}));
    std::vector<uint8_t> out;
    EXPECT_FALSE(cache.Read("k", "r", out));
    EXPECT_EQ(cache.Image("k", "r", [] { return Checker(2, 2); }).rgba, Checker(2, 2).rgba);
  }
  // The cache must leave a file that stands in its way untouched, not replace it with a folder.
  EXPECT_EQ(ReadFile(scratch / "file"), "not a folder");
}

// Two runs in one process share neither their cache nor their glyph atlas: each keeps to the folder it was
// started with, and letters one run's texts bring are baked into its atlas alone.
TEST(DiskCache, EachRuntimeHasItsOwnCacheAndGlyphAtlas) {
  ScratchFolder scratch;
  Runtime a(1, {}, scratch / "a"), b(2, {}, scratch / "b");
  ASSERT_TRUE(a.Cache().Write("k", "r", {1, 2}));
  std::vector<uint8_t> out;
  EXPECT_FALSE(b.Cache().Read("k", "r", out));
  EXPECT_TRUE(a.Cache().Read("k", "r", out));
  EXPECT_TRUE(Files(scratch / "b").empty());

  constexpr uint32_t Zhe = 0x416;  // a Cyrillic letter, not among the atlas's own
  Runtime c(3), d(4);
  c.Fonts().Include({Zhe});
  ASSERT_TRUE(c.Fonts().Atlas().Ok()) << c.Fonts().Atlas().Error();
  EXPECT_EQ(c.Fonts().Atlas().Face(true).glyphs.count(Zhe), 1u);
  EXPECT_EQ(d.Fonts().Atlas().Face(true).glyphs.count(Zhe), 0u);
  EXPECT_NE(&c.Fonts().Atlas(), &d.Fonts().Atlas());
}

TEST(DiskCache, DefaultPathFollowsXdgCacheHomeOnlyWhenAbsolute) {
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    std::string expected;
  };
  const Case cases[] = {{"/var/xdg", "/home/p", "/var/xdg/trivane"},
                        {nullptr, "/home/p", "/home/p/.cache/trivane"},
                        {"relative", "/home/p", "/home/p/.cache/trivane"},
                        {nullptr, nullptr, ""}};
  const char* oldXdg = std::getenv("XDG_CACHE_HOME");
  const char* oldHome = std::getenv("HOME");
  // The values are copied because later setenv calls may invalidate what getenv returned. The old
  // pointers are used afterwards only to tell unset from set.
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
  // A null value removes the variable, which keeps "unset" distinct from "set but empty" both in
  // the cases and when restoring.
  auto put = [](const char* name, const char* value) { value ? ::setenv(name, value, 1) : ::unsetenv(name); };
  for (const Case& c : cases) {
    put("XDG_CACHE_HOME", c.xdg);
    put("HOME", c.home);
    EXPECT_EQ(DiskCache::DefaultPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  put("XDG_CACHE_HOME", oldXdg ? savedXdg.c_str() : nullptr);
  put("HOME", oldHome ? savedHome.c_str() : nullptr);
}

TEST(DiskCache, BuildStampNamesThisBuild) {
  const std::string stamp = DiskCache::BuildStamp();
  EXPECT_FALSE(stamp.empty());
  // The stamp has to be stable within a run: entries are matched by build, so a changing value
  // would make them unreadable.
  EXPECT_EQ(DiskCache::BuildStamp(), stamp);
}

}  // namespace
}  // namespace Ostrel::Engine
