// A click relay: hands the click to one callback while its object is active in the hierarchy.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/PointerHandlers.h"

namespace OstrelBase::Base::UI {

class ButtonController : public Ostrel::Engine::Component, public Ostrel::Engine::IPointerClickHandler {
 public:
  std::function<void(ButtonController*)> callBackClick;

  // An empty callback keeps the previous one.
  void OnClick(std::function<void(ButtonController*)> callback) {
    if (callback) callBackClick = std::move(callback);
  }
  void OnPointerClick() override {
    if (callBackClick && Owner().ActiveInHierarchy()) callBackClick(this);
  }
};

}  // namespace OstrelBase::Base::UI
