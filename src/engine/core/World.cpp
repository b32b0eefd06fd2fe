// Object storage, lifecycle phases, delayed calls and deferred destruction of the scene.
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Ostrel::Engine {

namespace {

void InsertByKey(std::vector<ListedComponentEntry>& list, Component& c, uint64_t key) {
  auto at = std::lower_bound(list.begin(), list.end(), key,
                             [](const ListedComponentEntry& e, uint64_t k) { return e.key < k; });
  list.insert(at, {&c, key});
}

bool EraseByKey(std::vector<ListedComponentEntry>& list, const Component& c, uint64_t key) {
  auto at = std::lower_bound(list.begin(), list.end(), key,
                             [](const ListedComponentEntry& e, uint64_t k) { return e.key < k; });
  if (at == list.end() || at->component != &c) return false;
  list.erase(at);
  return true;
}

}  // namespace

World::World(Runtime& runtime) : runtime_(&runtime) {
  slots_.reserve(1024);
  updating_.reserve(1024);
  moves_.reserve(256);
  for (auto& list : all_) list.reserve(256);
  for (auto& list : active_) list.reserve(256);
  calls_.reserve(64);
}

World::~World() { Teardown(); }

void World::Teardown() {
  // No lifecycle hooks reach a half-destroyed world: objects first lose their components.
  for (auto& s : slots_)
    if (s.object) s.object->components_.clear();
  slots_.clear();
  freeSlots_.clear();
  roots_.clear();
  for (auto& list : all_) list.clear();
  for (auto& list : active_) list.clear();
  updating_.clear();
  ++updatingChanges_;
  moves_.clear();
  destroyQueue_.clear();
  calls_.clear();
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = uint32_t(slots_.size());
    slots_.push_back({});
  }
  Slot& s = slots_[index];
  s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
  ObjectHandle h{index, s.generation};
  s.object = std::make_unique<GameObject>(*this, h, std::move(name));
  GameObject& o = *s.object;
  if (parent && parent->IsAlive()) {
    o.parent_ = parent->handle_;
    parent->children_.push_back(h);
    o.activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(h);
    o.activeInHierarchy_ = true;
  }
  return o;
}

GameObject* World::GetRaw(ObjectHandle h) const {
  if (h.generation == 0 || h.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[h.index];
  return s.generation == h.generation ? s.object.get() : nullptr;
}

GameObject* World::Get(ObjectHandle h) const {
  GameObject* o = GetRaw(h);
  return o && !o->destroyed_ ? o : nullptr;
}

void World::CollectSubtree(GameObject& object, std::vector<GameObject*>& out) {
  out.push_back(&object);
  for (auto h : object.children_)
    if (GameObject* c = GetRaw(h)) CollectSubtree(*c, out);
}

void World::Destroy(GameObject* object) {
  if (!object || object->destroyed_) return;  // destroying twice is harmless
  // Leave the active hierarchy first so OnDisable runs while the subtree is intact.
  if (object->activeInHierarchy_) {
    object->activeSelf_ = false;
    object->UpdateHierarchyActivation(false);
  }
  std::vector<GameObject*> subtree;
  CollectSubtree(*object, subtree);
  for (GameObject* o : subtree) {
    o->destroyed_ = true;
    for (auto& c : o->components_) CancelInvoke(*c, 0);
    tweens_.CancelFor(*this, o->handle_);
  }
  destroyQueue_.push_back(object->handle_);
}

void World::FlushDestroyed() {
  while (!destroyQueue_.empty()) {
    std::vector<ObjectHandle> queue;
    queue.swap(destroyQueue_);
    for (ObjectHandle h : queue)
      if (GameObject* o = GetRaw(h)) RemoveSubtree(*o);
  }
  if (movesStale_) {
    moves_.erase(std::remove_if(moves_.begin(), moves_.end(), [this](ObjectHandle h) { return !GetRaw(h); }),
                 moves_.end());
    movesStale_ = false;
  }
}

void World::RemoveSubtree(GameObject& object) {
  // Children first, last child first.
  for (std::size_t i = object.children_.size(); i-- > 0;)
    if (GameObject* c = GetRaw(object.children_[i])) RemoveSubtree(*c);
  for (auto& c : object.components_) c->OnDestroy();
  for (auto& c : object.components_) {
    if (c->kind_ != ComponentKind::None) EraseByKey(all_[std::size_t(c->kind_)], *c, c->sceneOrder_);
  }
  if (object.moveListed_) movesStale_ = true;
  if (GameObject* p = object.Parent()) {
    auto& v = p->children_;
    v.erase(std::remove(v.begin(), v.end(), object.handle_), v.end());
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), object.handle_), roots_.end());
  }
  const uint32_t index = object.handle_.index;  // `object` dies with the reset below
  slots_[index].object.reset();
  freeSlots_.push_back(index);
}

