// Singletons, the pool, the topic bus, what runtimes keep apart, and the tween behaviours that every animated
// component relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "foundation/BasePopup.h"
#include "foundation/BehaviourController.h"
#include "foundation/ButtonController.h"
#include "foundation/Observer.h"
#include "foundation/PersistentSingleton.h"
#include "foundation/PoolingObject.h"
#include "foundation/Singleton.h"
#include "foundation/SingletonBehaviour.h"

using namespace Ostrel::Engine;
using namespace OstrelBase::Base::DesignPattern;
using namespace OstrelBase::Base::Controller;
using OstrelBase::Base::UI::ButtonController;

namespace {

// The count is static, so every runtime in the process adds to the same number; a test has to zero
// it before it makes its first instance.
struct Counted {
  Counted() { ++constructed; }
  static inline int constructed = 0;
};

class SceneSingleton : public SingletonBehaviour<SceneSingleton> {};
class Persistent : public PersistentSingleton<Persistent> {};
// An empty class of its own, because the pool keeps parked components by type: no other test class
// can add to its count.
class Poolable : public Component {};

// Two handlers with the same signature on one receiver let a test see that the bus tells callbacks
// apart by method, not just by object.
class Subscriber : public Component {
 public:
  void Hit(Component*) { ++hits; }
  void Other(Component*) { ++others; }
  int hits = 0, others = 0;
};

// Runs frames of 0.01 s until a callback sets done, which is held by reference and read again
// before each frame. The cap keeps a callback that never comes from hanging the test: 600 frames
// are 6 s of game time. If done is already set, no frame runs and the result is 0.
float StepUntilDone(Runtime& rt, bool& done, int maxFrames = 600) {
  float t = 0;
  for (int i = 0; i < maxFrames && !done; ++i) {
    rt.Frame(0.01f);
    t += 0.01f;
  }
  return t;
}

}  // namespace

TEST(SingletonTest, CreatedOnceOnFirstAccessPerRuntime) {
  Counted::constructed = 0;
  Runtime rt{1};
  Counted& a = Singleton<Counted>::Instance(rt);
  Counted& b = Singleton<Counted>::Instance(rt);
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(Counted::constructed, 1);
  // The first runtime is still alive here, so a differing address means a second instance and not
  // memory used again.
  Runtime other{2};
  EXPECT_NE(&Singleton<Counted>::Instance(other), &a) << "each runtime has its own";
  EXPECT_EQ(Counted::constructed, 2);
}

TEST(SingletonTest, SceneSingletonLogsWhileAbsentAndFindsItOnceAdded) {
  Runtime rt{1};
  std::vector<std::string> lines;
  // The log is given the address of a local vector, so capturing has to be switched off before
  // that vector goes out of scope.
  Log::SetCapture(&lines);
  EXPECT_EQ(SceneSingleton::Instance(rt.Scene()), nullptr);
  EXPECT_EQ(SceneSingleton::Instance(rt.Scene()), nullptr);
  Log::SetCapture(nullptr);
  // A fatal check, because the next line indexes into the captured lines.
  ASSERT_EQ(lines.size(), 2u) << "every access logs while none exists";
  EXPECT_NE(lines[0].find("SceneSingleton == null."), std::string::npos);
  GameObject& o = rt.Scene().CreateObject("S");
  auto& s = o.AddComponent<SceneSingleton>();
  EXPECT_EQ(SceneSingleton::Instance(rt.Scene()), &s);
  rt.Scene().Destroy(&o);
  // A whole frame passes between Destroy and the lookup, so the state checked is the one after the
  // frame, not the one right after the call.
  rt.Frame(0.01f);
  Log::SetCapture(&lines);
  EXPECT_EQ(SceneSingleton::Instance(rt.Scene()), nullptr) << "a destroyed singleton counts as empty";
  Log::SetCapture(nullptr);
}

