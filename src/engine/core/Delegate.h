// Multicast callback: handlers run synchronously in the order they were added, over a snapshot so a handler
// may add or remove handlers (changes take effect from the next invocation). A handler added for a component
// belongs to it and is dropped, never run, once the component's object is destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Receiver.h"

namespace Ostrel::Engine {

template <class... Args>
class Delegate {
 public:
  using Fn = std::function<void(Args...)>;

  // A component's handler, the short form: a member function, or a callable that is handed the component
  // (`Add(this, [](Tray& self, int n) { ... })`). It belongs to the component and is dropped once the
  // component's object is destroyed. Any other object's member handler must outlive the delegate (as a
  // manager owns its own events). Member handlers are identified by object and method, so the same pair can
  // be removed without a token; adding the same pair twice runs it twice, as multicast callbacks do.
  template <class C>
  uint64_t Add(C* object, void (C::*method)(Args...)) {
    Receiver receiver;
    if constexpr (std::is_base_of_v<Component, C>) receiver = Receiver(*object);
    Prune();
    entries_.push_back({++nextToken_, receiver, object, Key(method),
                        [object, method](Args... a) { (object->*method)(a...); }});
    return nextToken_;
  }
  template <ComponentClass C, CallableWith<C&, Args...> F>
  uint64_t Add(C* self, F fn) {
    return AddOwnedBy(*self, [self, fn = std::move(fn)](Args... a) mutable { std::invoke(fn, *self, a...); });
  }
  // A handler owned by `receiver`, for a helper that works for a component it is not.
  uint64_t AddOwnedBy(const Receiver& receiver, Fn fn) {
    Prune();
    entries_.push_back({++nextToken_, receiver, nullptr, {}, std::move(fn)});
    return nextToken_;
  }
  // A handler nothing owns, for callers that outlive the delegate (the runtime's own parts, tests). Returns
  // a token for Remove.
  uint64_t AddUnowned(Fn fn) { return AddOwnedBy(Receiver{}, std::move(fn)); }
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
    for (auto& e : snapshot)
      if (e.receiver.Alive()) e.fn(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }
  // Handlers that would run now.
  std::size_t Count() const {
    std::size_t n = 0;
    for (auto& e : entries_) n += e.receiver.Alive() ? 1 : 0;
    return n;
  }
  bool Empty() const { return Count() == 0; }
  void Clear() { entries_.clear(); }

 private:
  template <class M>
  static std::string Key(M method) {
    return std::string(reinterpret_cast<const char*>(&method), sizeof(method));
  }
  // Handlers of destroyed receivers go when the next one comes, so a long-lived event does not collect them.
  void Prune() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].receiver.Alive()) {
        if (kept != i) entries_[kept] = std::move(entries_[i]);
        ++kept;
      }
    entries_.erase(entries_.begin() + std::ptrdiff_t(kept), entries_.end());
  }
  struct Entry {
    uint64_t token;
    Receiver receiver;
    const void* object;
    std::string method;
    Fn fn;
  };
  std::vector<Entry> entries_;
  uint64_t nextToken_ = 0;
};

}  // namespace Ostrel::Engine
