// One turn of a level: an item kind and how many items of it the level holds (and its tray must receive).
#pragma once

#include <string>
#include <utility>

namespace Ostrel::Trivane {

class TurnTray {
 public:
  TurnTray() = default;
  TurnTray(std::string nameItem_, int numberItem_)
      : nameItem(std::move(nameItem_)), numberItem(numberItem_) {}

  std::string nameItem;
  int numberItem = 0;
};

}  // namespace Ostrel::Trivane
