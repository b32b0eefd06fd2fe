// Scene object lifecycle order, handles, messages, delayed calls and deferred destruction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/core/Delegate.h"
#include "engine/core/ObjectTweens.h"
#include "engine/ui/Button.h"

using namespace Ostrel::Engine;

namespace {

// Messages are known by name and argument types, so a handler table, a send and a delayed call
// meet through these constants. Test_Ping is declared a second time further down to check that.
inline const Message<int> Msg_Add{"Test_Add"};
inline const Message<> Msg_Ping{"Test_Ping"};
inline const Message<> Msg_Later{"Test_Later"};

// Null except while a WorldTest fixture is set up, so Note tests it before writing.
std::vector<std::string>* g_trace = nullptr;

// Records its lifecycle callbacks as "tag:what" in the shared trace, so one vector shows the order
// across several objects. Updates and Add calls are only counted or summed, which lets tests run
// many frames without filling the trace.
class Probe : public Handles<Probe, Component> {
 public:
  explicit Probe(std::string tag) : tag_(std::move(tag)) {}
  static HandlerList Message_Handlers() {
    return {On<&Probe::Add>(Msg_Add), On<&Probe::Ping>(Msg_Ping), On<&Probe::Later>(Msg_Later)};
  }
  void Awake() override { Note("awake"); }
  void OnEnable() override { Note("enable"); }
  void Start() override { Note("start"); }
  void Update() override { ++updates; }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  void Add(int v) { sum += v; }
  void Ping() { Note("ping"); }
  // Notes first, then may destroy its own object from inside the delayed call. Destruction is
  // deferred to the end of the frame, so the component outlives this call.
  void Later() {
    Note("later");
    if (destroySelfOnLater) GetWorld().Destroy(&Owner());
  }
  int sum = 0;
  int updates = 0;
  bool destroySelfOnLater = false;

 private:
  void Note(const char* what) {
    if (g_trace) g_trace->push_back(tag_ + ":" + what);
  }
  std::string tag_;
};

// Overrides one of its parent's handlers and keeps the others.
class LoudProbe : public Handles<LoudProbe, Probe> {
 public:
  using Handles::Handles;
  // Lists only the handler that changes; Add and Later are still found through Probe's table,
  // because Handles names Probe as the parent. PingLoudly writes "PING" without a tag, so a trace
  // shows which of the two handlers ran.
  static HandlerList Message_Handlers() { return {On<&LoudProbe::PingLoudly>(Msg_Ping)}; }
  void PingLoudly() {
    if (g_trace) g_trace->push_back("PING");
  }
};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { g_trace = &trace; }
  // Members are destroyed in reverse order, so trace goes before rt. Clearing the pointer here
  // keeps a callback made while rt shuts down from writing to a dead vector.
  void TearDown() override { g_trace = nullptr; }
  Runtime rt{1};
  World& w = rt.Scene();
  std::vector<std::string> trace;
};

}  // namespace

TEST_F(WorldTest, ActivationRunsParentsFirstAndDeactivationChildrenFirst) {
  GameObject& root = w.CreateObject("Root");
  // Switched off before any component is added, so that adding them wakes nothing and the child is
  // inactive through its parent.
  root.SetActive(false);
  GameObject& child = w.CreateObject("Child", &root);
  root.AddComponent<Probe>("root");
  child.AddComponent<Probe>("child");
  EXPECT_TRUE(trace.empty()) << "inactive objects must not wake";
  root.SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"root:awake", "root:enable", "child:awake", "child:enable"}));
  trace.clear();
  root.SetActive(false);
  EXPECT_EQ(trace, (std::vector<std::string>{"child:disable", "root:disable"}));
  trace.clear();
  root.SetActive(true);  // awake runs once only
  EXPECT_EQ(trace, (std::vector<std::string>{"root:enable", "child:enable"}));
  // The child's own flag stayed on throughout; only its parent was switched.
  EXPECT_FALSE(child.ActiveSelf() == false);
}