TEST(SingletonTest, PersistentSingletonRemovesNewcomers) {
  Runtime rt{1};
  GameObject& first = rt.Scene().CreateObject("P1");
  auto& p1 = first.AddComponent<Persistent>();
  GameObject& second = rt.Scene().CreateObject("P2");
  // The returned component is not kept: with P1 already in place, adding this one destroys its
  // whole object, as the IsAlive check shows.
  second.AddComponent<Persistent>();
  EXPECT_EQ(Persistent::Instance(rt.Scene()), &p1);
  EXPECT_FALSE(second.IsAlive());
  EXPECT_TRUE(p1.survivesSceneLoad);
}

TEST(PoolingTest, FirstCallRegistersThenParkedComponentsComeBackInOrder) {
  Runtime rt{1};
  // Each component gets an object of its own, because parking acts on the whole owner: it is
  // switched off, or destroyed if the class is not registered.
  auto make = [&](const char* n) -> Poolable* {
    return &rt.Scene().CreateObject(n).AddComponent<Poolable>();
  };
  Poolable* a = make("A");
  Poolable* b = make("B");
  Poolable* stray = make("Stray");
  auto& pool = PoolingObject::Instance(rt);
  // Not pooled yet: parking destroys.
  struct Unpooled : Component {};
  auto& u = rt.Scene().CreateObject("U").AddComponent<Unpooled>();
  PoolingObject::DestroyPooling(&u);
  EXPECT_FALSE(u.Owner().IsAlive());
  // The argument only tells the pool which class is wanted. Stray itself is never parked, so none
  // of the later calls returns it.
  EXPECT_EQ(pool.CreatePooling(stray), nullptr) << "the first call only registers the class";
  PoolingObject::DestroyPooling(a);
  PoolingObject::DestroyPooling(b);
  EXPECT_FALSE(a->Owner().ActiveSelf());
  // First parked is first out, and each call takes one out of the pool: a, then b, then nothing.
  EXPECT_EQ(pool.CreatePooling(stray), a);
  EXPECT_EQ(pool.CreatePooling(stray), b);
  EXPECT_EQ(pool.CreatePooling(stray), nullptr);
}

TEST(ObserverTest, TopicsRunEachCallbackOnceAndForgetRemovedOnes) {
  Runtime rt{1};
  auto& r = rt.Scene().CreateObject("R").AddComponent<Subscriber>();
  Observer& bus = Observer::Instance(rt);
  bus.Notify("empty");
  EXPECT_TRUE(bus.HasTopic("empty")) << "notifying an unknown topic leaves an empty entry";
  CallBackObsever hit(&r, &Subscriber::Hit);
  bus.AddObserver("a", hit);
  // The repeat under the same topic is dropped, so notifying "a" brings hits to 1, not 2. The same
  // callback under "b" is an entry of its own and brings hits to 2.
  bus.AddObserver("a", hit);
  bus.AddObserver("b", hit);
  bus.AddObserver("a", CallBackObsever(&r, &Subscriber::Other));
  bus.Notify("a");
  EXPECT_EQ(r.hits, 1);
  EXPECT_EQ(r.others, 1);
  bus.Notify("b");
  EXPECT_EQ(r.hits, 2);
  bus.RemoveObserver("a", hit);
  // Only Hit has left topic "a": Other still runs and goes from 1 to 2, while hits stays at 2.
  bus.Notify("a");
  EXPECT_EQ(r.hits, 2);
  EXPECT_EQ(r.others, 2);
  bus.RemoveObserver("a", CallBackObsever(&r, &Subscriber::Other));
  bus.RemoveObserver("b", hit);
}

