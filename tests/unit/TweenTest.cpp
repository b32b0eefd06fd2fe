// The tween system's timing, ordering and callback safety, and the ease curves' fixed points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Tween.h"

using namespace Ostrel::Engine;

namespace {

// Checks the ease curves as plain functions first, then steps a TweenSystem by hand and compares
// what its callbacks reported. The fixture's recorders feed two shared vectors: log takes the bare
// name for an apply and name:done for a completion, while values takes only the eased numbers.
// Starting a tween calls nothing; callbacks run inside Update, so a test starts its tweens, steps
// time, then reads both vectors. The later tests start, cancel and clear tweens from inside
// callbacks, while Update is still walking them.
const Ease AllEases[] = {
    Ease::Linear,     Ease::InSine,       Ease::OutSine,    Ease::InOutSine, Ease::InQuad,
    Ease::OutQuad,    Ease::InOutQuad,    Ease::InCubic,    Ease::OutCubic,  Ease::InOutCubic,
    Ease::InQuart,    Ease::OutQuart,     Ease::InOutQuart, Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo,  Ease::InBack,       Ease::OutBack,    Ease::InOutBack, Ease::InElastic,
    Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,   Ease::OutBounce, Ease::InOutBounce};

// Records every callback as "<name>:<eased>" or "<name>:done" so tests can check order and values together.
class TweenFixture : public ::testing::Test {
 protected:
  TweenSystem tweens;
  std::vector<std::string> log;
  // Completions add nothing here, so log and values have equal sizes exactly when no done callback
  // has run.
  std::vector<float> values;

  TweenSystem::Apply Record(const std::string& name) {
    // The name is captured by value because the callback runs long after the caller's string is
    // gone. Returning true keeps the tween going; false would mean its target no longer exists and
    // would end it without a completion.
    return [this, name](float eased) {
      log.push_back(name);
      values.push_back(eased);
      return true;
    };
  }
  std::function<void()> Done(const std::string& name) {
    return [this, name] { log.push_back(name + ":done"); };
  }
  int32_t StartRecorded(const std::string& name, float duration, Ease ease = Ease::Linear) {
    return tweens.StartUnowned(duration, ease, Record(name), Done(name));
  }
};

using Log = std::vector<std::string>;

}  // namespace

TEST(Ease, EndsAreExactForEveryEase) {
  for (Ease e : AllEases) {
    SCOPED_TRACE(int(e));
    // Compared exactly, not with a tolerance, because the last apply must land on the target
    // itself.
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
    // Out-of-range progress is clamped rather than extrapolated.
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.5f), 1.0f);
    // Ordinary comparisons with NaN are false, so a clamp can let it through; it has to count as
    // the start.
    EXPECT_EQ(Evaluate(e, NAN), 0.0f);
  }
}

TEST(Ease, MidpointValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // Values worked by hand: OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, InOutQuad at 0.25 is 2 * 0.25 *
  // 0.25 = 0.125, and OutSine at 1/3 is the sine of 30 degrees, 0.5.
  const Case cases[] = {
      {Ease::Linear, 0.5f, 0.5f},      {Ease::Linear, 0.3f, 0.3f},       {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InQuad, 0.5f, 0.25f},     {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},  {Ease::InOutSine, 0.5f, 0.5f},    {Ease::OutSine, 1.0f / 3, 0.5f},
      {Ease::InOutBounce, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.ease));
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
  }
  // Back overshoots its target before settling; the caller's lerp must accept progress above 1.
  EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
  EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.0f);
}

