// Checks the log's line formats, counters, file appending and rotation, excerpts, echo switch and whole
// lines under threads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "unit/ScratchFolder.h"

namespace Ostrel::Engine {
namespace {

using Testing::ReadFile;
using Testing::ScratchFolder;

// The fixture turns the echo off and has the log copy its lines into the vector, so a test can
// compare exact text while it drives the log through static calls. That log state is shared by the
// whole process and outlives one test, so TearDown detaches the vector and closes the file before
// the fixture's members are destroyed. File tests open a log inside the scratch folder and read it
// back as plain bytes, while others look at the captured lines or at standard error.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::SetCapture(&lines);
  }
  void TearDown() override {
    Log::SetCapture(nullptr);
    Log::CloseFile();
    Log::SetEcho(true);
  }

  std::vector<std::string> lines;
  ScratchFolder folder;
};

TEST_F(LogTest, FormatsEachLevelAndCountsOnlyWarningsAndErrors) {
  // The counters carry over from earlier tests in the same process, so only the differences are
  // compared.
  int warnings = Log::WarningCount();
  int errors = Log::ErrorCount();

  Log::Info("Continue");
  Log::Warning("clip 'x' missing");
  Log::Error("GameMgr == null.");
  Log::Info("Show Ads");

  // Only warnings and errors get a prefix, and it is part of the captured text.
  EXPECT_EQ(lines, (std::vector<std::string>{"Continue", "warning: clip 'x' missing",
                                             "error: GameMgr == null.", "Show Ads"}));
  EXPECT_EQ(Log::WarningCount(), warnings + 1);
  EXPECT_EQ(Log::ErrorCount(), errors + 1);
}

TEST_F(LogTest, DebugLinesAreWrittenOnlyWhileVerbose) {
  std::string path = folder / "trivane.log";
  std::string error;
  ASSERT_TRUE(Log::OpenFile(path, error)) << error;
  Log::Debug("Move");
  Log::Info("Continue");
  Log::SetVerbose(true);
  Log::Debug("Stationary");
  // TearDown does not reset verbosity, so it is switched off here. The line after it then shows
  // that debug output stops again.
  Log::SetVerbose(false);
  Log::Debug("End");
  EXPECT_EQ(lines, (std::vector<std::string>{"Continue", "Stationary"}));
  EXPECT_EQ(ReadFile(path), "Continue\nStationary\n");
}

TEST_F(LogTest, FileGetsEachLineAtOnceAndIsAppendedToOnReopen) {
  std::string path = folder / "trivane.log";
  std::string error;
  ASSERT_TRUE(Log::OpenFile(path, error)) << error;
  Log::Info("Continue");
  // Read while still open: the line must already be in the file, not in a buffer.
  EXPECT_EQ(ReadFile(path), "Continue\n");

  Log::CloseFile();
  // Logged between close and reopen, this line reaches the capture but must be absent from the
  // file, while the text from before the close must survive the second open.
  Log::Info("not in the file");
  ASSERT_TRUE(Log::OpenFile(path, error)) << error;
  Log::Warning("second run");
  EXPECT_EQ(ReadFile(path), "Continue\nwarning: second run\n");
}