// What one runtime keeps (pool, bus, scene singletons, physics bodies, screen size) is never seen by another.
TEST(RuntimeIsolationTest, ARuntimeMadeAfterAnotherStartsEmpty) {
  {
    // The block ends this runtime before the second is made, so whatever the second could still
    // see would have to be kept outside any runtime.
    Runtime first{1};
    auto& parked = first.Scene().CreateObject("Parked").AddComponent<Poolable>();
    // Registers the class first; without this call DestroyPooling would destroy the object instead
    // of parking it.
    PoolingObject::Instance(first).CreatePooling(&parked);
    PoolingObject::DestroyPooling(&parked);
    // Makes sure there is something to leave behind, or the empty results further down would prove
    // nothing.
    ASSERT_EQ(PoolingObject::Instance(first).ParkedCount(typeid(Poolable)), 1u);
    first.Scene().CreateObject("S").AddComponent<SceneSingleton>();
    ASSERT_NE(SceneSingleton::Instance(first.Scene()), nullptr);
  }
  Runtime second{2};
  auto& probe = second.Scene().CreateObject("Probe").AddComponent<Poolable>();
  // A first call returns null because it only registers the class. Had the earlier registration
  // survived, this would be a second call and could hand out the parked component.
  EXPECT_EQ(PoolingObject::Instance(second).CreatePooling(&probe), nullptr)
      << "the last run's parked component died with its world";
  EXPECT_EQ(PoolingObject::Instance(second).ParkedCount(typeid(Poolable)), 0u);
  std::vector<std::string> lines;
  Log::SetCapture(&lines);
  EXPECT_EQ(SceneSingleton::Instance(second.Scene()), nullptr);
  Log::SetCapture(nullptr);
}

TEST(RuntimeIsolationTest, TwoLiveRuntimesShareNothing) {
  Runtime a{1}, b{2};
  // Both sizes are set before either camera is read, so a size shared between runtimes would show
  // 1080 for both.
  a.SetScreenSize(800, 600);
  b.SetScreenSize(1080, 1920);
  auto& camA = a.Scene().CreateObject("Cam").AddComponent<Camera>();
  auto& camB = b.Scene().CreateObject("Cam").AddComponent<Camera>();
  EXPECT_EQ(camA.ScreenWidth(), 800);
  EXPECT_EQ(camB.ScreenWidth(), 1080);

  GameObject& box = a.Scene().CreateObject("Box");
  box.SetActive(false);  // the body is made when the collider wakes, so its shape goes in first
  box.AddComponent<Collider>().shapes = {ShapeDesc{}};
  box.SetActive(true);
  // The ray starts at y = 5 and reaches 10 down, to y = -5, passing through the origin. The same
  // ray is cast in both runtimes, so only the bodies differ.
  const Ray down{{0, 5, 0}, {0, -1, 0}};
  RaycastResult hit;
  EXPECT_TRUE(a.Physics().Raycast(down, 10, MaskAll, hit)) << "the body lives in its own runtime's physics";
  EXPECT_FALSE(b.Physics().Raycast(down, 10, MaskAll, hit));

  auto& r = a.Scene().CreateObject("R").AddComponent<Subscriber>();
  Observer::Instance(a).AddObserver("t", CallBackObsever(&r, &Subscriber::Hit));
  // The other bus goes first: hits staying at 0 shows it does not reach this subscriber, and the
  // notification on its own bus then shows that the subscription works.
  Observer::Instance(b).Notify("t");
  EXPECT_EQ(r.hits, 0);
  Observer::Instance(a).Notify("t");
  EXPECT_EQ(r.hits, 1);

  auto& parked = a.Scene().CreateObject("P").AddComponent<Poolable>();
  PoolingObject::Instance(a).CreatePooling(&parked);
  PoolingObject::DestroyPooling(&parked);
  EXPECT_EQ(PoolingObject::Instance(a).ParkedCount(typeid(Poolable)), 1u);
  EXPECT_EQ(PoolingObject::Instance(b).ParkedCount(typeid(Poolable)), 0u);

  auto& single = a.Scene().CreateObject("S").AddComponent<SceneSingleton>();
  std::vector<std::string> lines;
  Log::SetCapture(&lines);
  EXPECT_EQ(SceneSingleton::Instance(b.Scene()), nullptr);
  Log::SetCapture(nullptr);
  EXPECT_EQ(SceneSingleton::Instance(a.Scene()), &single);
}

// The members are built in the order written, and obj and bc refer into the runtime's scene, so rt
// has to stay first. Each test gets a fresh fixture, so no tween carries over.
class TweenBehaviourTest : public ::testing::Test {
 protected:
  Runtime rt{1};
  GameObject& obj = rt.Scene().CreateObject("Obj");
  BehaviourController& bc = obj.AddComponent<BehaviourController>();
};

