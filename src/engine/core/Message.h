// Messages and delayed calls addressed by method name, declared once with their argument types.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <typeinfo>

namespace Ostrel::Engine {

namespace Detail {
// Refuses (logs an error and reports false) a second declaration of a name with another signature.
bool RegisterMessageName(std::string_view name, const std::type_info& signature);
}  // namespace Detail

// A message name bound to its argument types: `inline const Message<int> Func_Tray_Action{"Func_Tray_Action"};`
// Code sends through the constant so a misspelt name fails to compile; the text stays for logs and data.
template <class... Args>
class Message {
 public:
  using ArgsTuple = std::tuple<Args...>;
  explicit Message(const char* name) : name_(name) {
    Detail::RegisterMessageName(name_, typeid(ArgsTuple));
  }
  std::string_view Name() const { return name_; }

 private:
  const char* name_;
};

}  // namespace Ostrel::Engine
