// A scene object: name, tag, layer, activation, place in the hierarchy, transform and attached components.
//
// Activation runs parents before children (Awake then OnEnable per object); deactivation runs children,
// last first, before their parent. Objects are owned by the World and addressed across frames by handles.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace Ostrel::Engine {

class World;

class GameObject {
 public:
  GameObject(World& world, ObjectHandle handle, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  // --- identity -----------------------------------------------------------------------------------------
  ObjectHandle Handle() const { return handle_; }
  World& GetWorld() const { return *world_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  // Destroyed objects read as dead from the moment Destroy is called.
  bool IsAlive() const { return !destroyed_; }

  // --- activation ---------------------------------------------------------------------------------------
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // --- hierarchy ----------------------------------------------------------------------------------------
  GameObject* Parent() const;
  // Keeps the world pose by default, like re-parenting in an editor.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  std::size_t ChildCount() const { return children_.size(); }
  GameObject* Child(std::size_t i) const;
  const std::vector<ObjectHandle>& ChildHandles() const { return children_; }
  // Descendant by relative path of names joined with "/" ("Lid/Label"); nullptr when absent.
  GameObject* Find(std::string_view path) const;
  bool IsDescendantOf(const GameObject& ancestor) const;
  // Moves this object to the end of its parent's children (drawn in front of its siblings).
  void SetAsLastSibling();
  // Full path from the root, names joined with "/".
  std::string Path() const;

  // --- transform ----------------------------------------------------------------------------------------
  Vec3 LocalPosition() const { return localPosition_; }
  Quat LocalRotation() const { return localRotation_; }
  Vec3 LocalScale() const { return localScale_; }
  Vec3 LocalEulerAngles() const { return localRotation_.ToEuler(); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
  void SetLocalScale(Vec3 s);

  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 EulerAngles() const { return Rotation().ToEuler(); }
  Vec3 LossyScale() const;
  void SetPosition(Vec3 world);
  void SetRotation(Quat world);
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
  Mat4 LocalToWorld() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 Forward() const { return Rotation() * Vec3{0, 0, 1}; }
  // Bumped on every change of this object's own transform; physics uses it to notice moves.
  uint32_t TransformVersion() const { return transformVersion_; }
  // Active colliders on this object and below it.
  int CollidersBelow() const { return bodiesBelow_; }

  // --- components ---------------------------------------------------------------------------------------
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    ComponentKind kind = ComponentKind::None;
    if constexpr (HasComponentKind<T>) kind = T::Kind;
    Attach(std::move(owned), kind, !KeepsBaseUpdate<T>, !KeepsBaseUpdateOnly<T>);
    return ref;
  }
  // The first component of that type; a listed type is found without looking through the components.
  template <class T>
  T* GetComponent() const {
    if constexpr (ListedComponent<T>) {
      return static_cast<T*>(listed_[std::size_t(T::Kind)]);
    } else {
      for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
      return nullptr;
    }
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Runs the named handler on every component of this object that has one; a no-op when none has it
  // or the object is inactive.
  template <class... A, class... P>
  void SendMessage(const Message<A...>& msg, P&&... args) {
    if (!activeInHierarchy_ || destroyed_) return;
    const std::tuple<A...> packed(std::forward<P>(args)...);
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->Receive(msg, packed);
  }

 private:
  friend class World;
  // Classes that leave Start and Update to the base never need the update phase.
  template <class T>
  static constexpr bool KeepsBaseUpdateOnly = requires {
    requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  };
  template <class T>
  static constexpr bool KeepsBaseUpdate = KeepsBaseUpdateOnly<T>&& requires {
    requires std::is_same_v<decltype(&T::Start), void (Component::*)()>;
  };
  void Attach(std::unique_ptr<Component> c, ComponentKind kind, bool updates, bool ownUpdate);
  void UpdateHierarchyActivation(bool parentActive);
  void ActivateComponents();
  void DeactivateComponents();
  void Touch();
  void AddBodiesAbove(int delta);

  World* world_;
  ObjectHandle handle_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set by the world once the object is placed
  bool destroyed_ = false;
  ObjectHandle parent_;
  std::vector<ObjectHandle> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_{1, 1, 1};
  uint32_t transformVersion_ = 0;
  // Active colliders on this object and below it: only then does a move concern the physics.
  int bodiesBelow_ = 0;
  bool moveListed_ = false;  // already in the world's list of moves since the last physics step
  std::vector<std::unique_ptr<Component>> components_;
  std::array<Component*, ComponentKindCount> listed_{};  // first component of each listed kind
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (GameObject* c = Child(i))
      if (auto* t = c->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (GameObject* c = Child(i)) c->GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace Ostrel::Engine
