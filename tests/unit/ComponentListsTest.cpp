// The world's per-type component lists through add, enable, disable and destroy, and the physics sync that
// rests on them: only moved objects and awake bodies are looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

using namespace Ostrel::Engine;

namespace {

// Builds small scenes in a fresh runtime and checks what the component lists and the physics sync
// report after each change. The list tests compare object names in list order with the same
// objects sorted by slot, so a wrong order fails as a missing entry does. The physics tests
// advance the runtime one step at a time and watch an object's transform version, which shows
// whether the sync wrote to it, or the bounds of its collider. Objects with colliders are set up
// while inactive and switched on once their shapes are in place.
ShapeDesc BoxShape(Vec3 halfExtents) {
  ShapeDesc shape;
  shape.kind = ShapeKind::Box;
  shape.halfExtents = halfExtents;
  return shape;
}

// A subclass of a listed type: it belongs in its base's list.
class TintedRenderer : public MeshRenderer {};

// Keeps the list's own iteration order and doesn't sort, so comparing the result checks order as
// well as membership.
template <class T>
std::vector<std::string> Names(const ComponentList<T>& list) {
  std::vector<std::string> out;
  for (T* c : list) out.push_back(c->Owner().Name());
  return out;
}

class ComponentListsTest : public ::testing::Test {
 protected:
  // Names of the objects in slot order: the order the lists must keep whatever order things happened in.
  std::vector<std::string> InSceneOrder(std::vector<GameObject*> objects) {
    // The slot index decides, not the order of creation: an object that takes over a freed slot
    // sorts before older objects in higher slots.
    std::sort(objects.begin(), objects.end(),
              [](GameObject* a, GameObject* b) { return a->Handle().index < b->Handle().index; });
    std::vector<std::string> out;
    for (GameObject* o : objects) out.push_back(o->Name());
    return out;
  }
  // Passes exactly one fixed step as the frame time, so the tests can count movement per step.
  void Step() { rt.Frame(rt.AppClock().fixedDeltaTime); }

  // Must stay declared before w, which is bound to this runtime's scene while the fixture is
  // constructed.
  Runtime rt{1};
  World& w = rt.Scene();
};

}  // namespace

TEST_F(ComponentListsTest, ListsFollowAddEnableDisableAndDestroyAndKeepSceneOrder) {
  GameObject& a = w.CreateObject("a");
  GameObject& parent = w.CreateObject("parent");
  // With its parent inactive, b is inactive too, so its renderer shows up in All but not in Active
  // until the parent is switched on.
  parent.SetActive(false);
  GameObject& b = w.CreateObject("b", &parent);
  GameObject& c = w.CreateObject("c");
  auto& ra = a.AddComponent<MeshRenderer>();
  b.AddComponent<MeshRenderer>();
  c.AddComponent<TintedRenderer>();
  EXPECT_EQ(Names(w.Active<MeshRenderer>()), InSceneOrder({&a, &c}));
  EXPECT_EQ(Names(w.All<MeshRenderer>()), InSceneOrder({&a, &b, &c}));

  ra.SetEnabled(false);
  EXPECT_EQ(Names(w.Active<MeshRenderer>()), (std::vector<std::string>{"c"}));
  parent.SetActive(true);
  ra.SetEnabled(true);  // back in its place, not at the end
  EXPECT_EQ(Names(w.Active<MeshRenderer>()), InSceneOrder({&a, &b, &c}));

  w.Destroy(&b);
  EXPECT_EQ(Names(w.Active<MeshRenderer>()), InSceneOrder({&a, &c})) << "a destroyed object leaves at once";
  EXPECT_EQ(Names(w.All<MeshRenderer>()), InSceneOrder({&a, &c}))
      << "its components, attached until the end of the frame, are not listed";
  // The size must agree with the iteration: it may not count the destroyed object's component,
  // which is still attached at this point.
  EXPECT_EQ(w.All<MeshRenderer>().size(), 2u);
  rt.Frame(1.0 / 60);
  EXPECT_EQ(Names(w.All<MeshRenderer>()), InSceneOrder({&a, &c}));

  GameObject& d = w.CreateObject("d");  // takes a freed slot
  d.AddComponent<MeshRenderer>();
  EXPECT_EQ(Names(w.Active<MeshRenderer>()), InSceneOrder({&a, &c, &d}));
}

