// A scene component that registers the first of its kind and removes every later newcomer.
#pragma once

#include "engine/core/Log.h"
#include "engine/Runtime.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"

namespace OstrelBase::Base::DesignPattern {

template <class T>
class PersistentSingleton : public Ostrel::Engine::Component {
 public:
  static T* Instance() {
    using Ostrel::Engine::Runtime;
    if (!Runtime::Exists()) return nullptr;
    Runtime& rt = Runtime::Get();
    if (serial != rt.Serial()) {
      instance = nullptr;
      serial = rt.Serial();
    }
    if (!instance) instance = rt.world.FindComponent<T>();
    if (!instance) Ostrel::Engine::Log::Error(Ostrel::Engine::ClassName<T>() + "== null.");
    return instance.Get();
  }

  // The creation hook: runs before any of the object's start-up.
  void Awake() override { OnCreate(); }
  virtual void OnCreate() {
    Ostrel::Engine::Runtime& rt = Ostrel::Engine::Runtime::Get();
    if (serial != rt.Serial()) {
      instance = nullptr;
      serial = rt.Serial();
    }
    if (instance && instance.Get() != this) {
      GetWorld().Destroy(&Owner());
      return;
    }
    instance = static_cast<T*>(this);
    survivesSceneLoad = true;
  }
  bool survivesSceneLoad = false;

 private:
  inline static Ostrel::Engine::Ref<T> instance;
  inline static uint64_t serial = 0;
};

}  // namespace OstrelBase::Base::DesignPattern
