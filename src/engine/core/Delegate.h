// Multicast callback: handlers run synchronously in the order they were added. A handler may add or remove
// handlers; the changes take effect from the next invocation (one that a handler starts itself sees the
// removals made before it, not the additions). Invoking copies nothing: additions made meanwhile wait aside
// and removals are marked, both settled when the outermost invocation ends. A handler added for a component
// belongs to it and is dropped, never run, once the component's object is destroyed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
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
    return Push({++nextToken_, receiver, object, Key(method),
                 [object, method](Args... a) { (object->*method)(a...); }});
  }
  template <ComponentClass C, CallableWith<C&, Args...> F>
  uint64_t Add(C* self, F fn) {
    return AddOwnedBy(*self, [self, fn = std::move(fn)](Args... a) mutable { std::invoke(fn, *self, a...); });
  }
  // A handler owned by `receiver`, for a helper that works for a component it is not.
  uint64_t AddOwnedBy(const Receiver& receiver, Fn fn) {
    return Push({++nextToken_, receiver, nullptr, {}, std::move(fn)});
  }
  // A handler nothing owns, for callers that outlive the delegate (the runtime's own parts, tests). Returns
  // a token for Remove.
  uint64_t AddUnowned(Fn fn) { return AddOwnedBy(Receiver{}, std::move(fn)); }
  void Remove(uint64_t token) {
    Drop([token](const Entry& e) { return e.token == token; });
  }
  // Removes the last registration of that pair.
  template <class C>
  void Remove(C* object, void (C::*method)(Args...)) {
    const MethodKey k = Key(method);
    Drop([object, &k](const Entry& e) { return e.object == object && e.method == k; });
  }
  void Invoke(Args... args) const {
    const uint64_t invocation = ++invocations_;
    ++depth_;
    struct Settle {
      const Delegate& d;
      ~Settle() {
        if (--d.depth_ == 0) d.SettleChanges();
      }
    } settle{*this};
    // Nothing is added to entries_ or taken from it until the outermost invocation ends, so it stays put.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Entry& e = entries_[i];
      if ((!e.removedIn || e.removedIn >= invocation) && e.receiver.Alive()) e.fn(args...);
    }
  }
  void operator()(Args... args) const { Invoke(args...); }
  // Handlers that would run now.
  std::size_t Count() const {
    std::size_t n = 0;
    for (auto& e : entries_) n += !e.removedIn && e.receiver.Alive() ? 1 : 0;
    for (auto& e : added_) n += e.receiver.Alive() ? 1 : 0;
    return n;
  }
  bool Empty() const { return Count() == 0; }
  void Clear() {
    if (depth_ == 0) {
      entries_.clear();
    } else {
      for (auto& e : entries_)
        if (!e.removedIn) e.removedIn = invocations_;
    }
    added_.clear();
  }

 private:
  // A member function pointer's bytes, which tell the method apart.
  using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;
  template <class M>
  static MethodKey Key(M method) {
    static_assert(sizeof(M) <= sizeof(MethodKey), "a member function pointer fits its key");
    MethodKey k{};
    std::memcpy(k.data(), &method, sizeof(method));
    return k;
  }
  struct Entry {
    uint64_t token;
    Receiver receiver;
    const void* object;
    MethodKey method;
    Fn fn;
    uint64_t removedIn = 0;  // the invocation running when it was removed; 0 while it is in
  };
  uint64_t Push(Entry entry) {
    if (depth_ > 0) {
      added_.push_back(std::move(entry));
    } else {
      Prune();
      entries_.push_back(std::move(entry));
    }
    return nextToken_;
  }
  // Takes out the last handler that matches.
  template <class Match>
  void Drop(const Match& match) {
    for (auto it = added_.rbegin(); it != added_.rend(); ++it)
      if (match(*it)) {
        added_.erase(std::next(it).base());
        return;
      }
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
      if (!it->removedIn && match(*it)) {
        if (depth_ > 0)
          it->removedIn = invocations_;
        else
          entries_.erase(std::next(it).base());
        return;
      }
  }
  void SettleChanges() const {
    std::erase_if(entries_, [](const Entry& e) { return e.removedIn != 0; });
    for (auto& e : added_) entries_.push_back(std::move(e));
    added_.clear();
  }
  // Handlers of destroyed receivers go when the next one comes, so a long-lived event does not collect them.
  void Prune() {
    std::erase_if(entries_, [](const Entry& e) { return !e.receiver.Alive(); });
  }
  mutable std::vector<Entry> entries_;
  mutable std::vector<Entry> added_;  // added while an invocation runs
  mutable int depth_ = 0;             // invocations running, one inside the other
  mutable uint64_t invocations_ = 0;
  uint64_t nextToken_ = 0;
};

}  // namespace Ostrel::Engine
