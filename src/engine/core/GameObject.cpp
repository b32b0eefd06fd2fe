// Scene object activation, hierarchy and transform.
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/World.h"

namespace Ostrel::Engine {

// Keeps a scene object's activation, its place in the hierarchy and its transform consistent with
// one another. Parent and child links are handles that the World resolves on each use, and world
// poses are not cached: a read climbs the parent chain. The local setters end in Touch, which
// tells the physics about a move when colliders hang below. SetActive and SetParent end in
// UpdateHierarchyActivation, which runs component hooks that may call back into this object, so
// state is written before hooks run.
GameObject::GameObject(World& world, ObjectHandle handle, std::string name)
    : world_(&world), handle_(handle), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (destroyed_ || activeSelf_ == active) return;
  activeSelf_ = active;
  GameObject* p = Parent();
  // A root counts as having an active parent. Under an inactive parent only activeSelf_ changes:
  // the combined state stays false and no hook runs.
  UpdateHierarchyActivation(p ? p->activeInHierarchy_ : true);
}

void GameObject::UpdateHierarchyActivation(bool parentActive) {
  // A destroyed object never wakes again; it only waits for its removal at the end of the frame.
  bool now = parentActive && activeSelf_ && !destroyed_;
  if (now == activeInHierarchy_) return;
  // Set before the hooks, because the loops below and in the two component walks read it to notice
  // that a hook reversed the change.
  activeInHierarchy_ = now;
  // Hooks run along the way may switch this object back, or re-parent its children: each step re-checks,
  // so the walk never finishes an activation that was called off (or the other way round).
  if (now) {
    ActivateComponents();
    for (std::size_t i = 0; i < children_.size() && activeInHierarchy_; ++i)
      if (GameObject* c = world_->GetRaw(children_[i])) c->UpdateHierarchyActivation(true);
  } else {
    // Three children are visited as 2, 1, 0. The index is checked again in the body because a hook
    // may have shortened children_.
    for (std::size_t i = children_.size(); i-- > 0 && !activeInHierarchy_;)
      if (i < children_.size())
        if (GameObject* c = world_->GetRaw(children_[i])) c->UpdateHierarchyActivation(false);
    DeactivateComponents();
  }
}

void GameObject::ActivateComponents() {
  // Index loop: a hook may add components to its own object.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (!activeInHierarchy_) return;  // a hook deactivated us
    // Marked before the call, so an Awake that toggles its own object does not get a second Awake
    // from the nested activation.
    if (!c.awoken_) {
      c.awoken_ = true;
      c.Awake();
    }
    // Read again after Awake, which may have disabled the component, deactivated the object, or
    // caused a nested pass that already enabled it.
    if (c.enabled_ && !c.enabledCalled_ && activeInHierarchy_) {
      c.MarkEnabled();
      c.OnEnable();
    }
  }
}

void GameObject::DeactivateComponents() {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (activeInHierarchy_) return;  // a hook activated us again
    // Pairs the hooks: a component that was never enabled gets no OnDisable.
    if (c.enabledCalled_) {
      c.MarkDisabled();
      c.OnDisable();
    }
  }
}

void GameObject::Attach(std::unique_ptr<Component> c, ComponentKind kind, bool updates, bool ownUpdate) {
  c->owner_ = this;
  c->kind_ = kind;
  c->updates_ = updates;
  c->ownUpdate_ = ownUpdate;
  // Taken before the move, which leaves c empty.
  Component& ref = *c;
  components_.push_back(std::move(c));
  // Only the first component of a kind takes the slot, which GetComponent relies on; None has no
  // slot.
  if (kind != ComponentKind::None && !listed_[std::size_t(kind)]) listed_[std::size_t(kind)] = &ref;
  world_->Register(ref, components_.size() - 1);
  // On an inactive object both hooks wait for ActivateComponents. Registration comes first, so the
  // World already knows the component when its Awake runs.
  if (activeInHierarchy_ && !destroyed_) {
    ref.awoken_ = true;
    ref.Awake();
    if (ref.enabled_ && activeInHierarchy_ && !ref.enabledCalled_) {
      ref.MarkEnabled();
      ref.OnEnable();
    }
  }
}

void GameObject::Touch() {
  ++transformVersion_;
  if (bodiesBelow_ > 0 && !moveListed_) world_->ListMove(*this);
}

void GameObject::AddBodiesAbove(int delta) {
  // Starts at the parent: this object's own count is left alone.
  for (GameObject* p = Parent(); p; p = p->Parent()) p->bodiesBelow_ += delta;
}

GameObject* GameObject::Parent() const { return world_->GetRaw(parent_); }

