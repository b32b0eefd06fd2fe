// A pressable element: shrinks a little while held, greys out when it cannot be used, and runs its listeners
// when a touch is released on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Math.h"
#include "engine/core/PointerHandlers.h"

namespace Ostrel::Engine {

// A click reaches every component of the button's object that hears pointer clicks, this one included, in the
// order they were added. Nothing clicks while the button is not interactable.
class Button : public Component, public IPointerClickHandler {
 public:
  bool interactable = true;
  Delegate<> onClick;
  float pressedScale = 0.95f;        // 1 turns the press feedback off
  std::string clickClip = "button";  // the sound of a click; empty: silent
  Color disabledTint{0.55f, 0.55f, 0.55f, 0.8f};

  // A component's listener: a member function (`AddListener(this, &Popup::Click_Play)`) or a callable that is
  // handed the component. It stops when the component's object is destroyed.
  template <ComponentClass C>
  uint64_t AddListener(C* self, void (C::*method)()) {
    return onClick.Add(self, method);
  }
  template <ComponentClass C, CallableWith<C&> F>
  uint64_t AddListener(C* self, F fn) {
    return onClick.Add(self, std::move(fn));
  }
  // A listener nothing owns, for callers that outlive the button.
  uint64_t AddUnownedListener(std::function<void()> fn) { return onClick.AddUnowned(std::move(fn)); }
  void RemoveListener(uint64_t token) { onClick.Remove(token); }
  void RemoveAllListeners() { onClick.Clear(); }

  bool IsPressed() const { return pressed_; }
  // Scale multiplier the press feedback adds right now.
  float VisualScale() const { return pressed_ ? pressedScale : 1.0f; }

  void OnPointerClick() override;
  void OnDisable() override { pressed_ = false; }

 private:
  friend class UiSystem;
  bool pressed_ = false;
};

}  // namespace Ostrel::Engine