GameObject* World::FindByName(std::string_view name) const {
  GameObject* inactive = nullptr;
  for (auto& s : slots_)
    if (s.object && !s.object->destroyed_ && s.object->name_ == name) {
      if (s.object->activeInHierarchy_) return s.object.get();
      if (!inactive) inactive = s.object.get();
    }
  return inactive;
}

std::vector<GameObject*> World::FindByPath(std::string_view path) const {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  std::vector<GameObject*> out;
  if (parts.empty()) return out;
  for (auto& s : slots_) {
    GameObject* o = s.object.get();
    if (!o || o->destroyed_ || o->name_ != parts.back()) continue;
    // Match the remaining names against the ancestors, nearest first, in order.
    std::size_t need = parts.size() - 1;
    for (GameObject* p = o->Parent(); p && need > 0; p = p->Parent())
      if (p->name_ == parts[need - 1]) --need;
    if (need == 0) out.push_back(o);
  }
  return out;
}

void World::ForEachObject(const std::function<void(GameObject&)>& fn) const {
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (GameObject* o = slots_[i].object.get(); o && !o->destroyed_) fn(*o);
}

void World::Register(Component& c, std::size_t place) {
  c.sequence_ = ++attachSequence_;
  c.sceneOrder_ = (uint64_t(c.owner_->handle_.index) << 32) | uint64_t(place);
  if (c.kind_ == ComponentKind::None) return;
  InsertByKey(all_[std::size_t(c.kind_)], c, c.sceneOrder_);
  c.server_ = servers_[std::size_t(c.kind_)];
}

void World::Enlist(Component& c) {
  // A destroyed object can still be switched on under a parent that becomes active; it takes no part.
  if (c.owner_->destroyed_) return;
  if (c.updates_ && (c.ownUpdate_ || !c.started_)) {
    InsertByKey(updating_, c, c.sequence_);
    ++updatingChanges_;
  }
  if (c.kind_ == ComponentKind::None) return;
  InsertByKey(active_[std::size_t(c.kind_)], c, c.sceneOrder_);
  GameObject& o = *c.owner_;
  if (c.kind_ == ComponentKind::Collider) {
    ++o.bodiesBelow_;
    o.AddBodiesAbove(1);
  }
  // A body that comes back (or gains a rigid body) is checked in full at the next step.
  if (c.kind_ == ComponentKind::Collider || c.kind_ == ComponentKind::Rigidbody) MarkMoved(o);
}

void World::Delist(Component& c) {
  if (c.updates_ && EraseByKey(updating_, c, c.sequence_)) ++updatingChanges_;
  if (c.kind_ == ComponentKind::None) return;
  if (!EraseByKey(active_[std::size_t(c.kind_)], c, c.sceneOrder_)) return;
  if (c.kind_ == ComponentKind::Collider) {
    GameObject& o = *c.owner_;
    --o.bodiesBelow_;
    o.AddBodiesAbove(-1);
  }
}