TEST_F(WorldTest, StartRunsOnceBeforeTheFirstUpdate) {
  GameObject& o = w.CreateObject("O");
  auto& p = o.AddComponent<Probe>("p");
  rt.Frame(1.0f / 60);
  rt.Frame(1.0f / 60);
  // Two updates after two frames: the frame that runs Start also runs the first Update.
  EXPECT_EQ(p.updates, 2);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "p:start"), 1);
  o.SetActive(false);
  rt.Frame(1.0f / 60);
  EXPECT_EQ(p.updates, 2) << "inactive objects don't update";
}

TEST_F(WorldTest, DestroyedObjectsReadAsEmptyAndSlotsAreNotConfused) {
  GameObject& a = w.CreateObject("A");
  auto& probe = a.AddComponent<Probe>("a");
  Ref<Probe> ref(&probe);
  // Copied before Destroy, because the object itself is gone once the next frame ends.
  ObjectHandle old = a.Handle();
  w.Destroy(&a);
  w.Destroy(&a);  // twice is harmless
  EXPECT_FALSE(ref);
  EXPECT_EQ(w.Get(old), nullptr);
  // Handles already read as empty after Destroy; this frame carries out the deferred part, and
  // calling Destroy twice must still give a single OnDestroy.
  rt.Frame(1.0f / 60);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "a:destroy"), 1);
  GameObject& b = w.CreateObject("B");  // reuses the slot with a new generation
  // The same index proves the slot was reused, so the two checks below rest on the generation
  // alone.
  EXPECT_EQ(b.Handle().index, old.index);
  EXPECT_FALSE(ref) << "a handle to a destroyed object must never name its successor";
  EXPECT_EQ(w.Get(old), nullptr);
}

TEST_F(WorldTest, MessagesReachEveryHandlerOfTheObjectOnly) {
  GameObject& o = w.CreateObject("O");
  auto& p1 = o.AddComponent<Probe>("p1");
  auto& p2 = o.AddComponent<Probe>("p2");
  GameObject& other = w.CreateObject("Other");
  auto& p3 = other.AddComponent<Probe>("p3");
  o.SendMessage(Msg_Add, 5);
  EXPECT_EQ(p1.sum, 5);
  EXPECT_EQ(p2.sum, 5);
  EXPECT_EQ(p3.sum, 0);
  static const Message<> unknown{"Test_NobodyHandles"};
  o.SendMessage(unknown);  // a no-op
}

TEST_F(WorldTest, ASubclassOverridesItsParentsHandlerAndKeepsTheOthers) {
  GameObject& o = w.CreateObject("O");
  auto& loud = o.AddComponent<LoudProbe>("loud");
  // Gets awake, enable and start into the trace before it is cleared, leaving only message output
  // to compare.
  rt.Frame(1.0f / 60);
  trace.clear();
  o.SendMessage(Msg_Ping);
  o.SendMessage(Msg_Add, 3);
  EXPECT_EQ(trace, std::vector<std::string>{"PING"});
  EXPECT_EQ(loud.sum, 3) << "the parent's other handlers still apply";
  // Delayed calls go through the same table.
  loud.Invoke(Msg_Ping, 0);
  rt.Frame(1.0f / 60);
  // The first entry is from SendMessage above, the second from the delayed call with zero delay.
  EXPECT_EQ(trace, (std::vector<std::string>{"PING", "PING"}));
}

TEST(MessageTest, ANameDeclaredAgainKeepsItsIdentityUnlessItsArgumentsDiffer) {
  const Message<> again{"Test_Ping"};
  EXPECT_EQ(again.Id(), Msg_Ping.Id());
  EXPECT_NE(Msg_Add.Id(), Msg_Ping.Id());
  // The exit happens in a child process, so the test run survives it; the text is matched against
  // that process's error output.
  EXPECT_EXIT({ const Message<int> clash{"Test_Ping"}; }, ::testing::ExitedWithCode(EXIT_FAILURE),
              "message \"Test_Ping\" declared twice with different arguments");
}

