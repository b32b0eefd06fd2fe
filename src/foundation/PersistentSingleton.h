// A scene component that registers the first of its kind in its runtime and removes every later newcomer.
#pragma once

#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"

namespace OstrelBase::Base::DesignPattern {

template <class T>
class PersistentSingleton : public Ostrel::Engine::Component {
 public:
  static T* Instance(const Ostrel::Engine::World& world) {
    Ostrel::Engine::Ref<T>& instance = Registered(world.GetRuntime());
    if (!instance) instance = world.FindComponent<T>();
    if (!instance) Ostrel::Engine::Log::Error(Ostrel::Engine::ClassName<T>() + "== null.");
    return instance.Get();
  }

  // The creation hook: runs before any of the object's start-up.
  void Awake() override { OnCreate(); }
  virtual void OnCreate() {
    Ostrel::Engine::Ref<T>& instance = Registered(GetRuntime());
    if (instance && instance.Get() != this) {
      GetWorld().Destroy(&Owner());
      return;
    }
    instance = static_cast<T*>(this);
    survivesSceneLoad = true;
  }
  bool survivesSceneLoad = false;

 private:
  struct Cache {
    Ostrel::Engine::Ref<T> instance;
  };
  static Ostrel::Engine::Ref<T>& Registered(Ostrel::Engine::Runtime& rt) {
    return rt.template Local<Cache>().instance;
  }
};

}  // namespace OstrelBase::Base::DesignPattern
