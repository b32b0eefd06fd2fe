// The local rewarded-video service in its three modes, watched through the snapshot's ads part.
#include "E2eSupport.h"

namespace TrivaneE2e {
namespace {

// A snapshot without an ads part counts as not ready, so the tests assert that the part is there
// before they expect false.
bool AdReady(const json& s) { return s.contains("ads") && s["ads"].value("ready", false); }

TEST(Ads, ReadyModeLoadsHalfASecondAfterTheRequest) {
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, {"--ads", "ready"})));
  Step(game, 20);
  json s = State(game);
  ASSERT_TRUE(s.contains("ads")) << s.dump();
  EXPECT_FALSE(AdReady(s)) << "not loaded after a third of a second";
  // Taking up from frame 20, this waits for the load itself, so the time in the snapshot tells
  // when it happened.
  s = StepUntil(game, AdReady, 120, 1);
  ASSERT_TRUE(AdReady(s)) << s.dump();
  EXPECT_GE(s.value("time", 0.0), 0.45);
  // The two fallbacks fall outside the window on opposite sides: a missing time reads as 0.0 for
  // the lower bound and 9.0 for this one.
  EXPECT_LE(s.value("time", 9.0), 0.7);
  EXPECT_EQ(game.Quit(), 0);
}

TEST(Ads, NoneModeNeverLoads) {
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, {"--ads", "none"})));
  // At the default sixtieth of a second per frame this is five seconds, ten times the wait of
  // ready mode.
  Step(game, 300);
  json s = State(game);
  ASSERT_TRUE(s.contains("ads")) << s.dump();
  EXPECT_FALSE(AdReady(s)) << s.dump();
  EXPECT_EQ(game.Quit(), 0);
}

TEST(Ads, ManualModeWaitsForEventsDeliveredOnTheNextFrame) {
  TempDir data;
  GameProcess game;
  ASSERT_NO_FATAL_FAILURE(StartDriven(game, HeadlessArgs(data, {"--ads", "manual"})));
  Step(game, 120);
  json s = State(game);
  ASSERT_TRUE(s.contains("ads")) << s.dump();
  EXPECT_FALSE(AdReady(s)) << "nothing loads by itself";

  json a = game.Send({{"cmd", "ads"}, {"event", "failed"}});
  ASSERT_EQ(a, json({{"ok", true}}));
  Step(game, 1);
  EXPECT_FALSE(AdReady(State(game))) << "a failed load leaves no video ready";

  a = game.Send({{"cmd", "ads"}, {"event", "loaded"}});
  ASSERT_EQ(a, json({{"ok", true}}));
  json sameFrame = State(game);
  EXPECT_FALSE(AdReady(sameFrame)) << "the event waits for the next frame";
  // The snapshot s dates from before the failed event, so the one extra frame is the step that
  // followed it.
  EXPECT_EQ(sameFrame.value("frame", -1), s.value("frame", -2) + 1) << "the ads command runs no frame";
  Step(game, 1);
  EXPECT_TRUE(AdReady(State(game)));
  EXPECT_EQ(game.Quit(), 0);
}

}  // namespace
}  // namespace TrivaneE2e
