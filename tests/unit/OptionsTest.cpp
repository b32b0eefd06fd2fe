// Numbers on the command line and the --set values written before start-up.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "app/Options.h"
#include "app/Session.h"
#include "e2e/DiskSupport.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"

using namespace Ostrel;
using Trivane::App::ParseDecimal;

namespace {

// These tests follow a command line value from its text to the store. The first feeds strings
// straight to the decimal parser, the second applies parsed settings to a store on disk, with and
// without working writes, and the third runs whole command lines through two option readers. The
// readers get the same arguments and must agree on the result and, for a normal run, on the
// options. Tables of cases drive the first and third tests, and their failure messages quote the
// input.
TEST(DecimalOption, TakesOnlyPlainDecimalsWithinTheRange) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  };
  // Both ends of the signed 64-bit range are accepted, and one past the top is refused rather than
  // clamped. A leading zero, a plus sign, spaces and trailing characters are refused too, though
  // "-0" passes as 0.
  const std::vector<Case> cases = {
      {"0", true, 0},
      {"-0", true, 0},
      {"42", true, 42},
      {"-7", true, -7},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"010", false, 0},
      {"0x10", false, 0},
      {"1e3", false, 0},
      {"+5", false, 0},
      {" 5", false, 0},
      {"5 ", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"5;", false, 0},
  };
  for (const Case& c : cases) {
    // 99 marks an untouched output: refused text must leave the variable as it was.
    int64_t v = 99;
    EXPECT_EQ(ParseDecimal(c.text, INT64_MIN, INT64_MAX, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.ok ? c.value : 99) << '"' << c.text << '"';
  }
  int64_t v = 0;
  // Both limits are inclusive: with 1 to 10, the text "10" passes while "11" and "0" fail.
  EXPECT_TRUE(ParseDecimal("10", 1, 10, v));
  EXPECT_FALSE(ParseDecimal("11", 1, 10, v));
  EXPECT_FALSE(ParseDecimal("0", 1, 10, v));
  uint64_t seed = 0;
  EXPECT_TRUE(ParseDecimal("18446744073709551615", seed));
  EXPECT_EQ(seed, UINT64_MAX);
  EXPECT_FALSE(ParseDecimal("18446744073709551616", seed));
  // A minus sign must not wrap round to a huge unsigned number.
  EXPECT_FALSE(ParseDecimal("-1", seed));
}

