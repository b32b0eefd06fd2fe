// The registry that gives each message name its id and keeps one signature per name.
#include "engine/core/Message.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace Ostrel::Engine::Detail {

namespace {
struct Declared {
  uint32_t id;
  const std::type_info* signature;
};
struct Registry {
  std::map<std::string, Declared, std::less<>> byName;
  std::vector<const std::string*> names;  // by id - 1
};
// Function-local: messages are declared during static initialisation, in no particular order.
Registry& Messages() {
  static Registry registry;
  return registry;
}
}  // namespace

uint32_t DeclareMessage(std::string_view name, const std::type_info& signature) {
  Registry& r = Messages();
  auto it = r.byName.find(name);
  if (it == r.byName.end()) {
    const uint32_t id = uint32_t(r.names.size()) + 1;
    auto placed = r.byName.emplace(std::string(name), Declared{id, &signature}).first;
    r.names.push_back(&placed->first);
    return id;
  }
  if (*it->second.signature == signature) return it->second.id;
  // Before main the log is not set up, and going on would mean calling handlers with the wrong arguments.
  std::fprintf(stderr, "message \"%.*s\" declared twice with different arguments\n", int(name.size()),
               name.data());
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

std::string_view MessageName(uint32_t id) {
  const Registry& r = Messages();
  return id >= 1 && id <= r.names.size() ? std::string_view(*r.names[id - 1]) : std::string_view{};
}

}  // namespace Ostrel::Engine::Detail
