// Kill soak: the game plays (bot runs that win levels and use boosters, driven runs that buy and apply
// backgrounds) on one data folder and is killed without warning at random moments. After
// every kill the store must open without repair and hold only values the game had written: no level or
// purchase lost, coins never above what was earned, booster stocks never above what was given.
//
// TRIVANE_KILLS sets how many kills (default 100); TRIVANE_KILL_SEED picks another series of moments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/GameProcess.h"

extern char** environ;

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

const char* const Boosters[] = {"Key_Data_Magnet_Number", "Key_Data_Time_Number",
                                "Key_Data_Direction_Number"};

// The saved progress as it lies on disk.
struct Saved {
  int level = 0;
  int coins = 0;  // with a reward still owed counted as paid: the game pays it at its next start
  std::map<std::string, int> boosters;
  std::set<std::string> unlocked;
  std::string background = "bg1";

  bool operator==(const Saved& o) const {
    return level == o.level && coins == o.coins && boosters == o.boosters && unlocked == o.unlocked &&
           background == o.background;
  }
};

std::string Describe(const Saved& s) {
  std::ostringstream out;
  out << "level " << s.level << ", coins " << s.coins << ", boosters";
  for (auto& [k, v] : s.boosters) out << " " << k.substr(9) << "=" << v;
  out << ", unlocked";
  for (auto& u : s.unlocked) out << " " << u;
  out << ", background " << s.background;
  return out.str();
}

std::set<std::string> SplitNames(const std::string& text) {
  std::set<std::string> names;
  std::stringstream in(text);
  std::string piece;
  while (std::getline(in, piece, ','))
    if (!piece.empty()) names.insert(piece);
  return names;
}

// Reads the database the way a reader beside the game would; an empty error means it opened as it is and its
// integrity check passed.
Saved ReadDisk(const std::string& dir, std::string& error) {
  Saved s;
  sqlite3* db = nullptr;
  std::string path = dir + "/trivane.db";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    error = std::string("cannot open: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return s;
  }
  std::map<std::string, std::string> text;
  std::map<std::string, long long> number;
  auto query = [&](const char* sql, auto row) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
      error = std::string(sql) + ": " + sqlite3_errmsg(db);
      return;
    }
    int code;
    while ((code = sqlite3_step(st)) == SQLITE_ROW) row(st);
    if (code != SQLITE_DONE) error = std::string(sql) + ": " + sqlite3_errmsg(db);
    sqlite3_finalize(st);
  };
  query("PRAGMA quick_check", [&](sqlite3_stmt* st) {
    std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (verdict != "ok") error = "integrity check: " + verdict;
  });
  if (error.empty())
    query("SELECT key, value FROM entries", [&](sqlite3_stmt* st) {
      std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      if (sqlite3_column_type(st, 1) == SQLITE_INTEGER)
        number[key] = sqlite3_column_int64(st, 1);
      else
        text[key] = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    });
  sqlite3_close(db);
  s.level = int(number["Key_Data_Game_Level"]);
  s.coins = int(number["Key_Data_Coin_Now"]);
  if (number.count("Key_Data_Coin_Pending"))
    s.coins = std::max(s.coins, int(number["Key_Data_Coin_Pending"]));
  for (const char* b : Boosters) s.boosters[b] = int(number[b]);
  s.unlocked = SplitNames(text.count("Key_Data_BG_Active") ? text["Key_Data_BG_Active"] : "bg1");
  if (text.count("Key_Data_BG_Now")) s.background = text["Key_Data_BG_Now"];
  return s;
}

// The same progress as a state snapshot shows it.
Saved FromSnapshot(const json& s) {
  Saved out;
  out.level = s.value("level", -1);
  out.coins = s.value("coins", -1);
  out.boosters["Key_Data_Magnet_Number"] = s["boosters"].value("magnet", -1);
  out.boosters["Key_Data_Time_Number"] = s["boosters"].value("freeze", -1);
  out.boosters["Key_Data_Direction_Number"] = s["boosters"].value("hand", -1);
  for (auto& e : s.value("store", json::array()))
    if (e.value("unlocked", false)) out.unlocked.insert(e.value("name", ""));
  for (auto& e : s.value("store", json::array()))
    if (e.value("current", false)) out.background = e.value("name", "");
  return out;
}

