// Checks where the data folder defaults to, how it is created and refused, and that only one game holds it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/store/DataFolder.h"
#include "unit/ScratchFolder.h"

namespace Ostrel::Engine {
namespace {

using Testing::ScratchFolder;
using Testing::WriteFile;

// Sets or unsets an environment variable for one scope.
class EnvOverride {
 public:
  EnvOverride(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvOverride() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataFolder, DefaultPathFollowsXdgDataHomeOnlyWhenAbsolute) {
  struct Case {
    std::optional<std::string> xdg;
    std::string expected;
  };
  const Case cases[] = {
      {"/var/xdg", "/var/xdg/trivane"},
      {std::nullopt, "/home/player/.local/share/trivane"},
      {"", "/home/player/.local/share/trivane"},
      {"relative/xdg", "/home/player/.local/share/trivane"},
  };
  EnvOverride home("HOME", "/home/player");
  for (const Case& c : cases) {
    EnvOverride xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(DataFolder::DefaultPath(), c.expected) << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)");
  }
  // A HOME that is not an absolute path would put the save wherever the game is started: the user's home
  // from the system's user list instead.
  EnvOverride xdg("XDG_DATA_HOME", std::nullopt);
  for (const char* relative : {"relative/home", "", "."}) {
    EnvOverride odd("HOME", relative);
    const std::string path = DataFolder::DefaultPath();
    EXPECT_EQ(path.front(), '/') << "HOME=" << relative << " gave " << path;
    EXPECT_EQ(path.find("relative"), std::string::npos) << path;
  }
}

TEST(DataFolder, CreatesMissingFolderWithItsParents) {
  ScratchFolder scratch;
  std::string path = scratch / "a/b/trivane";
  DataFolder folder;
  std::string error;
  ASSERT_TRUE(folder.Open(path, error)) << error;
  EXPECT_TRUE(folder.IsOpen());
  EXPECT_EQ(folder.Path(), path);
  EXPECT_TRUE(std::filesystem::is_directory(path));

  // An existing folder opens just as well.
  DataFolder again;
  folder.Close();
  EXPECT_TRUE(again.Open(path, error)) << error;
}

TEST(DataFolder, UnusablePathFailsWithOneLine) {
  ScratchFolder scratch;
  WriteFile(scratch / "file", "not a folder");
  const std::string cases[] = {scratch / "file", scratch / "file/inside", ""};
  for (const std::string& path : cases) {
    DataFolder folder;
    std::string error;
    EXPECT_FALSE(folder.Open(path, error)) << path;
    EXPECT_FALSE(folder.IsOpen());
    EXPECT_FALSE(error.empty()) << path;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

TEST(DataFolder, SecondOpenInTheSameProcessIsRefusedAndTheFirstKeepsTheLock) {
  ScratchFolder scratch;
  std::string path = scratch / "data";
  std::string error;
  auto first = std::make_unique<DataFolder>();
  ASSERT_TRUE(first->Open(path, error)) << error;

  DataFolder second;
  EXPECT_FALSE(second.Open(path, error));
  EXPECT_EQ(error, "data folder " + path + " is already in use by another running game");
  EXPECT_FALSE(second.IsOpen());

  // Nothing inside the folder holds the lock, so clearing it out does not free the folder.
  WriteFile(path + "/trivane.lock", "");
  for (const auto& entry : std::filesystem::directory_iterator(path))
    std::filesystem::remove_all(entry.path());
  EXPECT_FALSE(second.Open(path, error));

  // The refused attempts must not have dropped the first holder's lock.
  EXPECT_TRUE(first->IsOpen());
  EXPECT_EQ(first->Path(), path);
  DataFolder third;
  EXPECT_FALSE(third.Open(path, error));

  first.reset();
  EXPECT_TRUE(third.Open(path, error)) << error;
}

TEST(DataFolder, LockOfAnotherProcessIsRefusedAndFreedWhenThatProcessDies) {
  ScratchFolder scratch;
  std::string path = scratch / "data";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DataFolder held;
    std::string ignored;
    char ok = held.Open(path, ignored) ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  // Kills the child however this test ends, so a failed check never leaves it waiting.
  struct Reaper {
    pid_t pid;
    void Kill() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      pid = 0;
    }
    ~Reaper() { Kill(); }
  } reaper{child};
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(ok, 'y');

  DataFolder mine;
  std::string error;
  EXPECT_FALSE(mine.Open(path, error));
  EXPECT_EQ(error, "data folder " + path + " is already in use by another running game");

  // A game that crashed must not leave the folder locked.
  reaper.Kill();
  EXPECT_TRUE(mine.Open(path, error)) << error;
}

}  // namespace
}  // namespace Ostrel::Engine
