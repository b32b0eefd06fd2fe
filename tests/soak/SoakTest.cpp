// Soak: the bot plays 50 levels headless; memory after the last level stays within a few megabytes of
// memory after level 5, every level finishes, and the log holds no warning or error.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

// Spawns the game with its standard output on a pipe and its standard error in a file, then reads
// one JSON line per finished level. Resident memory is sampled from /proc as the fifth and
// fiftieth lines arrive, while the child's status can still be read. The pipe is drained to its
// end before the child is waited for, so the game cannot block on a full pipe. Exit status, wins,
// memory growth and log are judged after that.
extern char** environ;

namespace {

// Gives -1 when the status file cannot be opened or has no VmRSS line, which the test later
// rejects by asserting both samples are above zero.
long ResidentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

TEST(Soak, FiftyLevelsKeepMemoryFlatAndTheLogClean) {
  char dirTemplate[] = "/tmp/trivane-soak-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, (dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<std::string> args = {TRIVANE_BINARY, "--headless", "--bot",      "--levels",   "50",
                                   "--seed",       "21",         "--data-dir", dir + "/data"};
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so args must not change until the spawn is done.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, TRIVANE_BINARY, &actions, nullptr, argv.data(), environ), 0);
  // While the parent held its own write end, fgets would never see the end of the stream after the
  // game exits.
  close(out[1]);
  FILE* lines = fdopen(out[0], "r");
  std::vector<nlohmann::json> levels;
  long afterFive = -1, atEnd = -1;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, lines)) {
    auto j = nlohmann::json::parse(buffer, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "not a JSON line: " << buffer;
    levels.push_back(j);
    if (levels.size() == 5) afterFive = ResidentKb(pid);
    if (levels.size() == 50) atEnd = ResidentKb(pid);
  }
  fclose(lines);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(levels.size(), 50u);
  int won = 0;
  for (auto& l : levels) won += l.value("result", "") == "won";
  EXPECT_GE(won, 45) << "the bot should win nearly every level";
  ASSERT_GT(afterFive, 0);
  ASSERT_GT(atEnd, 0);
  // VmRSS is in kB, so the limit is 8 MB: 60000 kB after level five allows at most 68191 kB at the
  // end.
  EXPECT_LT(atEnd - afterFive, 8 * 1024)
      << "resident memory grew from " << afterFive << " kB to " << atEnd << " kB";
  // The log rotates at its size limit: the previous file holds the run's first part.
  std::string line;
  int bad = 0;
  for (const char* name : {"/data/trivane.log.1", "/data/trivane.log"}) {
    std::ifstream log(dir + name);
    // The count spans both files and stops the reading after the eleventh bad line, so a flooded
    // log cannot flood the report.
    while (bad <= 10 && std::getline(log, line))
      if (line.rfind("warning:", 0) == 0 || line.rfind("error:", 0) == 0) {
        ADD_FAILURE() << "log: " << line;
        ++bad;
      }
  }
  std::string cleanup = "rm -rf '" + dir + "'";
  (void)std::system(cleanup.c_str());
}

}  // namespace