// One run of the game, killed `killAfter` seconds after it starts (or, with `afterLine`, after it printed
// that many lines, but at the latest after MaxLineWait, which keeps the soak short once levels grow long)
// unless it ended first.
struct Outcome {
  std::vector<std::string> out;  // lines written before the end
  std::string err;
  bool killed = false;
  int exitStatus = -1;
};

constexpr double MaxLineWait = 1.5;

Outcome RunAndKill(const std::vector<std::string>& args, const std::string& input, double killAfter,
                   int afterLine, const std::string& scratch) {
  Outcome run;
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return run;
  std::string errPath = scratch + "/stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv{TRIVANE_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, TRIVANE_BINARY, &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(in[1]);
    ::close(out[0]);
    return run;
  }
  // The whole script at once (it is far below a pipe's capacity); standard input stays open so a driven
  // game waits for more instead of ending.
  if (!input.empty() && ::write(in[1], input.data(), input.size()) != ssize_t(input.size())) {
    ADD_FAILURE() << "could not hand the script over";
  }
  std::string pending;
  auto after = [](double seconds) { return Clock::now() + std::chrono::microseconds(long(seconds * 1e6)); };
  auto deadline = after(afterLine > 0 ? MaxLineWait : killAfter);
  bool open = true;
  while (open) {
    if (afterLine > 0 && std::count(pending.begin(), pending.end(), '\n') >= afterLine) {
      deadline = after(killAfter);
      afterLine = 0;
    }
    long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, int(left)) <= 0) continue;
    char buffer[8192];
    ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n <= 0)
      open = false;
    else
      pending.append(buffer, std::size_t(n));
  }
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Lines already in the pipe were written before the kill; a part line was not.
  char buffer[8192];
  ssize_t n;
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) pending.append(buffer, std::size_t(n));
  ::close(out[0]);
  ::close(in[1]);
  std::size_t start = 0, end;
  while ((end = pending.find('\n', start)) != std::string::npos) {
    run.out.push_back(pending.substr(start, end - start));
    start = end + 1;
  }
  std::ifstream err(errPath);
  run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return run;
}

// A driven visit to the background store, as one script of driver lines. Each line is tagged
// with what it may change, so a kill in the middle of it can be judged.
struct Command {
  std::string line;
  bool state = false;    // answers with a snapshot
  bool changes = false;  // may write progress
  std::string background;
};

std::vector<Command> StoreVisit(std::mt19937& rng) {
  auto cmd = [](const json& c) {
    Command out;
    out.line = c.dump();
    return out;
  };
  auto state = [] {
    Command out;
    out.line = R"({"cmd":"state"})";
    out.state = true;
    return out;
  };
  auto press = [](const std::string& path, const std::string& bg = "") {
    Command out;
    out.line = json{{"cmd", "press"}, {"path", path}}.dump();
    out.changes = true;
    out.background = bg;
    return out;
  };
  std::vector<Command> script = {
      state(),
      cmd({{"cmd", "step"}, {"frames", 240}}),
      press("Hud_Play/m_Play"),
      cmd({{"cmd", "step"}, {"frames", 60}}),
      press("Hud_Play/m_Btn_Shop"),
      cmd({{"cmd", "step"}, {"frames", 40}}),
      state(),
  };
  // Every background in a random order: the first press buys it when it is locked and affordable, the
  // second applies it once owned.
  std::vector<std::string> backgrounds{"bg2", "bg3", "bg4", "bg5", "bg6"};
  std::shuffle(backgrounds.begin(), backgrounds.end(), rng);
  for (const std::string& bg : backgrounds)
    for (int i = 0; i < 2; ++i) {
      script.push_back(press("Hud_Store/" + bg, bg));
      script.push_back(state());
      script.push_back(cmd({{"cmd", "step"}, {"frames", 10}}));
    }
  return script;
}

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// What one lane of kills got through.
struct Tally {
  int kills = 0, runs = 0, botRuns = 0, purchases = 0, levelsWon = 0;
  std::string last;
};