TEST_F(TweenFixture, ShortTweenEndsOnItsOnlyStepAndCompletesOnce) {
  int32_t id = StartRecorded("a", 0.02f);
  EXPECT_TRUE(tweens.IsRunning(id));
  EXPECT_EQ(tweens.RunningCount(), 1u);
  EXPECT_TRUE(log.empty());  // nothing runs before the first update

  tweens.Update(0.02f);
  EXPECT_EQ(log, (Log{"a", "a:done"}));
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], 1.0f);
  EXPECT_FALSE(tweens.IsRunning(id));
  EXPECT_EQ(tweens.RunningCount(), 0u);

  // A further step shows that a finished tween is neither applied nor completed again.
  tweens.Update(0.02f);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(TweenFixture, ProgressIsEasedAndTheEndIsExactWhenPassed) {
  StartRecorded("a", 1.0f, Ease::OutQuad);
  tweens.Update(0.5f);
  tweens.Update(0.25f);
  tweens.Update(0.0f);  // a zero step still re-applies the current progress
  tweens.Update(0.5f);  // passes the end by 0.25
  EXPECT_EQ(log, (Log{"a", "a", "a", "a", "a:done"}));
  // An ASSERT, because the lines below index values and must not run on a shorter vector.
  ASSERT_EQ(values.size(), 4u);
  EXPECT_NEAR(values[0], 0.75f, 1e-6f);
  // OutQuad at 0.75 is 1 - 0.25 * 0.25 = 0.9375.
  EXPECT_NEAR(values[1], Evaluate(Ease::OutQuad, 0.75f), 1e-6f);
  EXPECT_EQ(values[2], values[1]);
  EXPECT_EQ(values[3], 1.0f);
}

TEST_F(TweenFixture, SummedFrameStepsReachTheEndOnTheExpectedFrame) {
  // Five 0.02 s floats sum to slightly less than 0.1f; the tween must still end on the fifth frame.
  StartRecorded("a", 0.1f);
  for (int i = 0; i < 4; ++i) tweens.Update(0.02f);
  EXPECT_EQ(tweens.RunningCount(), 1u);
  tweens.Update(0.02f);
  EXPECT_EQ(log.back(), "a:done");
  EXPECT_EQ(tweens.RunningCount(), 0u);

  // A long run of 60 Hz frames: 3 s is 180 frames.
  log.clear();
  StartRecorded("b", 3.0f);
  // 179 frames are about 2.983 s, so the tween must still be running: any allowance for rounding
  // has to stay well under one frame.
  for (int i = 0; i < 179; ++i) tweens.Update(1.0f / 60);
  EXPECT_EQ(tweens.RunningCount(), 1u);
  tweens.Update(1.0f / 60);
  EXPECT_EQ(log.back(), "b:done");
}

