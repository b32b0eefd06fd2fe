// Keeps deactivated components for reuse, keyed by their run-time class name; one pool per runtime.
#pragma once

#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "foundation/Singleton.h"

namespace OstrelBase::Base::DesignPattern {

class PoolingObject : public Singleton<PoolingObject> {
 public:
  // A parked component of _Object's class, still inactive; nullptr when none is parked. The first call for a
  // class registers it as pooled and returns nullptr.
  template <class T>
  T* CreatePooling(T* _Object) {
    if (!_Object) return nullptr;
    auto key = std::string(typeid(*_Object).name());
    auto it = dic_PoolingObjet.find(key);
    if (it == dic_PoolingObjet.end()) {
      dic_PoolingObjet.emplace(key, std::vector<Ostrel::Engine::Ref<Ostrel::Engine::Component>>{});
      return nullptr;
    }
    auto& list = it->second;
    while (!list.empty()) {
      Ostrel::Engine::Component* c = list.front().Get();
      list.erase(list.begin());
      if (c) return static_cast<T*>(c);  // parked ones destroyed with their scene are skipped
    }
    return nullptr;
  }

  // Parks _Object (deactivated) when its class is pooled; destroys its scene object otherwise.
  template <class T>
  static void DestroyPooling(T* _Object) {
    if (!_Object) return;
    auto& dict = Instance(_Object->GetRuntime()).dic_PoolingObjet;
    auto it = dict.find(std::string(typeid(*_Object).name()));
    if (it == dict.end()) {
      _Object->GetWorld().Destroy(&_Object->Owner());
      return;
    }
    _Object->Owner().SetActive(false);
    it->second.push_back(static_cast<Ostrel::Engine::Component*>(_Object));
  }

  std::size_t ParkedCount(const std::type_info& type) const {
    auto it = dic_PoolingObjet.find(type.name());
    return it == dic_PoolingObjet.end() ? 0 : it->second.size();
  }

 private:
  std::map<std::string, std::vector<Ostrel::Engine::Ref<Ostrel::Engine::Component>>> dic_PoolingObjet;
};

}  // namespace OstrelBase::Base::DesignPattern
