// Base of every behaviour attached to a scene object: lifecycle hooks and named message handlers.
//
// Lifecycle, as the world runs it:
//  - Awake: once, the first time the owner is active in the hierarchy (or at AddComponent on an active object).
//  - OnEnable: right after Awake, and each time the owner becomes active in the hierarchy again, while enabled.
//  - Start: once, at the beginning of the first update phase in which the component is active and enabled.
//  - Update: every frame while active and enabled, in the order the components were added.
//  - OnTriggerEnter: when a trigger volume and a body begin to overlap (both sides are told), after physics.
//  - OnDisable: when the owner leaves the active hierarchy (children before parents) or on destruction.
//  - OnDestroy: once, when the owner is removed at the end of the frame in which it was destroyed.
#pragma once

#include <functional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Message.h"

namespace Ostrel::Engine {

class GameObject;
class Runtime;
class World;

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

  bool HandlesMessage(std::string_view name) const;

  // Runs the handler registered under the message's name; false when this component has none.
  template <class... A>
  bool Receive(const Message<A...>& msg, const std::tuple<A...>& args) {
    for (auto& h : handlers_)
      if (h.name == msg.Name() && *h.signature == typeid(std::tuple<A...>)) {
        h.call(&args);
        return true;
      }
    return false;
  }

  // Delayed calls on game time to this component's handler of that name.
  void Invoke(const Message<>& msg, float delaySeconds);
  void CancelInvoke(const Message<>& msg);
  void CancelInvoke();
  bool IsInvoking(const Message<>& msg) const;

 protected:
  // Registers a handler once under the message's exact name; a second registration of the name is refused.
  template <class C, class... A, class... P>
  void Listen(const Message<A...>& msg, void (C::*method)(P...)) {
    static_assert(sizeof...(A) == sizeof...(P), "handler arity differs from the message");
    static_assert((std::is_same_v<A, std::decay_t<P>> && ...), "handler arguments differ from the message");
    if (HandlesMessage(msg.Name())) {
      DuplicateHandler(msg.Name());
      return;
    }
    handlers_.push_back({msg.Name(), &typeid(std::tuple<A...>), [this, method](const void* raw) {
                           const auto& args = *static_cast<const std::tuple<A...>*>(raw);
                           std::apply([&](const A&... a) { (static_cast<C*>(this)->*method)(a...); }, args);
                         }});
  }

 private:
  friend class GameObject;
  friend class World;
  struct Handler {
    std::string_view name;
    const std::type_info* signature;
    std::function<void(const void*)> call;
  };
  void DuplicateHandler(std::string_view name) const;

  GameObject* owner_ = nullptr;  // the owner outlives its components
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable yet
  std::vector<Handler> handlers_;
};

}  // namespace Ostrel::Engine
