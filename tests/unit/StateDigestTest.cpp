// The digest of replay checks: blind to the frame, the clock and float noise below 4 decimals, and to
// nothing else.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/Driver.h"

using nlohmann::json;
using Ostrel::Trivane::App::StateDigest;

namespace {

json Base() {
  return json::parse(R"({"ok":true,"frame":120,"time":2.0,"level":3,"timeLeft":41.5,"isPlay":true,
    "items":[{"id":7,"name":"Cup","world":[1.25,0.5,-2.0],"onTray":false}],
    "hud":{"fill":0.75,"timeText":"00:41"}})");
}

TEST(StateDigest, EqualForEqualRunsAndDifferentForAnyRealChange) {
  struct Case {
    const char* label;
    const char* pointer;  // JSON pointer of the field to change
    json value;
    bool same;
  };
  const std::vector<Case> cases = {
      {"another frame", "/frame", 999, true},
      {"another time", "/time", 17.25, true},
      {"noise below 4 decimals", "/items/0/world/0", 1.25004, true},
      {"a moved item", "/items/0/world/0", 1.2502, false},
      {"another level", "/level", 4, false},
      {"a flag", "/items/0/onTray", true, false},
      {"a text", "/hud/timeText", "00:40", false},
      {"the clock of the wave", "/timeLeft", 41.4999, false},
  };
  const std::string base = StateDigest(Base());
  EXPECT_EQ(base.size(), 16u);
  EXPECT_EQ(base.find_first_not_of("0123456789abcdef"), std::string::npos) << base;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    json changed = Base();
    changed[json::json_pointer(c.pointer)] = c.value;
    EXPECT_EQ(StateDigest(changed) == base, c.same) << changed.dump();
  }
  // A rounded value that lands on zero from below hashes as zero.
  json a = Base(), b = Base();
  a["items"][0]["world"][2] = 0.0;
  b["items"][0]["world"][2] = -0.00001;
  EXPECT_EQ(StateDigest(a), StateDigest(b));
}

}  // namespace
