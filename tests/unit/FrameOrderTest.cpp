// No two systems of one frame phase may depend on their order: the table of phases is the one order there is.
// The game is played with each phase's systems in the order they registered and in the reverse of it; the
// two runs must not differ.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ScratchFolder.h"
#include "app/Bot.h"
#include "app/Options.h"
#include "app/Session.h"
#include "engine/core/Log.h"

using namespace Ostrel;

namespace {

struct Played {
  std::string bot;     // every line the bot wrote
  std::string digest;  // the state it ended in
};

Played Play(bool reversed) {
  Testing::ScratchFolder dir;
  Trivane::App::Options o;
  o.headless = true;
  o.dataDir = dir.Path();
  o.seedGiven = true;
  o.seed = 12;
  Trivane::App::Session session(o);
  std::string error;
  EXPECT_TRUE(session.Start(error)) << error;
  if (reversed) session.Rt().ReverseWithinPhases();
  std::ostringstream out;
  EXPECT_TRUE(Trivane::App::Bot(session, out).Run(2));
  return {out.str(), session.Digest()};
}

}  // namespace

TEST(FrameOrder, NoTwoSystemsOfOnePhaseDependOnTheirOrder) {
  Engine::Log::SetEcho(false);
  const Played plain = Play(false), reversed = Play(true);
  Engine::Log::SetEcho(true);
  EXPECT_EQ(plain.bot, reversed.bot);
  EXPECT_EQ(plain.digest, reversed.digest);
  EXPECT_NE(plain.bot.find("\"level\":2"), std::string::npos) << "two levels played:\n" << plain.bot;
}
