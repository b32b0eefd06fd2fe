// The registry that keeps one signature per message name.
#include "engine/core/Message.h"

#include <map>
#include <string>

#include "engine/core/Log.h"

namespace Ostrel::Engine::Detail {

bool RegisterMessageName(std::string_view name, const std::type_info& signature) {
  static std::map<std::string, const std::type_info*, std::less<>> names;
  auto it = names.find(name);
  if (it == names.end()) {
    names.emplace(std::string(name), &signature);
    return true;
  }
  if (*it->second == signature) return true;
  Log::Error("message \"" + std::string(name) + "\" declared twice with different arguments");
  return false;
}

}  // namespace Ostrel::Engine::Detail
