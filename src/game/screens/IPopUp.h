// A screen that the popup manager prepares each time it opens it.
#pragma once

namespace Ostrel::Trivane {

class IPopUp {
 public:
  virtual ~IPopUp() = default;
  virtual void Init() = 0;
};

}  // namespace Ostrel::Trivane
