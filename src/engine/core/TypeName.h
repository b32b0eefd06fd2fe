// Readable class names for log lines: the run-time class without its namespaces.
#pragma once

#include <string>
#include <typeinfo>

namespace Ostrel::Engine {

std::string ClassName(const std::type_info& type);

template <class T>
std::string ClassName() {
  return ClassName(typeid(T));
}

}  // namespace Ostrel::Engine
