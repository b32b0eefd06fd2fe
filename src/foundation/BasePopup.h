// A popup that closes by shrinking to nothing, by its exit button or (when so set) a click on its area.
#pragma once

#include <functional>

#include "engine/core/PointerHandlers.h"
#include "engine/core/World.h"
#include "foundation/BehaviourController.h"
#include "foundation/ButtonController.h"

namespace OstrelBase::Base::Controller {

enum class TypeClosePopUp : int32_t { ClickUpToClose = 0, ClickButtonToClose = 1, None = 2 };
const char* TypeClosePopUpName(TypeClosePopUp t);

class BasePopup : public BehaviourController, public Ostrel::Engine::IPointerClickHandler {
 public:
  Ostrel::Engine::Ref<UI::ButtonController> btnExit;
  std::function<void()> _callbackClosePopUp;
  TypeClosePopUp typeClosePopUp = TypeClosePopUp::ClickUpToClose;
  TypeClosePopUp currentTypeClosePopUp = TypeClosePopUp::None;

  void OnPointerClick() override;
  void Awake() override;
  void ClosePopUp();
};

}  // namespace OstrelBase::Base::Controller
