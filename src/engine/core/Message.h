// Messages and delayed calls addressed by method name, declared once with their argument types.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>
#include <typeinfo>

namespace Ostrel::Engine {

namespace Detail {
// The small id of a message name, the same for every declaration of that name (ids start at 1). A second
// declaration of the name with other argument types stops the program with one line on stderr: two meanings
// of one name would send arguments of one type to a handler expecting another.
uint32_t DeclareMessage(std::string_view name, const std::type_info& signature);
// The declared name of an id, for logs; empty for an unknown id.
std::string_view MessageName(uint32_t id);
}  // namespace Detail

// A message name bound to its argument types, e.g.
//   inline const Message<int> Func_Tray_Action{"Func_Tray_Action"};
// Code sends through the constant so a misspelt name fails to compile; handlers are found by the id, and the
// text stays for logs and data.
template <class... Args>
class Message {
 public:
  using ArgsTuple = std::tuple<Args...>;
  explicit Message(const char* name) : name_(name), id_(Detail::DeclareMessage(name, typeid(ArgsTuple))) {}
  std::string_view Name() const { return name_; }
  uint32_t Id() const { return id_; }

 private:
  const char* name_;
  uint32_t id_;
};

}  // namespace Ostrel::Engine
