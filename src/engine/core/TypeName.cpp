// Demangles a type name and drops its namespaces and template arguments' namespaces prefix.
#include "engine/core/TypeName.h"

#ifndef __EMSCRIPTEN__
#include <cxxabi.h>
#endif

#include <cctype>
#include <cstdlib>
#include <memory>

namespace Ostrel::Engine {

#ifdef __EMSCRIPTEN__
// The browser build leaves the C++ library's demangler out of its download: the last name of a class is read
// from its mangled form ("N6Ostrel7Trivane7GameMgrE" -> "GameMgr"), without its template arguments.
std::string ClassName(const std::type_info& type) {
  const std::string mangled = type.name();
  std::size_t at = !mangled.empty() && mangled[0] == 'N' ? 1 : 0;
  std::string last;
  while (at < mangled.size() && std::isdigit(static_cast<unsigned char>(mangled[at]))) {
    std::size_t length = 0;
    while (at < mangled.size() && std::isdigit(static_cast<unsigned char>(mangled[at])))
      length = length * 10 + std::size_t(mangled[at++] - '0');
    if (length == 0 || at + length > mangled.size()) return mangled;
    last = mangled.substr(at, length);
    at += length;
  }
  return last.empty() ? mangled : last;
}
#else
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
#endif

}  // namespace Ostrel::Engine
