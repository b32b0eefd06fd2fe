// The frame's limits (delayed calls, fixed steps) and its walks over objects that change while they are
// walked: added, destroyed, switched on or off during Update, during SendMessage and during activation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

using namespace Ostrel::Engine;

namespace {

inline const Message<> Msg_Again{"FrameLoop_Again"};
inline const Message<> Msg_Poke{"FrameLoop_Poke"};

// Notes its updates in a shared trace and runs a test's action at a chosen hook.
class Actor : public Handles<Actor, Component> {
 public:
  Actor(std::string name, std::vector<std::string>& trace) : name_(std::move(name)), trace_(trace) {}
  static HandlerList Message_Handlers() { return {On<&Actor::Again>(Msg_Again), On<&Actor::Poke>(Msg_Poke)}; }
  void OnEnable() override {
    trace_.push_back(name_ + ":enable");
    Run(onEnable);
  }
  void Start() override { trace_.push_back(name_ + ":start"); }
  void Update() override {
    trace_.push_back(name_ + ":update");
    Run(onUpdate);
  }
  // Re-posts itself for now while it has repeats left.
  void Again() {
    ++calls;
    if (repeats == 0) return;
    if (repeats > 0) --repeats;
    Invoke(Msg_Again, 0);
  }
  void Poke() {
    trace_.push_back(name_ + ":poke");
    Run(onPoke);
  }

  std::function<void()> onEnable, onUpdate, onPoke;
  int repeats = -1;  // -1: for ever
  int calls = 0;

 private:
  // An action runs once: a hook that re-runs it would re-make whatever it made.
  static void Run(std::function<void()>& action) {
    if (!action) return;
    auto once = std::move(action);
    action = nullptr;
    once();
  }
  std::string name_;
  std::vector<std::string>& trace_;
};

class FrameLoopTest : public ::testing::Test {
 protected:
  Actor& Make(const std::string& name, GameObject* parent = nullptr) {
    return w.CreateObject(name, parent).AddComponent<Actor>(name, trace);
  }
  // The trace of one frame.
  std::vector<std::string> Frame() {
    trace.clear();
    rt.Frame(1.0 / 60);
    return trace;
  }
  using Trace = std::vector<std::string>;
  Runtime rt{1};
  World& w = rt.Scene();
  Trace trace;
};

}  // namespace

TEST_F(FrameLoopTest, ADelayedCallThatKeepsRepostingItselfIsCutAtTheCapEachFrameAndTheGameGoesOn) {
  Actor& looping = Make("looping");
  Actor& finite = Make("finite");
  finite.repeats = 5;
  looping.Invoke(Msg_Again, 0);
  finite.Invoke(Msg_Again, 0);
  const int errors = Log::ErrorCount();
  rt.Frame(1.0 / 60);
  EXPECT_EQ(looping.calls + finite.calls, World::MaxDelayedCallsPerFrame);
  EXPECT_EQ(finite.calls, 6) << "a chain that ends runs to its end within the frame";
  EXPECT_EQ(Log::ErrorCount(), errors + 1) << "the cut is reported once per frame";
  rt.Frame(1.0 / 60);
  EXPECT_EQ(looping.calls + finite.calls, 2 * World::MaxDelayedCallsPerFrame)
      << "the rest wait for the next frame";
  EXPECT_EQ(w.PendingCallCount(), 1u);
}

TEST_F(FrameLoopTest, ASlowFrameRunsAtMostTheCapOfFixedStepsAndDropsTheRestOfItsTime) {
  GameObject& ball = w.CreateObject("Ball");
  ball.SetActive(false);
  ball.SetPosition({0, 100, 0});
  auto& body = ball.AddComponent<Rigidbody>();
  ShapeDesc sphere;
  sphere.kind = ShapeKind::Sphere;
  ball.AddComponent<Collider>().shapes.push_back(sphere);
  ball.SetActive(true);
  const float perStep = 9.81f * rt.AppClock().fixedDeltaTime;  // speed gained in one step of free fall
  rt.Frame(1.0);                                               // fifty steps' worth
  EXPECT_NEAR(body.Velocity().y, -perStep * Runtime::MaxFixedStepsPerFrame, 0.3f * perStep);
  rt.Frame(rt.AppClock().fixedDeltaTime * 0.5);
  EXPECT_NEAR(body.Velocity().y, -perStep * Runtime::MaxFixedStepsPerFrame, 0.3f * perStep)
      << "the dropped time must not come back as steps later";
  rt.Frame(rt.AppClock().fixedDeltaTime * 0.5);
  EXPECT_NEAR(body.Velocity().y, -perStep * (Runtime::MaxFixedStepsPerFrame + 1), 0.3f * perStep);
}

TEST_F(FrameLoopTest, UpdatesSeeObjectsAddedDestroyedOrSwitchedByEarlierUpdatesAsTheyAreNow) {
  Actor& a = Make("a");
  Actor& b = Make("b");
  Actor& c = Make("c");
  Actor& d = Make("d");
  Actor& e = Make("e");
  d.Owner().SetActive(false);
  Frame();
  e.Owner().SetActive(false);
  // a adds an object, destroys c, and switches on d (never started) and e (started before), all later in
  // the order; then b destroys a, whose turn is over.
  a.onUpdate = [&] {
    Make("new");
    w.Destroy(&c.Owner());
    d.Owner().SetActive(true);
    e.Owner().SetActive(true);
  };
  b.onUpdate = [&] { w.Destroy(&a.Owner()); };
  EXPECT_EQ(Frame(), (Trace{"a:update", "new:enable", "d:enable", "e:enable", "b:update", "e:update"}))
      << "the newcomer waits for the next frame, c is gone before its turn, d starts next frame, and e, "
         "switched back on ahead of its turn, takes it";
  EXPECT_EQ(Frame(), (Trace{"d:start", "new:start", "b:update", "d:update", "e:update", "new:update"}));
}

