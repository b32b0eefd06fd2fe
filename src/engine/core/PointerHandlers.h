// Interfaces a component implements to hear pointer clicks on its user-interface element.
#pragma once

namespace Ostrel::Engine {

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  // A press and release on the element (the canvas delivers it to the front-most element hit).
  virtual void OnPointerClick() = 0;
};

}  // namespace Ostrel::Engine
