// The one scene: owns every object, runs the lifecycle, the update phase, delayed calls and deferred
// destruction.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Tween.h"

namespace Ostrel::Engine {

class Runtime;

// One entry of the world's component lists: kept sorted by key.
struct ListedComponentEntry {
  Component* component;
  uint64_t key;
};

// A view of one of the world's component lists that shows only components of live objects: those of an
// object destroyed this frame, still attached until the end of the frame, are passed over. Walk it by
// position: an entry added or removed while it is walked shifts the rest but never leaves a dangling
// iterator.
template <class T>
class ComponentList {
 public:
  explicit ComponentList(const std::vector<ListedComponentEntry>& entries) : entries_(&entries) {}
  std::size_t size() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < entries_->size(); ++i) n += Lives(*entries_, i) ? 1 : 0;
    return n;
  }

  class iterator {
   public:
    iterator(const std::vector<ListedComponentEntry>* e, std::size_t i) : entries_(e), i_(i) { Skip(); }
    T* operator*() const { return static_cast<T*>((*entries_)[i_].component); }
    iterator& operator++() {
      ++i_;
      Skip();
      return *this;
    }
    bool operator!=(const iterator& o) const { return i_ < entries_->size() && i_ != o.i_; }

   private:
    void Skip() {
      while (i_ < entries_->size() && !Lives(*entries_, i_)) ++i_;
    }
    const std::vector<ListedComponentEntry>* entries_;
    std::size_t i_;
  };
  iterator begin() const { return {entries_, 0}; }
  iterator end() const { return {entries_, entries_->size()}; }

 private:
  static bool Lives(const std::vector<ListedComponentEntry>& entries, std::size_t i) {
    return entries[i].component->Owner().IsAlive();
  }
  const std::vector<ListedComponentEntry>* entries_;
};

class World {
 public:
  // The runtime this world belongs to: components of the layers above the engine reach it through this;
  // the engine's own lower floors never do (they are handed their servers, see SetServer).
  explicit World(Runtime& runtime);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Runtime& GetRuntime() const { return *runtime_; }
  // The tweens of this world's objects: destroying an object cancels the tweens it owns or animates.
  TweenSystem& Tweens() { return tweens_; }
  const TweenSystem& Tweens() const { return tweens_; }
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
  // Live objects in slot order; for tools and the driver (per-frame code reads the component lists).
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;

  // The first component of that type in scene order, on a live object (an active one unless told otherwise).
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    if constexpr (ListedComponent<T>) {
      for (const auto& e : all_[std::size_t(T::Kind)]) {
        const GameObject& o = *e.component->owner_;
        if (!o.destroyed_ && (includeInactive || o.activeInHierarchy_)) return static_cast<T*>(e.component);
      }
    } else {
      for (auto& s : slots_)
        if (s.object && !s.object->destroyed_ && (includeInactive || s.object->activeInHierarchy_))
          if (auto* t = s.object->GetComponent<T>()) return t;
    }
    return nullptr;
  }

  // --- component lists, in scene order (the owner's slot, then the component's place on it) ------------
  // Every component of a listed type on a live object.
  template <class T>
  ComponentList<T> All() const {
    static_assert(ListedComponent<T>, "the world keeps lists of listed component types only");
    return ComponentList<T>(all_[std::size_t(T::Kind)]);
  }
  // Those of them that are enabled on an object active in the hierarchy (OnEnable ran, OnDisable did not).
  template <class T>
  ComponentList<T> Active() const {
    static_assert(ListedComponent<T>, "the world keeps lists of listed component types only");
    return ComponentList<T>(active_[std::size_t(T::Kind)]);
  }
  // Components that take part in the update phase: active and enabled, of a class with a Start or Update.
  std::size_t UpdatingCount() const { return updating_.size(); }

  // The server of T's components (T's `Server`): handed to each as it joins the list, and to those already
  // in it. The runtime sets them before it makes any object.
  template <ServedComponent T>
  void SetServer(typename T::Server* server) {
    void* s = const_cast<void*>(static_cast<const void*>(server));
    servers_[std::size_t(T::Kind)] = s;
    for (const ListedComponentEntry& e : all_[std::size_t(T::Kind)]) e.component->server_ = s;
  }

  // --- moves for the physics ------------------------------------------------------------------------------
  // Objects with an active collider on or below them that moved since the last TakeMoves, each once, in the
  // order they first moved; also those whose collider or rigid body became active. `out` is replaced.
  void TakeMoves(std::vector<ObjectHandle>& out);
  // Has the physics look at the object at its next step, for a change that its transform does not show.
  void MarkMoved(GameObject& object);

  // --- frame phases -------------------------------------------------------------------------------------
  void RunUpdates();                 // Start for newcomers, then Update
  void RunDelayedCalls(double now);  // delayed calls that are due, oldest due time first
  void FlushDestroyed();             // end-of-frame removal of destroyed objects
  // Delayed calls run per frame before the world refuses more: catches a call that re-posts itself at 0
  // delay.
  static constexpr int MaxDelayedCallsPerFrame = 10000;

  // --- delayed calls ------------------------------------------------------------------------------------
  // Calls by message id (Message::Id); id 0 means every call of the target.
  void Invoke(Component& target, const Message<>& msg, double due);
  void CancelInvoke(const Component& target, uint32_t message);
  bool IsInvoking(const Component& target, uint32_t message) const;
  std::size_t PendingCallCount() const { return calls_.size(); }
  double Now() const { return now_; }
  void SetNow(double now) { now_ = now; }

 private:
  friend class GameObject;
  friend class Component;
  struct Slot {
    std::unique_ptr<GameObject> object;
    uint32_t generation = 0;
  };
  struct PendingCall {
    double due;
    uint64_t sequence;
    ObjectHandle owner;
    Component* component;
    uint32_t message;
  };

  void Register(Component& c, std::size_t place);
  // The component's OnEnable is about to run / its OnDisable is about to run.
  void Enlist(Component& c);
  void Delist(Component& c);
  void ListMove(GameObject& object);
  void RemoveSubtree(GameObject& object);
  void CollectSubtree(GameObject& object, std::vector<GameObject*>& out);
  template <class F>
  void RunUpdatePass(uint64_t last, F&& visit);

  Runtime* runtime_;  // owns this world
  TweenSystem tweens_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<ObjectHandle> roots_;
  std::array<std::vector<ListedComponentEntry>, ComponentKindCount> all_;
  std::array<std::vector<ListedComponentEntry>, ComponentKindCount> active_;
  std::array<void*, ComponentKindCount> servers_{};
  std::vector<ListedComponentEntry> updating_;  // keyed by attachment sequence
  uint64_t updatingChanges_ = 0;                // bumped on every change of updating_
  uint64_t attachSequence_ = 0;
  std::vector<ObjectHandle> moves_;
  bool movesStale_ = false;  // an object in moves_ was removed
  std::vector<ObjectHandle> destroyQueue_;
  std::vector<PendingCall> calls_;  // kept sorted by (due, sequence)
  uint64_t callSequence_ = 0;
  double now_ = 0;
};

// A reference to a component that outlives a frame: resolves through the owner's handle, so it reads as
// empty once the owner is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* component) { Set(component); }
  Ref& operator=(T* component) {
    Set(component);
    return *this;
  }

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
  ObjectRef(GameObject* o)
      : world_(o ? &o->GetWorld() : nullptr), handle_(o ? o->Handle() : ObjectHandle{}) {}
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
