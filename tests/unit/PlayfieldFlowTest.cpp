// Whole levels played through the touch input: waves, wins, coins and the saved level.
#include "PlayfieldTestFixture.h"

namespace PlayfieldTesting {
namespace {

class PlayfieldFlow : public PlayfieldFixture {};

TEST_F(PlayfieldFlow, FingerWinsTheFirstLevel) {
  Build();
  StartLevel();
  const int turns = int(Play().m_Level_List_Items.size());
  Finger finger(*this);
  int frames = finger.PlayLevel(60 * 120);
  std::fprintf(stderr, "frames %d moves %d turns %d\n", frames, finger.moves, turns);
  EXPECT_FALSE(game->isPlay);
  EXPECT_EQ(game->m_Number_Earn_Coin, 2 * turns);
  EXPECT_EQ(rt->store.GetInt(GameDataMgr::Key_Data_Game_Level, 0), 1);
}

}  // namespace
}  // namespace PlayfieldTesting