TEST_F(ComponentListsTest, TypeLookUpsThroughTheListsMatchTheFirstComponentOfThatType) {
  GameObject& hidden = w.CreateObject("hidden");
  hidden.SetActive(false);
  hidden.AddComponent<MeshRenderer>();
  GameObject& o = w.CreateObject("o");
  auto& tinted = o.AddComponent<TintedRenderer>();
  // Added after the tinted one on purpose: a look-up for the exact type only, or one that took the
  // last match, would return this component instead.
  o.AddComponent<MeshRenderer>();
  EXPECT_EQ(o.GetComponent<MeshRenderer>(), &tinted) << "a subclass counts as its base, first one wins";
  EXPECT_EQ(o.GetComponent<TintedRenderer>(), &tinted);
  EXPECT_EQ(w.FindComponent<MeshRenderer>(), &tinted) << "an inactive object is passed over";
  EXPECT_EQ(w.FindComponent<MeshRenderer>(true)->Owner().Name(), "hidden");
  EXPECT_EQ(o.GetComponent<Collider>(), nullptr);
}

TEST_F(ComponentListsTest, ABodyLeavesTheAwakeSetWhenItFallsAsleepAndComesBackWhenWoken) {
  GameObject& floor = w.CreateObject("floor");
  floor.SetActive(false);
  // Half a unit down with a half height of 0.5 puts the floor's top at y = 0, so a box of the same
  // half height rests with its centre near 0.5.
  floor.SetPosition({0, -0.5f, 0});
  floor.AddComponent<Collider>().shapes.push_back(BoxShape({5, 0.5f, 5}));
  floor.SetActive(true);
  auto drop = [&](const char* name, Vec3 at) -> GameObject& {
    GameObject& box = w.CreateObject(name);
    box.SetActive(false);
    box.SetPosition(at);
    box.AddComponent<Rigidbody>();
    box.AddComponent<Collider>().shapes.push_back(BoxShape({0.5f, 0.5f, 0.5f}));
    box.SetActive(true);
    return box;
  };
  GameObject& box = drop("box", {0, 0.6f, 0});
  // Read before the first step, so the body must exist as soon as the object is active.
  const BodyId id = box.GetComponent<Collider>()->BodyId();
  auto awake = [&] {
    for (const AwakeBody& b : rt.Simulation().AwakeBodies())
      if (b.body == id) return true;
    return false;
  };
  Step();
  ASSERT_TRUE(awake());
  // The limit on steps turns a body that never sleeps into a failed assertion instead of an
  // endless loop.
  for (int i = 0; i < 500 && awake(); ++i) Step();
  ASSERT_FALSE(awake()) << "the box never fell asleep on the floor";
  const uint32_t version = box.TransformVersion();
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(box.TransformVersion(), version) << "a sleeping body is not read back";

  const float restingY = box.Position().y;
  box.GetComponent<Rigidbody>()->SetVelocity({0, 3, 0});
  Step();
  EXPECT_TRUE(awake()) << "woken by the game";
  // One step of 0.02 s at speed 3 lifts the box about 0.06, less a little for gravity, so 0.03
  // leaves a margin.
  EXPECT_GT(box.Position().y, restingY + 0.03f);
  // The box has to be asleep again here, or the next check for waking would pass without anything
  // landing on it.
  for (int i = 0; i < 500 && awake(); ++i) Step();
  ASSERT_FALSE(awake());

  drop("falling", {0, 3, 0});
  for (int i = 0; i < 60 && !awake(); ++i) Step();
  EXPECT_TRUE(awake()) << "woken by the simulation: something landed on it";
  const uint32_t asleep = box.TransformVersion();
  // Being awake isn't enough for a new version: the body must also move far enough to be written
  // back, which may take some steps.
  for (int i = 0; i < 30 && box.TransformVersion() == asleep; ++i) Step();
  EXPECT_NE(box.TransformVersion(), asleep) << "and read back again once awake and moving";
}

