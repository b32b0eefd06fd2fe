// A scene component found lazily in a world and cached, per runtime, until it is destroyed.
#pragma once

#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"
#include "engine/core/World.h"

namespace OstrelBase::Base::DesignPattern {

template <class T>
class SingletonBehaviour : public Ostrel::Engine::Component {
 public:
  // The world's registered instance; searched for again while it is empty (a destroyed one counts as empty).
  // Logs "<Class> == null." and returns nullptr when the world has no active one.
  static T* Instance(const Ostrel::Engine::World& world) {
    Ostrel::Engine::Ref<T>& instance = world.GetRuntime().template Local<Cache>().instance;
    if (!instance) instance = world.FindComponent<T>();
    if (!instance) Ostrel::Engine::Log::Error(Ostrel::Engine::ClassName<T>() + " == null.");
    return instance.Get();
  }

 private:
  struct Cache {
    Ostrel::Engine::Ref<T> instance;
  };
};

}  // namespace OstrelBase::Base::DesignPattern
