// The multicast callback: its order, what changes made by a handler do to the invocation under way and to the
// next, and that invoking copies no handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Delegate.h"

namespace {

using Ostrel::Engine::Delegate;

TEST(DelegateTest, ChangesMadeByAHandlerTakeEffectFromTheNextInvocation) {
  Delegate<int> event;
  std::vector<std::string> log;
  uint64_t second = 0, third = 0;
  event.AddUnowned([&](int n) {
    log.push_back("first " + std::to_string(n));
    if (n == 1) {
      event.Remove(third);  // still runs this time
      event.AddUnowned([&](int m) { log.push_back("added " + std::to_string(m)); });
    }
  });
  second = event.AddUnowned([&](int n) {
    log.push_back("second " + std::to_string(n));
    if (n == 1) {
      event.Remove(second);  // itself
      event.Invoke(2);       // an invocation started now sees the removals so far, not the additions
    }
  });
  third = event.AddUnowned([&](int n) { log.push_back("third " + std::to_string(n)); });
  event.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first 1", "second 1", "first 2", "third 1"}));
  log.clear();
  event.Invoke(3);
  EXPECT_EQ(log, (std::vector<std::string>{"first 3", "added 3"}));
  EXPECT_EQ(event.Count(), 2u);
}

TEST(DelegateTest, InvokingCopiesNoHandler) {
  struct Counted {
    int* copies;
    int* calls;
    Counted(int* c, int* k) : copies(c), calls(k) {}
    Counted(const Counted& o) : copies(o.copies), calls(o.calls) { ++*copies; }
    void operator()(int) const { ++*calls; }
  };
  int copies = 0, calls = 0;
  Delegate<int> event;
  event.AddUnowned(Counted(&copies, &calls));
  event.AddUnowned(Counted(&copies, &calls));
  copies = 0;
  for (int i = 0; i < 5; ++i) event.Invoke(i);
  EXPECT_EQ(calls, 10);
  EXPECT_EQ(copies, 0);
}

}  // namespace