TEST_F(ComponentListsTest, AnObjectFollowsItsBodyOnceTheBodyHasMovedMoreThanAHair) {
  GameObject& box = w.CreateObject("box");
  box.SetActive(false);
  auto& body = box.AddComponent<Rigidbody>();
  box.AddComponent<Collider>().shapes.push_back(BoxShape({0.5f, 0.5f, 0.5f}));
  box.SetActive(true);
  // Gravity would move the box several thousandths in a single step and hide the slow creep under
  // test.
  body.SetUseGravity(false);
  body.SetVelocity({0.02f, 0, 0});  // 0.0004 a step
  Step();
  const uint32_t version = box.TransformVersion();
  const float x = box.Position().x;
  Step();
  EXPECT_EQ(box.TransformVersion(), version) << "a creep of a hair does not move the object";
  for (int i = 0; i < 5 && box.TransformVersion() == version; ++i) Step();
  ASSERT_NE(box.TransformVersion(), version) << "the creep adds up";
  Vec3 p;
  Quat q;
  rt.Simulation().GetTransform(box.GetComponent<Collider>()->BodyId(), p, q);
  EXPECT_EQ(box.Position().x, p.x) << "and the object goes where its body is";
  // About three steps of 0.0004 add up to 0.0012, so the object moved by the whole sum and not
  // just by the last step.
  EXPECT_GT(p.x - x, 1e-3f);
}

TEST_F(ComponentListsTest, StaticBodiesFollowMovesOfTheirObjectAndOfTheParentTheyHaveNow) {
  GameObject& first = w.CreateObject("first");
  GameObject& second = w.CreateObject("second");
  second.SetPosition({10, 0, 0});
  GameObject& post = w.CreateObject("post", &first);
  post.SetActive(false);
  auto& collider = post.AddComponent<Collider>();
  collider.shapes.push_back(BoxShape({0.5f, 0.5f, 0.5f}));
  post.SetActive(true);
  auto centre = [&] {
    Vec3 mn, mx;
    collider.Bounds(mn, mx);
    return (mn + mx) * 0.5f;
  };
  // The width is compared after scaling because the centre shifts as well: doubling the parent's
  // scale also doubles the post's offset from it.
  auto width = [&] {
    Vec3 mn, mx;
    collider.Bounds(mn, mx);
    return mx.x - mn.x;
  };

  first.SetPosition({0, 0, 3});
  Step();
  EXPECT_NEAR(centre().z, 3, 1e-4f) << "a parent's move carries the body";

  post.SetParent(&second);  // keeps its place in the world
  // If the post still followed its old parent, this move from z = 3 to -3 would drag it along to
  // -3.
  first.SetPosition({0, 0, -3});
  Step();
  EXPECT_NEAR(centre().z, 3, 1e-4f) << "the old parent no longer moves it";
  second.SetPosition({10, 0, 2});
  Step();
  // The post kept z = 3 while its new parent stood at z = 0, so moving that parent to 2 gives 3 +
  // 2 = 5.
  EXPECT_NEAR(centre().z, 5, 1e-4f) << "the new parent does";

  const float before = width();
  second.SetActive(false);
  second.SetLocalScale({2, 2, 2});  // while nothing of it is simulated
  second.SetActive(true);
  Step();
  EXPECT_NEAR(width(), 2 * before, 0.05f) << "a change made while inactive reaches the body once it is back";
}
