// The music follows the moment of the game: the menus' loop on the start panel and in the store, the play
// loop in a level, the tense one in a wave's last seconds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScreensFixture.h"

using namespace ScreensTesting;

namespace {

TEST(Music, FollowsTheMomentOfTheGame) {
  ScreensScene s;
  auto audio = std::make_unique<NullAudio>();
  NullAudio& heard = *audio;
  s.rt.SetAudio(std::move(audio));
  SoundMgr* sound = SoundMgr::Instance(s.rt.Scene());
  ASSERT_NE(sound, nullptr);
  sound->m_AudioMain = &s.rt.Scene().CreateObject("m_AudioMain").AddComponent<AudioSource>();

  s.ToStartPanel();
  EXPECT_EQ(heard.music, SoundMgr::Music_Menu);
  s.Tap("Hud_Play/m_Play");
  s.Frames(90);
  ASSERT_TRUE(s.game->isCountTime);
  EXPECT_EQ(heard.music, SoundMgr::Music_Play);

  s.Hud().m_Time_Turn = SoundMgr::Tense_Seconds + 0.5f;
  s.Frames(1);
  EXPECT_EQ(heard.music, SoundMgr::Music_Play);
  s.Seconds(1.0);
  EXPECT_EQ(heard.music, SoundMgr::Music_Tense);
  s.Hud().Hint_Time();  // the freeze holds the clock for a moment: the tension stays
  s.Frames(30);
  ASSERT_TRUE(s.Hud().Is_Freeze_Holding_Clock());
  EXPECT_EQ(heard.music, SoundMgr::Music_Tense);

  s.Tap("Hud_Play/m_Btn_Shop");
  s.Frames(20);
  ASSERT_TRUE(s.Active("Hud_Store"));
  EXPECT_EQ(heard.music, SoundMgr::Music_Menu) << "the store covers the level";
  s.Tap("Hud_Store/m_Btn_Home");
  s.Frames(20);
  EXPECT_NE(heard.music, SoundMgr::Music_Menu) << "back in the level";
}

}  // namespace