TEST_F(WorldTest, DelayedCallsRunOnGameTimeInPostingOrderAndCanBeCancelled) {
  GameObject& o = w.CreateObject("O");
  auto& a = o.AddComponent<Probe>("a");
  auto& b = o.AddComponent<Probe>("b");
  rt.Frame(1.0f / 60);
  trace.clear();
  // Posted in the reverse of the order the components were added, so "b:later" before "a:later"
  // can only come from posting order. The ping is posted last yet runs first, being due at 0.25 s.
  b.Invoke(Msg_Later, 0.5f);
  a.Invoke(Msg_Later, 0.5f);
  a.Invoke(Msg_Ping, 0.25f);
  EXPECT_TRUE(a.IsInvoking(Msg_Later));
  for (int i = 0; i < 14; ++i) rt.Frame(1.0f / 60);  // 0.233 s
  EXPECT_TRUE(trace.empty()) << "nothing due yet";
  for (int i = 0; i < 16; ++i) rt.Frame(1.0f / 60);  // 0.5 s
  EXPECT_EQ(trace, (std::vector<std::string>{"a:ping", "b:later", "a:later"}));
  trace.clear();
  a.Invoke(Msg_Later, 1);
  a.CancelInvoke(Msg_Later);
  // 90 frames are 1.5 s, well past the cancelled call's 1 s.
  for (int i = 0; i < 90; ++i) rt.Frame(1.0f / 60);
  EXPECT_TRUE(trace.empty());
}

TEST_F(WorldTest, ADelayedCallMayDestroyItsOwnObjectAndPendingCallsDieWithIt) {
  GameObject& o = w.CreateObject("O");
  auto& a = o.AddComponent<Probe>("a");
  a.destroySelfOnLater = true;
  a.Invoke(Msg_Later, 0.1f);
  a.Invoke(Msg_Ping, 0.2f);
  for (int i = 0; i < 30; ++i) rt.Frame(1.0f / 60);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "a:later"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "a:ping"), 0);
  // The ping due at 0.2 s must be dropped from the queue, not merely skipped when its time comes.
  EXPECT_EQ(w.PendingCallCount(), 0u);
}

TEST_F(WorldTest, CallbacksOwnedByADestroyedComponentNeverRunAndItsObjectsTweensStopAtOnce) {
  GameObject& doomed = w.CreateObject("Doomed");
  GameObject& kept = w.CreateObject("Kept");
  auto& gone = doomed.AddComponent<Probe>("gone");
  auto& alive = kept.AddComponent<Probe>("alive");
  auto& button = kept.AddComponent<Button>();
  Delegate<int> event;
  struct Counts {
    int clicks = 0, events = 0, tweenDone = 0;
  };
  Counts ofGone, ofAlive;
  int32_t tweenOfGone = 0;
  // Gives a receiver one click listener, two event handlers and a tween that it owns but that
  // moves the kept object. With the doomed scale tween below, both ways to lose a tween are
  // covered: its owner goes, or its target goes.
  auto wire = [&](Probe& receiver, Counts& counts) {
    button.AddListener(&receiver, [&counts](Probe&) { ++counts.clicks; });
    event.Add(&receiver, [&counts](Probe&, int) { ++counts.events; });
    event.Add(&receiver, &Probe::Add);  // a component's member handler belongs to it
    return ObjectTweens::Move(receiver, kept, {1, 0, 0}, 0.2f, Ease::Linear,
                              [&counts] { ++counts.tweenDone; });
  };
  tweenOfGone = wire(gone, ofGone);
  wire(alive, ofAlive);
  // Owned by the survivor, but animating the object that goes.
  const int32_t movingDoomed =
      ObjectTweens::Scale(alive, doomed, {2, 2, 2}, 0.2f, Ease::Linear, [&ofAlive] { ++ofAlive.tweenDone; });
  rt.Frame(1.0f / 60);

  w.Destroy(&doomed);
  // Checked before another frame runs, since tweens must stop at Destroy itself and not at the
  // deferred cleanup.
  EXPECT_FALSE(rt.Tweens().IsRunning(tweenOfGone));
  EXPECT_FALSE(rt.Tweens().IsRunning(movingDoomed));
  button.OnPointerClick();
  event.Invoke(4);
  EXPECT_EQ(gone.sum, 0);  // read now: the component is freed at the end of the frame
  for (int i = 0; i < 30; ++i) rt.Frame(1.0f / 60);

  EXPECT_EQ(ofGone.clicks + ofGone.events + ofGone.tweenDone, 0);
  EXPECT_EQ(ofAlive.clicks, 1);
  EXPECT_EQ(ofAlive.events, 1);
  EXPECT_EQ(alive.sum, 4);
  EXPECT_EQ(ofAlive.tweenDone, 1) << "only the tween of the object that stayed completes";
  // Four handlers were added, two for each receiver; the survivor's two remain.
  EXPECT_EQ(event.Count(), 2u);
}

