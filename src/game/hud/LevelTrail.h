// The start panel's row of levels: the last ones won with their best stars, the one to play next, and the
// ones after it still to come.
#pragma once

#include "engine/core/World.h"

namespace Ostrel::Trivane {

class LevelTrail : public Engine::Component {
 public:
  // The cells are the node's children named Cell_1 to Cell_5, each with a "Number" text, a "Face" panel and
  // "Star_1" to "Star_3" texts. The next level to play comes after the last three won.
  static constexpr int Cells = 5;
  static constexpr int Cells_Behind = 3;

  void OnEnable() override { Refresh(); }
  // Shows the saved progress; the start panel calls it whenever it opens.
  void Refresh();

  // The 0-based level index the first cell shows, for the next level to play `next`.
  static int Return_First_Level(int next);
};

}  // namespace Ostrel::Trivane