// One data folder under `root`, played and killed `kills` times.
void KillLane(const std::string& root, int lane, int kills, unsigned seed, Tally& tally) {
  std::mt19937 rng(seed);
  const std::string dir = root + "/data-" + std::to_string(lane);
  const std::string scratch = root + "/scratch-" + std::to_string(lane);
  std::filesystem::create_directories(scratch);
  {
    TrivaneE2e::Launch start;
    start.args = {"--headless",
                  "--frames",
                  "1",
                  "--data-dir",
                  dir,
                  "--set",
                  "Key_Data_Coin_Now=1800",
                  "--set",
                  "Key_Data_Magnet_Number=3",
                  "--set",
                  "Key_Data_Time_Number=4",
                  "--set",
                  "Key_Data_Direction_Number=4",
                  "--set",
                  "Key_Setting_Tutorial=0"};
    ASSERT_EQ(TrivaneE2e::RunGame(start).exitCode, 0);
  }
  std::string error;
  Saved before = ReadDisk(dir, error);
  ASSERT_EQ(error, "");
  int& done = tally.kills;
  int& runs = tally.runs;
  int& botRuns = tally.botRuns;
  int& purchases = tally.purchases;
  int& levelsWon = tally.levelsWon;

  while (done < kills && !::testing::Test::HasFailure()) {
    ++runs;
    const bool bot = rng() % 3 != 0;
    const std::string gameSeed = std::to_string(lane * 100000 + runs);
    // Kills fall anywhere from start-up to a few levels in, and for half the bot's runs just after a level
    // ends, where most is written (level, reward owed and paid, counters); that also keeps the levels
    // coming when they grow longer than the other kills wait.
    const int afterLine = bot && rng() % 2 ? 1 : 0;
    std::uniform_real_distribution<double> moment(0.0, afterLine ? 0.25 : bot ? 0.8 : 0.2);
    const double killAfter = moment(rng);
    SCOPED_TRACE("lane " + std::to_string(lane) + " run " + std::to_string(runs) +
                 (bot ? " (bot)" : " (driven)") + ", killed " + std::to_string(killAfter) + " s after " +
                 (afterLine ? "its first level" : "start") + ", before it: " + Describe(before));

    std::vector<Command> script;
    std::string input;
    if (!bot) {
      script = StoreVisit(rng);
      for (auto& c : script) input += c.line + "\n";
    }
    std::vector<std::string> args{"--headless", "--seed", gameSeed, "--data-dir", dir};
    if (bot)
      args.insert(args.end(), {"--bot", "--levels", "1000"});
    else
      args.insert(args.end(), {"--drive"});
    Outcome run = RunAndKill(args, input, killAfter, afterLine, scratch);
    done += run.killed;
    if (!run.killed) {
      ASSERT_EQ(run.exitStatus, 0) << run.err;
    }
    // A start that had to repair the store would say so.
    for (auto& line : TrivaneE2e::SplitLines(run.err))
      EXPECT_EQ(line.find("saved data"), std::string::npos) << line;
    for (auto& e : std::filesystem::directory_iterator(dir))
      ASSERT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();

    // What the run said, for a failure to show: its lines and the end of its log, less the per-touch lines.
    std::string said = "its lines:";
    for (auto& line : run.out) said += "\n  " + line;
    std::vector<std::string> logged;
    for (auto& line : TrivaneE2e::SplitLines(run.err))
      if (line != "b" && line != "Move" && line != "Stationary" && line != "End") logged.push_back(line);
    said += "\nthe end of its log:";
    for (std::size_t i = logged.size() > 12 ? logged.size() - 12 : 0; i < logged.size(); ++i)
      said += "\n  " + logged[i];
    SCOPED_TRACE(said);
    Saved after = ReadDisk(dir, error);
    ASSERT_EQ(error, "") << "the store does not open as it is after the kill";
    SCOPED_TRACE("after it: " + Describe(after));
    EXPECT_GE(after.unlocked.size(), before.unlocked.size());
    EXPECT_TRUE(std::includes(after.unlocked.begin(), after.unlocked.end(), before.unlocked.begin(),
                              before.unlocked.end()))
        << "a bought background was lost";

    if (bot) {
      ++botRuns;
      int won = 0;
      long long paid = 0;  // the most the printed levels can have paid: a video triples a win's reward
      for (auto& line : run.out) {
        json l = json::parse(line, nullptr, false);
        ASSERT_TRUE(l.is_object()) << line;
        bool win = l.value("result", "") == "won";
        won += win;
        paid += (win ? 3 : 1) * l.value("earned", 0);
      }
      levelsWon += won;
      // A win is saved before its line is printed; the kill may fall between the two.
      EXPECT_GE(after.level, before.level + won);
      EXPECT_LE(after.level, before.level + won + 1);
      if (after.level > before.level + won) {
        // That unprinted win may hold its reward: at most 2 coins for each of its 2i + 4 turns, tripled.
        paid += 3 * 2 * (2 * (before.level + won) + 4);
      }
      EXPECT_GE(after.coins, before.coins);
      EXPECT_LE(after.coins, before.coins + paid) << "coins above what was earned";
      for (auto& [key, count] : after.boosters) {
        EXPECT_GE(count, 0) << key;
        EXPECT_LE(count, before.boosters[key]) << key << " rose";
      }
      EXPECT_EQ(after.background, before.background);
      EXPECT_EQ(after.unlocked, before.unlocked);
    } else {
      // What the last answered snapshot showed is on disk, up to what the commands after it changed.
      std::vector<Saved> shown;
      std::size_t answered = run.out.size(), lastState = std::string::npos;
      for (std::size_t i = 0; i < answered && i < script.size(); ++i) {
        if (!script[i].state) continue;
        json s = json::parse(run.out[i], nullptr, false);
        ASSERT_TRUE(s.is_object() && s.value("ok", false)) << run.out[i];
        shown.push_back(FromSnapshot(s));
        lastState = i;
      }
      if (!shown.empty()) {
        EXPECT_TRUE(shown.front() == before) << "the game started from " << Describe(shown[0]);
      }
      Saved confirmed = shown.empty() ? before : shown.back();
      int presses = 0;
      std::set<std::string> maybe;
      for (std::size_t i = lastState == std::string::npos ? 0 : lastState + 1; i < script.size(); ++i)
        if (script[i].changes) {
          ++presses;
          if (!script[i].background.empty()) maybe.insert(script[i].background);
        }
      if (presses == 0) {
        EXPECT_TRUE(after == confirmed) << "shown before the kill: " << Describe(confirmed);
      } else {
        EXPECT_EQ(after.level, confirmed.level);
        // A background is paid for exactly when it is bought.
        EXPECT_EQ(after.coins,
                  confirmed.coins - 500 * int(after.unlocked.size() - confirmed.unlocked.size()));
        for (auto& [key, count] : after.boosters) {
          EXPECT_LE(count, confirmed.boosters[key]) << key;
          EXPECT_GE(count, confirmed.boosters[key] - presses) << key;
        }
        EXPECT_TRUE(std::includes(after.unlocked.begin(), after.unlocked.end(), confirmed.unlocked.begin(),
                                  confirmed.unlocked.end()));
        for (auto& u : after.unlocked) EXPECT_TRUE(confirmed.unlocked.count(u) || maybe.count(u)) << u;
        EXPECT_TRUE(after.background == confirmed.background || maybe.count(after.background))
            << after.background;
      }
      purchases += int(after.unlocked.size() - before.unlocked.size());
    }
    before = after;
  }
  tally.last = Describe(before);
}