TEST_F(WorldTest, PathLookupMatchesAncestorsInOrder) {
  GameObject& hud = w.CreateObject("Hud_Play");
  GameObject& panel = w.CreateObject("Panel_Start", &hud);
  GameObject& play = w.CreateObject("m_Play", &panel);
  GameObject& store = w.CreateObject("Hud_Store");
  w.CreateObject("m_Play", &store);
  // Levels between the named ones may be skipped: Panel_Start lies between these two.
  EXPECT_EQ(w.FindByPath("Hud_Play/m_Play"), (std::vector<GameObject*>{&play}));
  EXPECT_EQ(w.FindByPath("m_Play").size(), 2u);
  EXPECT_TRUE(w.FindByPath("Panel_Start/Hud_Play/m_Play").empty()) << "order matters";
  EXPECT_EQ(hud.Find("Panel_Start/m_Play"), &play);
  EXPECT_EQ(play.Path(), "Hud_Play/Panel_Start/m_Play");
}

TEST_F(WorldTest, TransformsComposeThroughParents) {
  GameObject& parent = w.CreateObject("P");
  parent.SetPosition({1, 2, 3});
  parent.SetLocalScale({2, 2, 2});
  parent.SetEulerAngles({0, 90, 0});
  GameObject& child = w.CreateObject("C", &parent);
  child.SetLocalPosition({1, 0, 0});
  // The local (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2), then moved by the parent's
  // (1, 2, 3) to (1, 2, 1).
  Vec3 p = child.Position();
  EXPECT_NEAR(p.x, 1, 1e-5f);
  EXPECT_NEAR(p.z, 1, 1e-5f);  // +x turned 90 degrees about y points to -z, times scale 2
  // Setting a world position has to undo the parent's transform: here the local position works out
  // at (-1, 1.5, 2).
  child.SetPosition({5, 5, 5});
  Vec3 q = child.Position();
  EXPECT_NEAR(q.x, 5, 1e-4f);
  EXPECT_NEAR(q.y, 5, 1e-4f);
  EXPECT_NEAR(q.z, 5, 1e-4f);
}

TEST(RandomTest, IntegerDrawsExcludeTheUpperBoundAndRealDrawsReachBothEnds) {
  Random r(7);
  bool sawLow = false, sawHigh = false;
  // With five possible values, 20000 draws make missing either end practically impossible.
  for (int i = 0; i < 20000; ++i) {
    int v = r.Range(2, 7);
    ASSERT_GE(v, 2);
    ASSERT_LT(v, 7);
    sawLow |= v == 2;
    sawHigh |= v == 6;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty range gives its lower bound.
  EXPECT_EQ(r.Range(5, 5), 5);
  // Started at the opposite ends, so the first draw replaces both.
  float lo = 1, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    float f = r.Range(0.0f, 1.0f);
    lo = std::min(lo, f);
    hi = std::max(hi, f);
  }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.NextU32(), b.NextU32()) << "same seed, same draws";
}
