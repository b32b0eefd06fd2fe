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

TEST(DecimalOption, TakesOnlyPlainDecimalsWithinTheRange) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  };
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
    int64_t v = 99;
    EXPECT_EQ(ParseDecimal(c.text, INT64_MIN, INT64_MAX, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.ok ? c.value : 99) << '"' << c.text << '"';
  }
  int64_t v = 0;
  EXPECT_TRUE(ParseDecimal("10", 1, 10, v));
  EXPECT_FALSE(ParseDecimal("11", 1, 10, v));
  EXPECT_FALSE(ParseDecimal("0", 1, 10, v));
  uint64_t seed = 0;
  EXPECT_TRUE(ParseDecimal("18446744073709551615", seed));
  EXPECT_EQ(seed, UINT64_MAX);
  EXPECT_FALSE(ParseDecimal("18446744073709551616", seed));
  EXPECT_FALSE(ParseDecimal("-1", seed));
}

TEST(SetOption, AWriteThatFailsIsAnErrorNamingTheKey) {
  Testing::ScratchFolder folder;
  Engine::KeyValueStore store;
  std::string error;
  ASSERT_TRUE(store.Open(folder.Path(), error)) << error;
  std::vector<std::string> logged;
  Engine::Log::SetCapture(&logged);
  Trivane::App::SetValue coins{"Key_Data_Coin_Now", true, 70, ""};
  Trivane::App::SetValue background{"Key_Data_BG_Now", false, 0, "bg2"};
  EXPECT_TRUE(Trivane::App::ApplySets(store, {coins}, error)) << error;
  bool applied = true;
  {
    TrivaneE2e::NoFileWrites full;
    applied = Trivane::App::ApplySets(store, {background}, error);
  }
  Engine::Log::SetCapture(nullptr);
  EXPECT_FALSE(applied);
  EXPECT_NE(error.find("Key_Data_BG_Now"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_TRUE(logged.empty()) << "the reason is the caller's one line, not a second one in the log";

  store.Close();
  Engine::KeyValueStore reopened;
  ASSERT_TRUE(reopened.Open(folder.Path(), error)) << error;
  EXPECT_EQ(reopened.GetInt("Key_Data_Coin_Now", 0), 70);
  EXPECT_FALSE(reopened.HasKey("Key_Data_BG_Now"));
}

}  // namespace
