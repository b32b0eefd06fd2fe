// The one scene: owns every object, runs the lifecycle, the update phase, delayed calls and deferred destruction.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace Ostrel::Engine {

class Runtime;

class World {
 public:
  // The runtime this world belongs to: components reach time, input, physics and the rest through it.
  explicit World(Runtime& runtime);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Runtime& GetRuntime() const { return *runtime_; }
  // Removes every object at once, without lifecycle hooks; for the owner's shutdown.
  void Teardown();

  // A new active object, child of parent (or a root). Its components wake as they are added.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Marks the object and its subtree destroyed at once, cancelling their delayed calls and tweens; they are
  // removed at the end of the frame.
  void Destroy(GameObject* object);
  void Destroy(ObjectHandle handle) { Destroy(Get(handle)); }

  // nullptr for a destroyed or never-made object.
  GameObject* Get(ObjectHandle handle) const;
  // Includes objects destroyed this frame (until the flush); for internal walks.
  GameObject* GetRaw(ObjectHandle handle) const;

  // First object with that name, active ones preferred; nullptr when none.
  GameObject* FindByName(std::string_view name) const;
  // Every live object whose own name is the last segment and whose ancestors include the other segments
  // in order (not necessarily direct parents).
  std::vector<GameObject*> FindByPath(std::string_view path) const;
  const std::vector<ObjectHandle>& Roots() const { return roots_; }
  // Live objects in creation order.
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;

  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    for (auto& s : slots_)
      if (s.object && !s.object->destroyed_ && (includeInactive || s.object->activeInHierarchy_))
        if (auto* t = s.object->GetComponent<T>()) return t;
    return nullptr;
  }

  // --- frame phases -------------------------------------------------------------------------------------
  void RunUpdates();                  // Start for newcomers, then Update
  void RunDelayedCalls(double now);   // delayed calls that are due, oldest due time first
  void FlushDestroyed();              // end-of-frame removal of destroyed objects
  // Delayed calls run per frame before the world refuses more: catches a call that re-posts itself at 0 delay.
  static constexpr int MaxDelayedCallsPerFrame = 10000;

  // --- delayed calls ------------------------------------------------------------------------------------
  // Calls by message id (Message::Id); id 0 means every call of the target.
  void Invoke(Component& target, const Message<>& msg, double due);
  void CancelInvoke(const Component& target, uint32_t message);
  bool IsInvoking(const Component& target, uint32_t message) const;
  std::size_t PendingCallCount() const { return calls_.size(); }
  double Now() const { return now_; }
  void SetNow(double now) { now_ = now; }

  // Called for every component attached to an object of this world (physics and renderers register here).
  std::function<void(Component&)> onComponentAdded;

 private:
  friend class GameObject;
  struct Slot {
    std::unique_ptr<GameObject> object;
    uint32_t generation = 0;
  };
  struct Entry {
    ObjectHandle owner;
    Component* component;
  };
  struct PendingCall {
    double due;
    uint64_t sequence;
    ObjectHandle owner;
    Component* component;
    uint32_t message;
  };

  void Register(Component& c);
  void RemoveSubtree(GameObject& object);
  void CollectSubtree(GameObject& object, std::vector<GameObject*>& out);

  Runtime* runtime_;  // owns this world
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<ObjectHandle> roots_;
  std::vector<Entry> components_;
  std::vector<Entry> updateSnapshot_;
  std::vector<ObjectHandle> destroyQueue_;
  std::vector<PendingCall> calls_;  // kept sorted by (due, sequence)
  uint64_t callSequence_ = 0;
  double now_ = 0;
  bool componentsDirty_ = false;
};

// A reference to a component that outlives a frame: resolves through the owner's handle, so it reads as
// empty once the owner is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* component) { Set(component); }
  Ref& operator=(T* component) { Set(component); return *this; }

  T* Get() const {
    if (!world_ || !world_->Get(owner_)) return nullptr;
    return component_;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  ObjectHandle Handle() const { return owner_; }

 private:
  void Set(T* c) {
    component_ = c;
    world_ = c ? &c->GetWorld() : nullptr;
    owner_ = c ? c->OwnerHandle() : ObjectHandle{};
  }
  World* world_ = nullptr;
  ObjectHandle owner_;
  T* component_ = nullptr;  // valid while the owner lives: components are never removed on their own
};

// A reference to a scene object across frames.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(GameObject* o) : world_(o ? &o->GetWorld() : nullptr), handle_(o ? o->Handle() : ObjectHandle{}) {}
  GameObject* Get() const { return world_ ? world_->Get(handle_) : nullptr; }
  GameObject* operator->() const { return Get(); }
  GameObject& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const ObjectRef& o) const { return handle_ == o.handle_ && world_ == o.world_; }
  ObjectHandle Handle() const { return handle_; }

 private:
  World* world_ = nullptr;
  ObjectHandle handle_;
};

}  // namespace Ostrel::Engine
