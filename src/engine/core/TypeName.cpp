// Demangles a type name and drops its namespaces and template arguments' namespaces prefix.
#include "engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Ostrel::Engine {

std::string ClassName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string full = status == 0 && demangled ? demangled.get() : type.name();
  // Keep the last name before any template arguments: "Ostrel::Trivane::GameMgr" -> "GameMgr".
  std::size_t end = full.find('<');
  std::string head = full.substr(0, end);
  std::size_t colon = head.rfind("::");
  std::string tail = colon == std::string::npos ? head : head.substr(colon + 2);
  return end == std::string::npos ? tail : tail + full.substr(end);
}

}  // namespace Ostrel::Engine
