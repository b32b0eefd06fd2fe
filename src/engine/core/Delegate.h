// Multicast callback: handlers run synchronously in the order they were added, over a snapshot so a handler
// may add or remove handlers (changes take effect from the next invocation).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Ostrel::Engine {

template <class... Args>
class Delegate {
 public:
  using Fn = std::function<void(Args...)>;

  // Returns a token for Remove.
  uint64_t Add(Fn fn) {
    entries_.push_back({++nextToken_, nullptr, {}, std::move(fn)});
    return nextToken_;
  }
  // Member handlers are identified by object and method, so the same pair can be removed without a token;
  // adding the same pair twice runs it twice, as multicast callbacks do.
  template <class C>
  uint64_t Add(C* object, void (C::*method)(Args...)) {
    entries_.push_back({++nextToken_, object, Key(method), [object, method](Args... a) { (object->*method)(a...); }});
    return nextToken_;
  }
  void Remove(uint64_t token) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->token == token) {
        entries_.erase(it);
        return;
      }
  }
  // Removes the last registration of that pair.
  template <class C>
  void Remove(C* object, void (C::*method)(Args...)) {
    std::string k = Key(method);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
      if (it->object == object && it->method == k) {
        entries_.erase(std::next(it).base());
        return;
      }
  }
  void Invoke(Args... args) const {
    auto snapshot = entries_;
    for (auto& e : snapshot) e.fn(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }
  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }

 private:
  template <class M>
  static std::string Key(M method) {
    return std::string(reinterpret_cast<const char*>(&method), sizeof(method));
  }
  struct Entry {
    uint64_t token;
    const void* object;
    std::string method;
    Fn fn;
  };
  std::vector<Entry> entries_;
  uint64_t nextToken_ = 0;
};

}  // namespace Ostrel::Engine
