// A click relay: hands the click to one callback while its object is active in the hierarchy.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/PointerHandlers.h"
#include "engine/core/Receiver.h"

namespace OstrelBase::Base::UI {

class ButtonController : public Ostrel::Engine::Component, public Ostrel::Engine::IPointerClickHandler {
 public:
  std::function<void(ButtonController*)> callBackClick;

  // An empty callback keeps the previous one. A callback given with its receiver (`OnClick(*this, ...)`) is
  // not called once the receiver's object is destroyed.
  void OnClick(std::function<void(ButtonController*)> callback) { OnClick({}, std::move(callback)); }
  void OnClick(const Ostrel::Engine::Receiver& receiver, std::function<void(ButtonController*)> callback) {
    if (!callback) return;
    callBackClick = std::move(callback);
    receiver_ = receiver;
  }
  void OnPointerClick() override {
    if (callBackClick && receiver_.Alive() && Owner().ActiveInHierarchy()) callBackClick(this);
  }

 private:
  Ostrel::Engine::Receiver receiver_;
};

}  // namespace OstrelBase::Base::UI
