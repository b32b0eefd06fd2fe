// The tray row's record of one tray of the current wave: the turn it claimed and whether it is done.
#pragma once

#include <string>
#include <utility>

#include "engine/core/World.h"

namespace Ostrel::Trivane {

class TrayContent {
 public:
  TrayContent() = default;
  TrayContent(std::string name, int numberComplete, Engine::ObjectRef tray)
      : Name_In_Tray_Now(std::move(name)),
        Is_Complete(false),
        Number_Complete_Tray(numberComplete),
        Tray_Now(tray) {}

  std::string Name_In_Tray_Now;
  bool Is_Complete = false;
  int Number_Complete_Tray = 0;
  Engine::ObjectRef Tray_Now;
};

}  // namespace Ostrel::Trivane
