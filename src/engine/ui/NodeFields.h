// The fields of a component class that refer to parts of its object tree, bound by those parts' names: a
// field m_Btn_Play takes the Button of the one node named "m_Btn_Play" below the component's screen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"

namespace Ostrel::Engine {

// Where fields find what they refer to.
struct FieldSource {
  GameObject& scope;  // nodes are looked for among its descendants
  GameObject& self;   // the object the component is on
  std::function<const Sprite*(const std::string&)> sprite;
  std::function<std::shared_ptr<Prefab>(const std::string&)> prefab;
};

// The one descendant of `scope` with that name; nullptr with the reason when there is none or several.
GameObject* FindUniqueNode(GameObject& scope, const std::string& name, std::string& why);

class NodeFields {
 public:
  // A component of that type on the node of the field's name.
  template <class C, class T>
  NodeFields& Node(std::string name, Ref<T> C::*field) {
    return Add(std::move(name), [field](Component* c, const FieldSource& s, const std::string& n) {
      std::string why;
      GameObject* node = FindUniqueNode(s.scope, n, why);
      if (!node) return why;
      T* part = node->GetComponent<T>();
      if (!part) return "the node \"" + n + "\" has no " + ClassName<T>();
      if (c) static_cast<C*>(c)->*field = part;
      return std::string();
    });
  }
  // The node of the field's name itself.
  template <class C>
  NodeFields& Node(std::string name, ObjectRef C::*field) {
    return Add(std::move(name), [field](Component* c, const FieldSource& s, const std::string& n) {
      std::string why;
      GameObject* node = FindUniqueNode(s.scope, n, why);
      if (!node) return why;
      if (c) static_cast<C*>(c)->*field = ObjectRef(node);
      return std::string();
    });
  }
  // A component of that type on the component's own object.
  template <class C, class T>
  NodeFields& Own(std::string name, Ref<T> C::*field) {
    return Add(std::move(name), [field](Component* c, const FieldSource& s, const std::string& n) {
      T* part = s.self.GetComponent<T>();
      if (!part) return "the node \"" + s.self.Name() + "\" has no " + ClassName<T>() + " for " + n;
      if (c) static_cast<C*>(c)->*field = part;
      return std::string();
    });
  }
  // A sprite of the layout file's sprites of that name.
  template <class C>
  NodeFields& SpriteOf(std::string name, Sprite C::*field) {
    return Add(std::move(name), [field](Component* c, const FieldSource& s, const std::string& n) {
      const Sprite* sprite = s.sprite ? s.sprite(n) : nullptr;
      if (!sprite) return "no sprite \"" + n + "\"";
      if (c) static_cast<C*>(c)->*field = *sprite;
      return std::string();
    });
  }
  // A template of the layout file's templates of that name, to make copies of at run time.
  template <class C>
  NodeFields& TemplateOf(std::string name, std::shared_ptr<Prefab> C::*field) {
    return Add(std::move(name), [field](Component* c, const FieldSource& s, const std::string& n) {
      std::shared_ptr<Prefab> prefab = s.prefab ? s.prefab(n) : nullptr;
      if (!prefab) return "no template \"" + n + "\"";
      if (c) static_cast<C*>(c)->*field = std::move(prefab);
      return std::string();
    });
  }

  // Sets every field of `target` (nullptr: only looks); one reason per field that finds nothing fitting,
  // naming the field.
  void Bind(Component* target, const FieldSource& source, std::vector<std::string>& misses) const {
    for (auto& e : entries_)
      if (std::string why = e.bind(target, source, e.name); !why.empty())
        misses.push_back("field " + e.name + ": " + why);
  }
  std::size_t Size() const { return entries_.size(); }

 private:
  using BindFn = std::function<std::string(Component*, const FieldSource&, const std::string&)>;
  NodeFields& Add(std::string name, BindFn bind) {
    entries_.push_back({std::move(name), std::move(bind)});
    return *this;
  }
  struct Entry {
    std::string name;
    BindFn bind;
  };
  std::vector<Entry> entries_;
};

}  // namespace Ostrel::Engine
