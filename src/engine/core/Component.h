// Base of every behaviour attached to a scene object: lifecycle hooks and named message handlers.
//
// Lifecycle, as the world runs it:
//  - Awake: once, the first time the owner is active in the hierarchy (or at AddComponent on an active
//  object).
//  - OnEnable: right after Awake, and each time the owner becomes active in the hierarchy again, while
//  enabled.
//  - Start: once, at the beginning of the first update phase in which the component is active and enabled.
//  - Update: every frame while active and enabled, in the order the components were added.
//  - OnTriggerEnter: when a trigger volume and a body begin to overlap (both sides are told), after physics.
//  - OnDisable: when the owner leaves the active hierarchy (children before parents) or on destruction.
//  - OnDestroy: once, when the owner is removed at the end of the frame in which it was destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Message.h"

namespace Ostrel::Engine {

class GameObject;
class Runtime;
class World;
class Component;

// The component types that engine systems visit every frame. The world keeps a list of each, so no system has
// to walk the scene: a listed class says so with
//   static constexpr ComponentKind Kind = ComponentKind::Collider;
//   using ListedAs = Collider;
// (subclasses inherit the kind, so they land in their base's list). A listed class that works through a
// system of a higher floor (the physics world, the sound output) names it as `using Server = PhysicsWorld;`:
// the world hands it that server when it joins its list, so the class never reaches up for it.
enum class ComponentKind : uint8_t {
  Collider,
  Rigidbody,
  MeshRenderer,
  ParticleSystem,
  WorldLabel,
  Camera,
  Canvas,
  RectTransform,
  AudioSource,
  Count,
  None = 0xFF,
};
inline constexpr std::size_t ComponentKindCount = std::size_t(ComponentKind::Count);

// A class that declares a kind of its own (not one inherited from a listed base).
template <class T>
concept HasComponentKind = requires {
  T::Kind;
  typename T::ListedAs;
};
template <class T>
concept ListedComponent = HasComponentKind<T> && std::is_same_v<typename T::ListedAs, T>;
template <class T>
concept ServedComponent = ListedComponent<T> && requires {
  typename T::Server;
};

// One class's message handlers, built once per class and chained to its base class's table. A lookup tries
// the class's own entries first, so a subclass overrides its parent's handler by handling the same message.
// Only Handles (below) builds one, chained to the class it derives from, so no table can skip a base's
// handlers or chain to a class that is not its base.
class HandlerTable {
 public:
  using Thunk = void (*)(Component& self, const void* args);
  struct Entry {
    uint32_t message;
    Thunk call;
  };

  HandlerTable(const HandlerTable&) = delete;
  HandlerTable& operator=(const HandlerTable&) = delete;

  // The handler of that message id for this class, nullptr when neither it nor a base class has one.
  const Entry* Find(uint32_t message) const {
    for (const HandlerTable* t = this; t; t = t->base_)
      for (const Entry& e : t->entries_)
        if (e.message == message) return &e;
    return nullptr;
  }

 private:
  friend class Component;
  template <class Self, class Parent>
  friend class Handles;

  HandlerTable() = default;  // the root: handles nothing
  // A message listed twice keeps its first entry and logs an error.
  HandlerTable(const HandlerTable& base, std::vector<Entry> entries);

  const HandlerTable* base_ = nullptr;
  std::vector<Entry> entries_;
};
using HandlerList = std::vector<HandlerTable::Entry>;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject& Owner() const { return *owner_; }
  ObjectHandle OwnerHandle() const;
  World& GetWorld() const;
  Runtime& GetRuntime() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Active in the hierarchy and enabled: what decides whether it updates.
  bool IsActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(GameObject& /*other*/) {}

  // This class's message handlers (see Handles); the base has none.
  virtual const HandlerTable& Handlers() const;
  template <class... A>
  bool HandlesMessage(const Message<A...>& msg) const {
    return Handlers().Find(msg.Id()) != nullptr;
  }

  // Its place in the world's lists: the owner's slot, then its place among the owner's components.
  uint64_t SceneOrder() const { return sceneOrder_; }

  // Runs this class's handler of the message; false when it has none.
  template <class... A>
  bool Receive(const Message<A...>& msg, const std::tuple<A...>& args) {
    const HandlerTable::Entry* h = Handlers().Find(msg.Id());
    if (!h) return false;
    h->call(*this, &args);
    return true;
  }

  // Delayed calls on game time to this component's handler of that name.
  void Invoke(const Message<>& msg, float delaySeconds);
  void CancelInvoke(const Message<>& msg);
  void CancelInvoke();
  bool IsInvoking(const Message<>& msg) const;

 protected:
  // The server the world handed this component when it joined T's list (T the listed class, which names
  // it); nullptr while the world has none.
  template <ServedComponent T>
  typename T::Server* ServerOf() const {
    return static_cast<typename T::Server*>(server_);
  }

  // A handler table entry: `Method` (a member of a component class) handles `msg`. Its parameters must be the
  // message's argument types, by value or const reference.
  template <auto Method, class... A>
  static HandlerTable::Entry On(const Message<A...>& msg) {
    return {msg.Id(), &Call<Method, A...>};
  }

 private:
  friend class GameObject;
  friend class World;

  template <class M>
  struct MethodOf;
  template <class C, class... P>
  struct MethodOf<void (C::*)(P...)> {
    using Class = C;
    using Params = std::tuple<std::decay_t<P>...>;
  };
  template <auto Method, class... A>
  static void Call(Component& self, const void* raw) {
    using Traits = MethodOf<decltype(Method)>;
    using C = typename Traits::Class;
    static_assert(std::is_base_of_v<Component, C>, "handlers are members of a component class");
    static_assert(std::is_same_v<typename Traits::Params, std::tuple<A...>>,
                  "handler arguments differ from the message");
    const auto& args = *static_cast<const std::tuple<A...>*>(raw);
    std::apply([&](const A&... a) { (static_cast<C&>(self).*Method)(a...); }, args);
  }

  // OnEnable is about to run / OnDisable is about to run: the world's active lists follow.
  void MarkEnabled();
  void MarkDisabled();

  GameObject* owner_ = nullptr;  // the owner outlives its components
  void* server_ = nullptr;       // of the listed class's Server type, set by the world
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable yet
  ComponentKind kind_ = ComponentKind::None;
  bool updates_ = true;      // its class has a Start or an Update of its own
  bool ownUpdate_ = true;    // its class has an Update of its own (else it leaves the list once started)
  uint64_t sequence_ = 0;    // order of attachment in the world: the update order
  uint64_t sceneOrder_ = 0;  // owner's slot, then place on the owner: the order of the world's lists
};

// A component class that handles messages derives through Handles, naming its parent class there and nowhere
// else, and lists its own handlers in a static Message_Handlers():
//
//   class TrayItemCheck : public Handles<TrayItemCheck, BehaviourController> {
//    public:
//     static HandlerList Message_Handlers() {
//       return {On<&TrayItemCheck::Add_Object_To_Tray>(Msg::Add_Object_To_Tray)};
//     }
//   };
//
// Its table chains to the parent's, whatever table the parent has.
template <class Self, class Parent>
class Handles : public Parent {
 public:
  using Parent::Parent;

  const HandlerTable& Handlers() const override {
    static_assert(std::is_base_of_v<Handles, Self>, "Handles<Self, Parent> is a base of Self itself");
    static const HandlerTable table{Parent::Handlers(), Self::Message_Handlers()};
    return table;
  }
};

}  // namespace Ostrel::Engine