TEST(SetOption, AWriteThatFailsIsAnErrorNamingTheKey) {
  Testing::ScratchFolder folder;
  Engine::KeyValueStore store;
  std::string error;
  ASSERT_TRUE(store.Open(folder.Path(), error)) << error;
  std::vector<std::string> logged;
  // The log keeps a pointer to this local vector, so it has to be detached before the test
  // returns. Only non-fatal checks stand in between, so no failed check can skip that step.
  Engine::Log::SetCapture(&logged);
  Trivane::App::SetValue coins{"Key_Data_Coin_Now", true, 70, ""};
  Trivane::App::SetValue background{"Key_Data_BG_Now", false, 0, "bg2"};
  EXPECT_TRUE(Trivane::App::ApplySets(store, {coins}, error)) << error;
  // Starts as true so that the false expected below can only come from the call.
  bool applied = true;
  {
    // The scope limits the blocked writes to this one call, so closing and reopening the store
    // below work normally.
    TrivaneE2e::NoFileWrites full;
    applied = Trivane::App::ApplySets(store, {background}, error);
  }
  Engine::Log::SetCapture(nullptr);
  EXPECT_FALSE(applied);
  EXPECT_NE(error.find("Key_Data_BG_Now"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_TRUE(logged.empty()) << "the reason is the caller's one line, not a second one in the log";

  store.Close();
  // A second store on the same folder shows what reached the disk, not what the first one held in
  // memory. The coins written before the failure must still be there, and the failed key must not
  // appear.
  Engine::KeyValueStore reopened;
  ASSERT_TRUE(reopened.Open(folder.Path(), error)) << error;
  EXPECT_EQ(reopened.GetInt("Key_Data_Coin_Now", 0), 70);
  EXPECT_FALSE(reopened.HasKey("Key_Data_BG_Now"));
}

}  // namespace

namespace {

// The browser's reader and CLI11 take the same command lines to the same options, and refuse the same ones.
TEST(PlainOptionReader, ReadsWhatCli11Reads) {
  using Trivane::App::Options;
  using Trivane::App::ParseResult;
  struct Case {
    std::vector<std::string> args;
    ParseResult result;
  };
  // Some rows fix precedence and repetition: help wins over an unknown option beside it, --set may
  // be repeated, and a second --seed is an error. Values may follow an equals sign or come as the
  // next argument.
  const std::vector<Case> cases = {
      {{}, ParseResult::Run},
      {{"--seed=7", "--ads=none", "--drive", "--data-dir=/tmp/x"}, ParseResult::Run},
      {{"--seed", "18446744073709551615", "--screen", "720x1280", "--dt", "0.02"}, ParseResult::Run},
      {{"--set=Key_Data_Game_Level=30", "--set", "Key_Setting_Tutorial=0", "--set=Key_Data_BG_Now=bg2"},
       ParseResult::Run},
      {{"--headless", "--bot", "--levels=3", "--frames=0"}, ParseResult::Run},
      {{"--offscreen", "--screenshot=a.png", "--record", "r.jsonl"}, ParseResult::Run},
      {{"--help", "--nonsense"}, ParseResult::ExitOk},
      {{"-h"}, ParseResult::ExitOk},
      {{"--nonsense"}, ParseResult::ExitError},
      {{"seed=7"}, ParseResult::ExitError},
      {{"--seed"}, ParseResult::ExitError},
      {{"--seed=1", "--seed=2"}, ParseResult::ExitError},
      {{"--seed=010"}, ParseResult::ExitError},
      {{"--dt=abc"}, ParseResult::ExitError},
      {{"--dt=0.5s"}, ParseResult::ExitError},
      {{"--dt=0"}, ParseResult::ExitError},
      {{"--ads=sometimes"}, ParseResult::ExitError},
      {{"--set=Key_Unknown=1"}, ParseResult::ExitError},
      {{"--set=Key_Data_Stars=3210"}, ParseResult::Run},
      {{"--set=Key_Data_Stars=34"}, ParseResult::ExitError},
      {{"--set=Key_Data_Stars=3 2"}, ParseResult::ExitError},
      {{"--headless", "--offscreen"}, ParseResult::ExitError},
      {{"--data-dir="}, ParseResult::ExitError},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"trivane"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in args, so args must not change after this loop.
    for (auto& a : args) argv.push_back(a.data());
    const std::string line = ::testing::PrintToString(c.args);
    Options cli, plain;
    std::string cliError, plainError, cliHelp, plainHelp;
    // Each reader is held to the result in the table, and fresh Options objects keep one row or
    // reader from affecting another.
    ASSERT_EQ(Trivane::App::ParseOptions(int(argv.size()), argv.data(), cli, cliError, cliHelp), c.result)
        << line;
    ASSERT_EQ(Trivane::App::ParseOptionsPlain(int(argv.size()), argv.data(), plain, plainError, plainHelp),
              c.result)
        << line << ": " << plainError;
    // Only the plain reader's error text is checked, so the wording of the two readers may differ.
    if (c.result == ParseResult::ExitError) {
      EXPECT_FALSE(plainError.empty()) << line;
      EXPECT_EQ(plainError.find('\n'), std::string::npos) << line;
    } else if (c.result == ParseResult::ExitOk) {
      EXPECT_NE(plainHelp.find("--set KEY=VALUE"), std::string::npos) << plainHelp;
    } else {
      // The table does not spell out the parsed values; the check is that both readers agree. The
      // row with no arguments compares their defaults in the same way.
      EXPECT_EQ(plain.headless, cli.headless) << line;
      EXPECT_EQ(plain.offscreen, cli.offscreen) << line;
      EXPECT_EQ(plain.drive, cli.drive) << line;
      EXPECT_EQ(plain.bot, cli.bot) << line;
      EXPECT_EQ(plain.screenshot, cli.screenshot) << line;
      EXPECT_EQ(plain.record, cli.record) << line;
      EXPECT_EQ(plain.dataDir, cli.dataDir) << line;
      EXPECT_EQ(plain.seedGiven, cli.seedGiven) << line;
      EXPECT_EQ(plain.seed, cli.seed) << line;
      EXPECT_EQ(plain.screenWidth, cli.screenWidth) << line;
      EXPECT_EQ(plain.screenHeight, cli.screenHeight) << line;
      EXPECT_EQ(plain.dt, cli.dt) << line;
      EXPECT_EQ(plain.ads, cli.ads) << line;
      EXPECT_EQ(plain.levels, cli.levels) << line;
      EXPECT_EQ(plain.frames, cli.frames) << line;
      // Fatal on purpose, since the loop below indexes both lists by the size of one.
      ASSERT_EQ(plain.sets.size(), cli.sets.size()) << line;
      for (std::size_t i = 0; i < plain.sets.size(); ++i) {
        EXPECT_EQ(plain.sets[i].key, cli.sets[i].key) << line;
        EXPECT_EQ(plain.sets[i].number, cli.sets[i].number) << line;
        EXPECT_EQ(plain.sets[i].text, cli.sets[i].text) << line;
      }
    }
  }
}

}  // namespace
