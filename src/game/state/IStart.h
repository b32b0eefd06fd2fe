// Components with an explicit start step.
#pragma once

namespace Ostrel::Trivane {

class IStart {
 public:
  virtual ~IStart() = default;
  virtual void Func_Start() = 0;
};

}  // namespace Ostrel::Trivane
