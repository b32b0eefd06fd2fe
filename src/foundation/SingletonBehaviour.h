// A scene component found lazily in the loaded scene and cached until it is destroyed.
#pragma once

#include "engine/core/Log.h"
#include "engine/Runtime.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"

namespace OstrelBase::Base::DesignPattern {

template <class T>
class SingletonBehaviour : public Ostrel::Engine::Component {
 public:
  // The registered instance; searched for again while it is empty (a destroyed one counts as empty).
  // Logs "<Class> == null." and returns nullptr when the scene has no active one.
  static T* Instance() {
    using Ostrel::Engine::Runtime;
    if (!Runtime::Exists()) return nullptr;
    Runtime& rt = Runtime::Get();
    if (serial != rt.Serial()) {  // a new run: the old cache names another scene
      instance = nullptr;
      serial = rt.Serial();
    }
    if (!instance) instance = rt.world.FindComponent<T>();
    if (!instance) Ostrel::Engine::Log::Error(Ostrel::Engine::ClassName<T>() + " == null.");
    return instance.Get();
  }

 private:
  inline static Ostrel::Engine::Ref<T> instance;
  inline static uint64_t serial = 0;
};

}  // namespace OstrelBase::Base::DesignPattern