TEST(KillSoak, KilledAtRandomTheStoreOpensAndKeepsOnlyWhatTheGameWrote) {
  // Two folders at once: each game keeps about one core busy, so two lanes halve the wall time.
  constexpr int Lanes = 2;
  const int kills = EnvInt("TRIVANE_KILLS", 100);
  const unsigned seed = unsigned(EnvInt("TRIVANE_KILL_SEED", 20260101));
  TrivaneE2e::TempDir root;
  Tally tallies[Lanes];
  std::vector<std::thread> lanes;
  for (int lane = 0; lane < Lanes; ++lane)
    lanes.emplace_back([&, lane] {
      KillLane(root.Path(), lane, (kills + Lanes - 1 - lane) / Lanes, seed + unsigned(lane), tallies[lane]);
    });
  for (auto& t : lanes) t.join();
  Tally total;
  for (const Tally& t : tallies) {
    total.kills += t.kills;
    total.runs += t.runs;
    total.botRuns += t.botRuns;
    total.purchases += t.purchases;
    total.levelsWon += t.levelsWon;
    std::cout << "lane finally at " << t.last << "\n";
  }
  std::cout << "kills: " << total.kills << " in " << total.runs << " runs (" << total.botRuns
            << " by the bot), " << total.levelsWon << " levels won, " << total.purchases
            << " backgrounds bought\n";
  EXPECT_GE(total.kills, kills);
}

}  // namespace
