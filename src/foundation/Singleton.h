// A plain object created on first use and kept for the life of the process.
#pragma once

#include <memory>

namespace OstrelBase::Base::DesignPattern {

template <class T>
class Singleton {
 public:
  static T& Instance() {
    if (!instance) instance = std::make_unique<T>();
    return *instance;
  }

 protected:
  Singleton() = default;

 private:
  inline static std::unique_ptr<T> instance;
};

}  // namespace OstrelBase::Base::DesignPattern
