// A plain object created on first use and kept for the life of its runtime: each runtime has its own.
#pragma once

#include "engine/Runtime.h"

namespace OstrelBase::Base::DesignPattern {

template <class T>
class Singleton {
 public:
  static T& Instance(Ostrel::Engine::Runtime& runtime) { return runtime.Local<T>(); }

 protected:
  Singleton() = default;
};

}  // namespace OstrelBase::Base::DesignPattern
