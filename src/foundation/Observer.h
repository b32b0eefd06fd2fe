// The publish-subscribe bus: callbacks registered under a topic name, run when the topic is notified.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "foundation/Singleton.h"

namespace OstrelBase::Base::DesignPattern {

// A callback taking the notifying component (empty in every notification of this bus). Two callbacks are the
// same when they call the same method on the same object.
class CallBackObsever {
 public:
  CallBackObsever() = default;
  template <class C>
  CallBackObsever(C* object, void (C::*method)(Ostrel::Engine::Component*))
      : object_(object),
        method_(MethodKey(method)),
        call_([object, method](Ostrel::Engine::Component* d) { (object->*method)(d); }) {}
  void operator()(Ostrel::Engine::Component* data) const {
    if (call_) call_(data);
  }
  bool operator==(const CallBackObsever& o) const { return object_ == o.object_ && method_ == o.method_; }

 private:
  template <class M>
  static std::string MethodKey(M method) {
    return std::string(reinterpret_cast<const char*>(&method), sizeof(method));
  }
  const void* object_ = nullptr;
  std::string method_;
  std::function<void(Ostrel::Engine::Component*)> call_;
};

class Observer : public Singleton<Observer> {
 public:
  void AddObserver(const std::string& topic, const CallBackObsever& callback);
  void RemoveObserver(const std::string& topic, const CallBackObsever& callback);
  void Notify(const std::string& topic);
  std::vector<CallBackObsever>& CreateListObserverForTopic(const std::string& topic);
  bool HasTopic(const std::string& topic) const { return dictObserver.count(topic) != 0; }

 private:
  struct Topic {
    std::vector<CallBackObsever> callbacks;
    int notifying = 0;
    uint64_t changes = 0;
  };
  std::map<std::string, Topic> dictObserver;
};

}  // namespace OstrelBase::Base::DesignPattern