void World::ListMove(GameObject& object) {
  object.moveListed_ = true;
  moves_.push_back(object.handle_);
}

void World::MarkMoved(GameObject& object) {
  if (object.bodiesBelow_ > 0 && !object.moveListed_) ListMove(object);
}

void World::TakeMoves(std::vector<ObjectHandle>& out) {
  out.clear();
  out.swap(moves_);
  for (ObjectHandle h : out)
    if (GameObject* o = GetRaw(h)) o->moveListed_ = false;
}

// Visits, in attachment order, the updating components attached up to `last`. The list may change under a
// visit; the walk then finds its place again by sequence, so nothing is skipped or visited twice.
template <class F>
void World::RunUpdatePass(uint64_t last, F&& visit) {
  uint64_t done = 0;
  std::size_t i = 0;
  uint64_t seen = updatingChanges_;
  while (true) {
    if (seen != updatingChanges_) {
      seen = updatingChanges_;
      i = std::size_t(std::lower_bound(updating_.begin(), updating_.end(), done + 1,
                                       [](const ListedComponentEntry& e, uint64_t k) { return e.key < k; }) -
                      updating_.begin());
    }
    if (i >= updating_.size() || updating_[i].key > last) return;
    Component& c = *updating_[i].component;
    done = updating_[i].key;
    ++i;
    visit(c);
  }
}

void World::RunUpdates() {
  // Components attached during this phase wait for the next frame; ones enabled or disabled by an update are
  // taken as they are when their turn comes.
  const uint64_t last = attachSequence_;
  RunUpdatePass(last, [this](Component& c) {
    if (c.started_) return;
    c.started_ = true;
    c.Start();
    // A class with only a Start has nothing more to do in this phase.
    if (!c.ownUpdate_ && EraseByKey(updating_, c, c.sequence_)) ++updatingChanges_;
  });
  RunUpdatePass(last, [](Component& c) {
    if (c.started_) c.Update();
  });
}

void World::Invoke(Component& target, const Message<>& msg, double due) {
  if (!target.owner_ || !target.owner_->IsAlive()) return;
  if (!target.HandlesMessage(msg)) {
    Log::Error("delayed call \"" + std::string(msg.Name()) + "\" has no handler on " + target.owner_->Name());
    return;
  }
  PendingCall call{due, ++callSequence_, target.OwnerHandle(), &target, msg.Id()};
  auto at =
      std::upper_bound(calls_.begin(), calls_.end(), call, [](const PendingCall& a, const PendingCall& b) {
        return a.due < b.due || (a.due == b.due && a.sequence < b.sequence);
      });
  calls_.insert(at, call);
}

void World::CancelInvoke(const Component& target, uint32_t message) {
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                              [&](const PendingCall& c) {
                                return c.component == &target && (message == 0 || c.message == message);
                              }),
               calls_.end());
}

bool World::IsInvoking(const Component& target, uint32_t message) const {
  for (auto& c : calls_)
    if (c.component == &target && (message == 0 || c.message == message)) return true;
  return false;
}

void World::RunDelayedCalls(double now) {
  now_ = now;
  int ran = 0;
  // Small epsilon: a call posted for "in 1.5 s" is due on the frame whose accumulated time reaches it.
  while (!calls_.empty() && calls_.front().due <= now + 1e-9) {
    if (++ran > MaxDelayedCallsPerFrame) {
      Log::Error("more than " + std::to_string(MaxDelayedCallsPerFrame) +
                 " delayed calls in one frame; the rest wait for the next frame (a call re-posting itself?)");
      return;
    }
    PendingCall call = calls_.front();
    calls_.erase(calls_.begin());  // unlinked first: the handler may destroy its own object or re-post
    GameObject* o = Get(call.owner);
    if (!o) continue;
    static const std::tuple<> none;
    if (const HandlerTable::Entry* h = call.component->Handlers().Find(call.message))
      h->call(*call.component, &none);
  }
}

}  // namespace Ostrel::Engine