GameObject* GameObject::Child(std::size_t i) const {
  return i < children_.size() ? world_->Get(children_[i]) : nullptr;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == Parent() || parent == this) return;
  if (parent && parent->IsDescendantOf(*this)) return;  // would make a cycle
  // The world pose is derived from the parent chain, so it must be read before the links change.
  Vec3 wp = Position();
  Quat wr = Rotation();
  Vec3 ws = LossyScale();
  // The walk follows the current parent, so the old ancestors are reduced before unlinking and the
  // new ones raised after linking. Moving a subtree with 2 colliders takes 2 from each old
  // ancestor and adds 2 to each new one.
  if (bodiesBelow_) AddBodiesAbove(-bodiesBelow_);
  if (GameObject* old = Parent()) {
    auto& v = old->children_;
    v.erase(std::remove(v.begin(), v.end(), handle_), v.end());
  } else {
    auto& v = world_->roots_;
    v.erase(std::remove(v.begin(), v.end(), handle_), v.end());
  }
  parent_ = parent ? parent->handle_ : ObjectHandle{};
  if (parent)
    parent->children_.push_back(handle_);
  else
    world_->roots_.push_back(handle_);
  if (bodiesBelow_) AddBodiesAbove(bodiesBelow_);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
    // A world scale of 2 under a parent scale of 4 becomes a local 0.5. On an axis where the
    // parent is nearly zero the world value is kept undivided.
    auto safe = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
    SetLocalScale({safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)});
  }
  // Needed even when the local values are kept, since the new parent moves the object in the
  // world.
  Touch();
  // Last, so hooks see the finished links and pose.
  UpdateHierarchyActivation(parent ? parent->activeInHierarchy_ : true);
}

GameObject* GameObject::Find(std::string_view path) const {
  // "Lid/Label" first looks for a child "Lid", then for "Label" among that child's children. The
  // first child with a matching name is taken without backtracking, so a second "Lid" is not
  // searched.
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto h : cur->children_)
      if (GameObject* c = world_->Get(h); c && c->name_ == part) {
        next = c;
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // Still being at this object means the path was empty, which counts as not found.
  return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

void GameObject::SetAsLastSibling() {
  auto& v = Parent() ? Parent()->children_ : world_->roots_;
  auto it = std::find(v.begin(), v.end(), handle_);
  if (it == v.end()) return;
  v.erase(it);
  v.push_back(handle_);
}

bool GameObject::IsDescendantOf(const GameObject& ancestor) const {
  // Starts at the parent, so an object is not its own descendant; SetParent tests that case
  // separately.
  for (GameObject* p = Parent(); p; p = p->Parent())
    if (p == &ancestor) return true;
  return false;
}

std::string GameObject::Path() const {
  std::string path = name_;
  for (GameObject* p = Parent(); p; p = p->Parent()) path = p->name_ + "/" + path;
  return path;
}

void GameObject::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  Touch();
}
void GameObject::SetLocalRotation(Quat q) {
  // Normalizing here keeps rounding errors from building up when rotations are composed and stored
  // again.
  localRotation_ = q.Normalized();
  Touch();
}
void GameObject::SetLocalScale(Vec3 s) {
  localScale_ = s;
  Touch();
}

Vec3 GameObject::Position() const {
  GameObject* p = Parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

Quat GameObject::Rotation() const {
  GameObject* p = Parent();
  return p ? p->Rotation() * localRotation_ : localRotation_;
}

Vec3 GameObject::LossyScale() const {
  GameObject* p = Parent();
  return p ? p->LossyScale().Scale(localScale_) : localScale_;
}

void GameObject::SetPosition(Vec3 world) {
  GameObject* p = Parent();
  SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

void GameObject::SetRotation(Quat world) {
  GameObject* p = Parent();
  SetLocalRotation(p ? p->Rotation().Inverse() * world : world);
}

Mat4 GameObject::LocalToWorld() const {
  Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
  GameObject* p = Parent();
  return p ? p->LocalToWorld() * local : local;
}

Vec3 GameObject::TransformPoint(Vec3 local) const {
  // Scale, then rotate, then translate, before the parent does the same. Unrotated, with scale 2
  // and position (5, 0, 0), the point (1, 0, 0) becomes (7, 0, 0).
  Vec3 v = localRotation_ * local.Scale(localScale_) + localPosition_;
  GameObject* p = Parent();
  return p ? p->TransformPoint(v) : v;
}

Vec3 GameObject::InverseTransformPoint(Vec3 world) const {
  GameObject* p = Parent();
  // Undoes the ancestors first, from the root down, then this object's steps in reverse: 7 - 5 =
  // 2, and 2 / 2 = 1.
  Vec3 v = p ? p->InverseTransformPoint(world) : world;
  v = localRotation_.Inverse() * (v - localPosition_);
  // An axis scaled to nearly zero has no inverse, so its coordinate becomes 0.
  auto safe = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : 0.0f; };
  return {safe(v.x, localScale_.x), safe(v.y, localScale_.y), safe(v.z, localScale_.z)};
}

}  // namespace Ostrel::Engine
