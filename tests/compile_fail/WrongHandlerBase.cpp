// A handler table cannot skip its parent's handlers: a class that chains its table past its parent, or builds
// one with no parent, does not compile. Built as written it must fail; with TRIVANE_PROBE_RIGHT, the right
// way, it must compile.
#include "engine/core/Component.h"

using namespace Ostrel::Engine;

inline const Message<> Msg_Parent{"Probe_Parent"};
inline const Message<> Msg_Child{"Probe_Child"};

class Parent : public Handles<Parent, Component> {
 public:
  static HandlerList Message_Handlers() { return {On<&Parent::Heard>(Msg_Parent)}; }
  void Heard() {}
};

#if defined(TRIVANE_PROBE_RIGHT)
class Child : public Handles<Child, Parent> {
 public:
  static HandlerList Message_Handlers() { return {On<&Child::Heard_Too>(Msg_Child)}; }
  void Heard_Too() {}
};
#elif defined(TRIVANE_PROBE_NO_PARENT)
class Child : public Parent {
 public:
  const HandlerTable& Handlers() const override {
    static const HandlerTable table;
    return table;
  }
};
#else
// Chained to Component: Parent's handler would be lost.
class Child : public Parent {
 public:
  const HandlerTable& Handlers() const override {
    static const HandlerTable table{Component::Handlers(), {On<&Child::Heard_Too>(Msg_Child)}};
    return table;
  }
  void Heard_Too() {}
};
#endif

const HandlerTable& TableOf(const Child& child) { return child.Handlers(); }