// Has a Start and leaves Update to the base class.
class Starter : public Component {
 public:
  explicit Starter(std::vector<std::string>& trace) : trace_(trace) {}
  void Start() override { trace_.push_back("starter:start"); }

 private:
  std::vector<std::string>& trace_;
};

TEST_F(FrameLoopTest, AComponentWithOnlyAStartLeavesTheUpdatePhaseOnceStartedAndStartsOnlyOnce) {
  GameObject& o = w.CreateObject("o");
  o.AddComponent<Starter>(trace);
  Actor& after = Make("after");
  EXPECT_EQ(w.UpdatingCount(), 2u);
  EXPECT_EQ(Frame(), (Trace{"starter:start", "after:start", "after:update"}))
      << "leaving the list under the walk skips no one";
  EXPECT_EQ(w.UpdatingCount(), 1u);
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_EQ(Frame(), (Trace{"after:update"})) << "switched off and on again, it is not started again";
  EXPECT_EQ(w.UpdatingCount(), 1u);
  (void)after;
}

TEST_F(FrameLoopTest, ListChangesBehindTheUpdateUnderWayNeitherSkipNorRepeatTheRest) {
  std::vector<Actor*> actors;
  for (const char* name : {"a", "b", "c", "d", "e"}) actors.push_back(&Make(name));
  Frame();
  // Entries before the one running go away: the rest must not shift past the walk.
  actors[2]->onUpdate = [&] {
    actors[2]->SetEnabled(false);
    w.Destroy(&actors[0]->Owner());
    actors[1]->Owner().SetActive(false);
  };
  EXPECT_EQ(Frame(), (Trace{"a:update", "b:update", "c:update", "d:update", "e:update"}));
  // One comes back before the one running: its turn has passed, and the running one must not come round
  // again.
  actors[3]->onUpdate = [&] { actors[1]->Owner().SetActive(true); };
  EXPECT_EQ(Frame(), (Trace{"d:update", "b:enable", "e:update"}));
  EXPECT_EQ(Frame(), (Trace{"b:update", "d:update", "e:update"}));
}

TEST_F(FrameLoopTest, AMessageReachesComponentsAddedByAnEarlierHandlerAndTheRestWhenItsObjectGoes) {
  struct Case {
    const char* name;
    std::function<void(Actor& first)> firstDoes;
    Trace expected;
  };
  const std::vector<Case> cases = {
      {"a handler adds a listener to the object",
       [this](Actor& first) { first.Owner().AddComponent<Actor>("added", trace); },
       {"first:poke", "added:enable", "second:poke", "added:poke"}},
      {"a handler destroys the object",
       [this](Actor& first) { w.Destroy(&first.Owner()); },
       {"first:poke", "second:poke"}},
      {"a handler switches the object off",
       [](Actor& first) { first.Owner().SetActive(false); },
       {"first:poke", "second:poke"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = w.CreateObject("O");
    Actor& first = o.AddComponent<Actor>("first", trace);
    o.AddComponent<Actor>("second", trace);
    first.onPoke = [&] { c.firstDoes(first); };
    trace.clear();
    o.SendMessage(Msg_Poke);
    EXPECT_EQ(trace, c.expected);
    w.Destroy(&o);
    w.FlushDestroyed();
  }
}

TEST_F(FrameLoopTest, ActivationCopesWithHooksThatAddDestroyOrSwitchOffPartsOfTheSameTree) {
  GameObject& root = w.CreateObject("root");
  root.SetActive(false);
  Actor& first = Make("first", &root);
  Actor& second = Make("second", &root);
  Actor& third = Make("third", &root);
  first.onEnable = [&] {
    Make("late", &root);         // a new child joins the activation under way
    w.Destroy(&second.Owner());  // a sibling goes before its turn
  };
  third.onEnable = [&] { root.SetActive(false); };  // the last one calls the whole thing off
  root.SetActive(true);
  EXPECT_EQ(trace, (Trace{"first:enable", "late:enable", "third:enable"}))
      << "the destroyed sibling never wakes, and nothing is switched on after the root was switched off";
  EXPECT_FALSE(root.ActiveInHierarchy());
  for (Actor* a : {&first, &third}) EXPECT_FALSE(a->Owner().ActiveInHierarchy());
  EXPECT_EQ(w.UpdatingCount(), 0u) << "nothing left switched on may take part in updates";
  root.SetActive(true);
  EXPECT_EQ(Frame(), (Trace{"first:start", "third:start", "late:start", "first:update", "third:update",
                            "late:update"}));
}

// The frame runs its phases as the table lists them, and a held frame only those the table marks.
TEST_F(FrameLoopTest, PhasesRunInTheTablesOrderAndAHeldFrameRunsOnlyThoseItMarks) {
  Make("actor");  // the updates phase runs the components before the systems registered for it
  for (const FramePhaseInfo& p : FrameOrder)
    rt.OnPhase(p.phase, [this, name = std::string(p.name)](float) { trace.push_back(name); });
  Trace all, held;
  for (const FramePhaseInfo& p : FrameOrder) {
    if (p.phase == FramePhase::Updates) all.push_back("actor:start"), all.push_back("actor:update");
    all.push_back(p.name);
    if (p.whileHeld) held.push_back(p.name);
  }
  EXPECT_EQ(Frame(), all);
  struct Hold : IWorldHold {
    bool HoldsWorld() const override { return true; }
  };
  rt.SetService<IWorldHold>(std::make_shared<Hold>());
  const double before = rt.AppClock().time;
  EXPECT_EQ(Frame(), held);
  EXPECT_EQ(rt.AppClock().time, before) << "game time waits in a held frame";
}
