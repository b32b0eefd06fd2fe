// Topic bus: a topic's set may not change while it is being notified.
#include "foundation/Observer.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace OstrelBase::Base::DesignPattern {

// Keeps a list of callbacks per topic name and runs them in the order they were added. Adding,
// removing and notifying all fetch the list here, which creates an empty entry for an unknown
// topic, so even a removal makes HasTopic true. Each real change raises the topic's counter, which
// Notify compares before every callback.
std::vector<CallBackObsever>& Observer::CreateListObserverForTopic(const std::string& topic) {
  return dictObserver[topic].callbacks;
}

void Observer::AddObserver(const std::string& topic, const CallBackObsever& callback) {
  auto& list = CreateListObserverForTopic(topic);
  if (std::find(list.begin(), list.end(), callback) != list.end()) return;
  list.push_back(callback);
  ++dictObserver[topic].changes;
}

void Observer::RemoveObserver(const std::string& topic, const CallBackObsever& callback) {
  auto& list = CreateListObserverForTopic(topic);
  auto it = std::find(list.begin(), list.end(), callback);
  if (it == list.end()) return;
  list.erase(it);
  ++dictObserver[topic].changes;
}

void Observer::Notify(const std::string& topic) {
  CreateListObserverForTopic(topic);
  // Callbacks may add other topics meanwhile: a std::map does not move its entries, so this
  // reference stays valid.
  Topic& t = dictObserver[topic];
  uint64_t before = t.changes;
  ++t.notifying;
  for (std::size_t i = 0; i < t.callbacks.size(); ++i) {
    if (t.changes != before) {
      Ostrel::Engine::Log::Error("topic \"" + topic + "\" changed during its own notification");
      break;
    }
    CallBackObsever cb = t.callbacks[i];  // a copy: the set may be touched by the callback
    cb(nullptr);
  }
  --t.notifying;
}

}  // namespace OstrelBase::Base::DesignPattern