TEST_F(TweenFixture, NonPositiveDurationCompletesOnTheNextUpdate) {
  StartRecorded("zero", 0.0f);
  StartRecorded("negative", -1.0f, Ease::InExpo);
  StartRecorded("nan", NAN);
  EXPECT_TRUE(log.empty());
  // A zero step is enough. Elapsed over duration would be 0 / 0 for the first tween, so such
  // durations must go straight to progress 1 instead of being divided by.
  tweens.Update(0.0f);
  EXPECT_EQ(log, (Log{"zero", "zero:done", "negative", "negative:done", "nan", "nan:done"}));
  EXPECT_EQ(values, (std::vector<float>{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(tweens.RunningCount(), 0u);
}

TEST_F(TweenFixture, BadStepsDoNotMoveTime) {
  StartRecorded("a", 1.0f);
  tweens.Update(-0.5f);
  tweens.Update(NAN);
  tweens.Update(INFINITY);
  // Each bad step still applies the current progress, hence three zeros; infinity in particular
  // must not finish the tween.
  EXPECT_EQ(values, (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(tweens.RunningCount(), 1u);
}

TEST_F(TweenFixture, CancelStopsWithoutCompletion) {
  int32_t id = StartRecorded("a", 1.0f);
  tweens.Update(0.5f);
  EXPECT_TRUE(tweens.Cancel(id));
  EXPECT_FALSE(tweens.IsRunning(id));
  EXPECT_EQ(tweens.RunningCount(), 0u);
  // Cancel reports whether it stopped a running tween, so the second call on the same id is false.
  EXPECT_FALSE(tweens.Cancel(id));
  // Would carry the tween past its end, 0.5 + 1.0 against a duration of 1.0, if it were still
  // there.
  tweens.Update(1.0f);
  EXPECT_EQ(log, (Log{"a"}));

  // Ids start at 1, so 0 can stand for no tween, as the zero-initialised ids in the tests below
  // do.
  EXPECT_FALSE(tweens.Cancel(0));
  EXPECT_FALSE(tweens.Cancel(12345));
  EXPECT_FALSE(tweens.IsRunning(-1));
}

TEST_F(TweenFixture, TweensRunAndCompleteInStartOrder) {
  StartRecorded("a", 0.04f);
  StartRecorded("b", 0.02f);
  StartRecorded("c", 0.04f);
  tweens.Update(0.02f);
  tweens.Update(0.02f);
  // In the first update b finishes between a and c, and its removal must not make the walk skip c
  // or change the order of the second update.
  EXPECT_EQ(log, (Log{"a", "b", "b:done", "c", "a", "a:done", "c", "c:done"}));
  EXPECT_EQ(tweens.RunningCount(), 0u);
}

TEST_F(TweenFixture, IdsStartAtOneAndAreNeverReused) {
  int32_t a = StartRecorded("a", 0.0f);
  int32_t b = StartRecorded("b", 1.0f);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  tweens.Update(0.0f);
  tweens.Cancel(b);
  tweens.Clear();
  // One tween has completed, one was cancelled and Clear has run, yet the counter goes on to 3. A
  // stale id can therefore never match a newer tween.
  int32_t c = StartRecorded("c", 1.0f);
  EXPECT_EQ(c, 3);
  EXPECT_FALSE(tweens.IsRunning(a));
  EXPECT_FALSE(tweens.IsRunning(b));
  EXPECT_TRUE(tweens.IsRunning(c));
}

TEST_F(TweenFixture, TweenStartedByACallbackWaitsForTheNextUpdate) {
  int32_t fromDone = 0, fromApply = 0;
  tweens.StartUnowned(0.0f, Ease::Linear, Record("a"), [&] { fromDone = StartRecorded("fromDone", 0.0f); });
  tweens.StartUnowned(1.0f, Ease::Linear, [&](float eased) {
    // The guard starts the extra tween on the first apply only; without it every update would add
    // another.
    if (!fromApply) fromApply = StartRecorded("fromApply", 0.0f);
    log.push_back("b");
    values.push_back(eased);
    return true;
  });
  tweens.Update(0.5f);
  // Both new tweens have zero duration, so they would already be in the log if this update had
  // reached them.
  EXPECT_EQ(log, (Log{"a", "b"}));
  EXPECT_TRUE(tweens.IsRunning(fromDone));
  EXPECT_TRUE(tweens.IsRunning(fromApply));
  // The second tween plus the two new ones; "a" has completed.
  EXPECT_EQ(tweens.RunningCount(), 3u);

  tweens.Update(0.0f);
  // The new ones come after the older tween, in the order they were started.
  EXPECT_EQ(log, (Log{"a", "b", "b", "fromDone", "fromDone:done", "fromApply", "fromApply:done"}));
}

TEST_F(TweenFixture, CancelFromACallbackTakesEffectInTheSameUpdate) {
  int32_t later = 0, earlier = 0;
  earlier = StartRecorded("earlier", 1.0f);
  // Completing cancels a tween later in the walk that would otherwise also complete this update...
  tweens.StartUnowned(0.0f, Ease::Linear, Record("canceller"), [&] {
    log.push_back("canceller:done");
    // Captured by reference, so the callback sees the id assigned after this tween was started.
    // Cancel is true because a zero-duration tween still counts as running until its turn in the
    // walk.
    EXPECT_TRUE(tweens.Cancel(later));
    EXPECT_TRUE(tweens.Cancel(earlier));  // ...and one that has already run this update.
  });
  later = StartRecorded("later", 0.0f);
  tweens.Update(0.5f);
  EXPECT_EQ(log, (Log{"earlier", "canceller", "canceller:done"}));
  EXPECT_EQ(tweens.RunningCount(), 0u);
  tweens.Update(1.0f);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(TweenFixture, TweenCancellingItselfDoesNotComplete) {
  int32_t self = 0;
  // The apply reads self by reference, which works only because it is not called before
  // StartUnowned has returned the id.
  self = tweens.StartUnowned(
      0.0f, Ease::Linear,
      [&](float) {
        log.push_back("apply");
        tweens.Cancel(self);
        return true;
      },
      Done("self"));
  StartRecorded("next", 0.0f);
  tweens.Update(0.0f);
  // Progress had reached 1 and the apply returned true, yet there is no self:done: the cancel wins
  // over completion, and the walk goes on to the next tween.
  EXPECT_EQ(log, (Log{"apply", "next", "next:done"}));
  EXPECT_EQ(tweens.RunningCount(), 0u);
}

TEST_F(TweenFixture, GoneTargetEndsSilently) {
  int calls = 0;
  // The apply returns true on its first call and false on its second, as if the target vanished
  // between two updates.
  int32_t id = tweens.StartUnowned(
      1.0f, Ease::Linear, [&](float) { return ++calls < 2; }, Done("a"));
  tweens.Update(0.1f);
  EXPECT_TRUE(tweens.IsRunning(id));
  tweens.Update(0.1f);
  EXPECT_FALSE(tweens.IsRunning(id));
  EXPECT_EQ(tweens.RunningCount(), 0u);
  tweens.Update(2.0f);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(log.empty());

  // Gone on the very update that would have completed it: still no completion.
  tweens.StartUnowned(
      0.0f, Ease::Linear, [](float) { return false; }, Done("b"));
  tweens.Update(0.0f);
  EXPECT_TRUE(log.empty());
}

TEST_F(TweenFixture, EmptyApplyIsATimer) {
  // Calling an empty std::function throws, so the system has to test for one and only count time.
  // The steps bring it to 0.03, short of 0.05, then to 0.06.
  tweens.StartUnowned(0.05f, Ease::Linear, {}, Done("timer"));
  tweens.Update(0.03f);
  EXPECT_TRUE(log.empty());
  tweens.Update(0.03f);
  EXPECT_EQ(log, (Log{"timer:done"}));
}

TEST_F(TweenFixture, ALoopStartsOverAtEachEndUntilItIsToldToStopAndNeverCompletes) {
  int ends = 0;
  int32_t id = tweens.StartLoop(Receiver{}, 0.1f, Ease::Linear, Record("loop"), [&] { return ++ends < 3; });
  for (int i = 0; i < 4; ++i) tweens.Update(0.05f);
  // Two steps of 0.05 make one run: 0.5, then 1.0, and since `again` returned true, 0.0 within the
  // same update. Four updates therefore give six values.
  EXPECT_EQ(values, (std::vector<float>{0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f}))
      << "each end is followed at once by the start, and the next run is a fresh one";
  EXPECT_TRUE(tweens.IsRunning(id));
  // The third run: 0.5, then 1.0, where ends becomes 3 and `again` returns false, so no 0.0
  // follows.
  tweens.Update(0.05f);
  tweens.Update(0.05f);
  EXPECT_EQ(ends, 3);
  EXPECT_FALSE(tweens.IsRunning(id)) << "stopped at the end its `again` refused, left at the end";
  EXPECT_EQ(values.back(), 1.0f);
  EXPECT_EQ(log.size(), values.size()) << "no completion";

  // Cancelled from its own `again`, and one of no duration, both end without starting over.
  values.clear();
  int32_t self = 0;
  self = tweens.StartLoop(Receiver{}, 0.1f, Ease::Linear, Record("cancelled"),
                          [&] { return !tweens.Cancel(self); });
  // Starting over with no duration would never use up a step, so this loop ends after a single
  // apply at 1.
  tweens.StartLoop(Receiver{}, 0.0f, Ease::Linear, Record("instant"));
  tweens.Update(0.2f);
  tweens.Update(0.2f);
  EXPECT_EQ(values, (std::vector<float>{1.0f, 1.0f}));
  EXPECT_EQ(tweens.RunningCount(), 0u);
}

TEST_F(TweenFixture, ClearCancelsEverythingEvenFromACallback) {
  StartRecorded("a", 1.0f);
  StartRecorded("b", 1.0f);
  tweens.Clear();
  EXPECT_EQ(tweens.RunningCount(), 0u);
  tweens.Update(2.0f);
  EXPECT_TRUE(log.empty());

  // Clear drops what exists when it is called: startedBefore, and "skipped", which was still
  // waiting for its turn in this walk. startedAfter is newer, so it survives and runs on the next
  // update.
  tweens.StartUnowned(0.0f, Ease::Linear, Record("clearer"), [&] {
    StartRecorded("startedBefore", 0.0f);
    tweens.Clear();
    StartRecorded("startedAfter", 0.0f);
  });
  StartRecorded("skipped", 0.0f);
  tweens.Update(0.0f);
  EXPECT_EQ(log, (Log{"clearer"}));
  EXPECT_EQ(tweens.RunningCount(), 1u);
  tweens.Update(0.0f);
  EXPECT_EQ(log, (Log{"clearer", "startedAfter", "startedAfter:done"}));
}
