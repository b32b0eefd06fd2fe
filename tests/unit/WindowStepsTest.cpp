// The window's frame pacing: whole fixed steps out of wall-clock time, capped after a stall, and pointer
// events handed to frames one at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/FixedStepClock.h"
#include "app/PointerQueue.h"

using Ostrel::Engine::TouchPhase;
using Ostrel::Trivane::App::FixedStepClock;
using Ostrel::Trivane::App::PointerQueue;

namespace {

struct ClockCase {
  const char* label;
  std::vector<double> elapsed;  // wall seconds before each displayed frame
  std::vector<int> steps;       // steps due at each
};

TEST(FixedStepClock, GivesWholeStepsOfWallTimeAndDropsTheBacklogOfAStall) {
  // Quarter-second steps keep the sums exact.
  const std::vector<ClockCase> cases = {
      {"one step a display frame", {0.25, 0.25, 0.25}, {1, 1, 1}},
      {"a fast display waits for whole steps", {0.125, 0.125, 0.125, 0.125}, {0, 1, 0, 1}},
      {"fractions carry over", {0.1, 0.1, 0.1, 0.2}, {0, 0, 1, 1}},
      {"a slow display catches up", {0.5, 0.75}, {2, 3}},
      {"a stall runs the cap, then the game plays on", {10.0, 0.25, 0.25}, {4, 1, 1}},
      {"no time, time going back or no number", {0.0, -1.0, NAN, INFINITY, 0.25}, {0, 0, 0, 0, 1}},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.label);
    FixedStepClock clock(0.25, 4);
    std::vector<int> got;
    for (double e : c.elapsed) got.push_back(clock.Advance(e));
    EXPECT_EQ(got, c.steps);
    EXPECT_GT(clock.UntilNextStep(), 0.0);
    EXPECT_LE(clock.UntilNextStep(), 0.25);
  }
}

std::vector<TouchPhase> Drain(PointerQueue& q, std::vector<float>* xs = nullptr) {
  std::vector<TouchPhase> out;
  PointerQueue::Event e;
  while (q.Pop(e)) {
    out.push_back(e.phase);
    if (xs) xs->push_back(e.position.x);
  }
  return out;
}

TEST(PointerQueue, KeepsEveryPressAndReleaseAndCollapsesMoves) {
  using P = TouchPhase;
  PointerQueue q;
  // A click whose press and release reach one poll: two frames see them, in order.
  q.Push(P::Began, {1, 1});
  q.Push(P::Ended, {1, 1});
  EXPECT_EQ(Drain(q), (std::vector<P>{P::Began, P::Ended}));
  EXPECT_TRUE(q.Empty());

  // Moves between the same press and release collapse into the latest; not across a release.
  std::vector<float> xs;
  for (auto [phase, x] : std::vector<std::pair<P, float>>{
           {P::Began, 1}, {P::Moved, 2}, {P::Moved, 3}, {P::Ended, 4}, {P::Moved, 5}, {P::Moved, 6}})
    q.Push(phase, {x, 0});
  EXPECT_EQ(Drain(q, &xs), (std::vector<P>{P::Began, P::Moved, P::Ended, P::Moved}));
  EXPECT_EQ(xs, (std::vector<float>{1, 3, 4, 6}));

  // Far more events than frames: the latest state still comes last.
  for (int i = 0; i < 100; ++i) q.Push(i % 2 ? P::Ended : P::Began, {float(i), 0});
  xs.clear();
  std::vector<P> phases = Drain(q, &xs);
  ASSERT_FALSE(phases.empty());
  EXPECT_EQ(phases.back(), P::Ended);
  EXPECT_EQ(xs.back(), 99.0f);
}

}  // namespace