TEST_F(LogTest, UnopenableFileIsOneLineErrorAndLoggingGoesOn) {
  // Neither parent folder exists, and opening must fail rather than create them.
  std::string path = folder / "missing/dir/trivane.log";
  std::string error;
  EXPECT_FALSE(Log::OpenFile(path, error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);

  Log::Info("still logging");
  EXPECT_EQ(lines.back(), "still logging");
}

TEST_F(LogTest, EchoToStandardErrorCanBeSwitchedOff) {
  Log::SetEcho(true);
  ::testing::internal::CaptureStderr();
  Log::Info("Show Inter");
  Log::Error("boom");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Show Inter\nerror: boom\n");

  Log::SetEcho(false);
  ::testing::internal::CaptureStderr();
  Log::Info("quiet");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(lines.back(), "quiet");
}

TEST_F(LogTest, FileIsRotatedAtItsLimitKeepingOnePreviousFile) {
  std::string path = folder / "trivane.log";
  std::string error;
  // A file left by an earlier run counts towards the limit.
  Testing::WriteFile(path, std::string(50, 'x') + "\n");
  ASSERT_TRUE(Log::OpenFile(path, error, 100)) << error;
  // The old file holds 51 bytes with its newline and this line adds 41, which gives 92.
  Log::Info(std::string(40, 'a'));  // 92 bytes: fits
  Log::Info(std::string(40, 'b'));  // would pass 100: the file moves to .1
  EXPECT_EQ(ReadFile(path + ".1"), std::string(50, 'x') + "\n" + std::string(40, 'a') + "\n");
  EXPECT_EQ(ReadFile(path), std::string(40, 'b') + "\n");
  // The current file has 41 bytes and this line needs 71, so 112 passes the limit of 100. The b
  // file replaces the older .1.
  Log::Info(std::string(70, 'c'));  // only one previous file is kept
  EXPECT_EQ(ReadFile(path + ".1"), std::string(40, 'b') + "\n");
  EXPECT_EQ(ReadFile(path), std::string(70, 'c') + "\n");
  Log::Info(std::string(150, 'd'));  // a line longer than the limit still gets written whole
  EXPECT_EQ(ReadFile(path), std::string(150, 'd') + "\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".2"));
}

TEST_F(LogTest, ExcerptsAndOverlongLinesStayShortAndOnOneLine) {
  EXPECT_EQ(Log::Excerpt("bg2"), "bg2");
  // Newline, tab and the delete character each become one question mark, so the length stays the
  // same.
  EXPECT_EQ(Log::Excerpt("two\nlines\tand\x7f"), "two?lines?and?");
  EXPECT_EQ(Log::Excerpt(std::string(5000, 'n')), std::string(40, 'n') + "... (5000 bytes)");
  // A character of several bytes is never cut in half.
  EXPECT_EQ(Log::Excerpt(std::string(39, 'n') + "\xc3\xa9" + "tail"),
            std::string(39, 'n') + "... (45 bytes)");

  Log::Warning(std::string(100000, 'w'));
  ASSERT_FALSE(lines.empty());
  // The 40 spare bytes leave room for what is added around the cut text: "warning: " takes 9 and
  // "(100000 bytes)" takes 14.
  EXPECT_LT(lines.back().size(), Log::MaxLineBytes + 40);
  EXPECT_NE(lines.back().find("(100000 bytes)"), std::string::npos);
}

TEST_F(LogTest, LinesFromSeveralThreadsStayWholeAndAllArrive) {
  std::string path = folder / "threads.log";
  std::string error;
  ASSERT_TRUE(Log::OpenFile(path, error)) << error;
  constexpr int Threads = 4;
  constexpr int PerThread = 500;
  int warnings = Log::WarningCount();

  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < PerThread; ++i)
        Log::Warning("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  // All writers must have finished before the vector and the counter are read below.
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(Log::WarningCount(), warnings + Threads * PerThread);
  ASSERT_EQ(lines.size(), static_cast<size_t>(Threads * PerThread));
  // Holds the line number expected next from each thread. Threads may interleave freely, but a
  // lost, repeated or swapped line breaks its own thread's sequence.
  std::vector<int> next(Threads, 0);
  std::istringstream file(ReadFile(path));
  std::string line;
  int count = 0;
  while (std::getline(file, line)) {
    int t = -1, i = -1;
    // Both numbers must be read, so a line whose start was mixed with another fails here. The
    // range check that follows protects the index into next.
    ASSERT_EQ(std::sscanf(line.c_str(), "warning: thread %d line %d", &t, &i), 2) << line;
    ASSERT_TRUE(t >= 0 && t < Threads) << line;
    EXPECT_EQ(i, next[t]++) << "lines of one thread keep their order";
    ++count;
  }
  EXPECT_EQ(count, Threads * PerThread);
}

}  // namespace
}  // namespace Ostrel::Engine