TEST_F(TweenBehaviourTest, MoveToPosWithoutDurationTakesTheDefaultTwoHundredthsLinear) {
  bool done = false;
  // With no duration given, 0.02 s applies: the first frame of 0.01 s takes x to 0.5, the second
  // to 1, and the callback runs within that second frame.
  bc.MoveToPos(&obj, {1, 0, 0}, [&] { done = true; });
  rt.Frame(0.01f);
  EXPECT_NEAR(obj.Position().x, 0.5f, 1e-4f) << "linear: half way after half the time";
  rt.Frame(0.01f);
  EXPECT_TRUE(done);
  EXPECT_NEAR(obj.Position().x, 1.0f, 1e-5f);
}

TEST_F(TweenBehaviourTest, CancellingTweensShareOneSlotOthersRunSideBySide) {
  int first = 0, second = 0, a = 0, b = 0;
  bc.ScaleUpdate(&obj, {2, 2, 2}, 0.1f, [&] { ++first; });
  rt.Frame(0.05f);
  // Stops the first tween half way, 0.05 s into its 0.1 s, by taking over the slot they share.
  bc.ScaleUpdate(&obj, {3, 3, 3}, 0.1f, [&] { ++second; });
  // These two stop neither each other nor the tween above. All three write the same object's
  // scale, so the test counts callbacks and leaves the final scale alone.
  bc.ScaleTo(&obj, {1, 1, 1}, 0.05f, [&] { ++a; });
  bc.ScaleTo(&obj, {1, 1, 1}, 0.05f, [&] { ++b; });
  // Twenty frames make 0.2 s, well past the 0.05 s the first tween had left, so its missing
  // callback means it was stopped and not merely late.
  for (int i = 0; i < 20; ++i) rt.Frame(0.01f);
  EXPECT_EQ(first, 0) << "a stopped tween's callback never runs";
  EXPECT_EQ(second, 1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  // The id stays set after the tweens have ended, so a nonzero id does not mean that one is
  // running.
  EXPECT_NE(bc.id, 0);
}

TEST_F(TweenBehaviourTest, ButtonIgnoresClicksWhileInactiveAndKeepsItsCallback) {
  GameObject& parent = rt.Scene().CreateObject("Parent");
  GameObject& child = rt.Scene().CreateObject("Btn", &parent);
  auto& button = child.AddComponent<ButtonController>();
  int clicks = 0;
  button.OnClick([&](ButtonController*) { ++clicks; });
  button.OnClick(nullptr);
  button.OnPointerClick();
  EXPECT_EQ(clicks, 1) << "an empty callback keeps the earlier one";
  // Only the parent is switched off and the button's own flag is left as it was, so the click has
  // to be refused on the state of the whole hierarchy.
  parent.SetActive(false);
  button.OnPointerClick();
  EXPECT_EQ(clicks, 1);
}

TEST_F(TweenBehaviourTest, PopupClosesByItsExitButtonShrinkingToNothing) {
  GameObject& popupObj = rt.Scene().CreateObject("Popup");
  // Kept inactive while it is put together, so that the exit button and the callback are in place
  // when SetActive(true) wakes it.
  popupObj.SetActive(false);
  auto& popup = popupObj.AddComponent<BasePopup>();
  GameObject& exitObj = rt.Scene().CreateObject("Exit", &popupObj);
  popup.btnExit = &exitObj.AddComponent<ButtonController>();
  int closed = 0;
  popup._callbackClosePopUp = [&] { ++closed; };
  popupObj.SetActive(true);
  EXPECT_EQ(popup.typeClosePopUp, TypeClosePopUp::ClickButtonToClose);
  popup.OnPointerClick();  // a click on the area does not close by default
  popup.btnExit->OnPointerClick();
  bool done = false;
  // This callback and the one it replaces both raise closed, so the total of 1 covers the click on
  // the area, the click on the button and the shrinking together.
  popup._callbackClosePopUp = [&] {
    ++closed;
    done = true;
  };
  StepUntilDone(rt, done);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(popupObj.LocalScale(), Vec3(0, 0, 0));
  EXPECT_TRUE(popupObj.ActiveSelf()) << "closing shrinks; deactivation is the callback's business";
}
