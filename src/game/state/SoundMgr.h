// The game's audio sources, effect clips and the music loop for each moment, reached as a scene singleton.
#pragma once

#include <algorithm>
#include <string>

#include "engine/audio/AudioSource.h"
#include "foundation/SingletonBehaviour.h"
#include "game/state/IStart.h"

namespace Ostrel::Trivane {

class SoundMgr : public OstrelBase::Base::DesignPattern::SingletonBehaviour<SoundMgr>, public IStart {
 public:
  Engine::Ref<Engine::AudioSource> m_AudioMain;
  Engine::Ref<Engine::AudioSource> m_AudioEffect;
  std::string m_ClipEffect_Win = "win";
  std::string m_ClipEffect_Lose = "lose";
  std::string m_ClipEffect_Success = "success";
  std::string m_ClipEffect_Fail = "fail";
  std::string m_ClipEffect_Pick = "pick";
  std::string m_ClipEffect_Drop = "drop";
  std::string m_ClipEffect_Accept = "accept";
  std::string m_ClipEffect_Refuse = "refuse";
  std::string m_ClipEffect_Tick = "warning";
  std::string m_ClipEffect_Coin = "coin";
  std::string m_ClipEffect_Purchase = "purchase";
  std::string m_ClipEffect_Hand = "hand";
  std::string m_ClipEffect_Magnet = "magnet";
  std::string m_ClipEffect_Freeze = "freeze";
  std::string m_ClipEffect_Toggle_On = "toggle-on";
  std::string m_ClipEffect_Toggle_Off = "toggle-off";
  // The level-complete popup's stars, one note each, rising from the first to the third.
  std::string m_ClipEffect_Star[3] = {"star1", "star2", "star3"};

  void Func_Start() override {}
  void Event_Audio_Change(bool) {}
  // The music loops of the moments of the game: menus and the store, a level in play, and its last
  // seconds.
  static constexpr const char* Music_Menu = "menu";
  static constexpr const char* Music_Play = "play";
  static constexpr const char* Music_Tense = "tense";
  static constexpr float Tense_Seconds = 15.0f;  // left on a running wave clock
  // Which loop fits now; the music source follows it every frame.
  const char* Music_For_Moment() const;
  void Update() override;
  // The tray chime: a semitone higher for each tray closed within 3 s of the last, up to four.
  static constexpr double Chime_Run_Seconds = 3.0;
  static constexpr int Chime_Max_Step = 4;
  // How many trays closed in the run the last chime belongs to, less one (0: a tray alone).
  int Return_Chime_Step() const { return chimeStep_; }
  void Play_Chime(double now) {
    static const char* const names[] = {"success", "success+1", "success+2", "success+3", "success+4"};
    chimeStep_ = now - lastChime_ <= Chime_Run_Seconds ? std::min(chimeStep_ + 1, Chime_Max_Step) : 0;
    lastChime_ = now;
    Play(chimeStep_ == 0 ? m_ClipEffect_Success : std::string(names[chimeStep_]));
  }
  // One-shot on the effect source.
  void Play(const std::string& clip) {
    if (m_AudioEffect) m_AudioEffect->PlayOneShot(clip);
  }

 private:
  double lastChime_ = -1e9;
  int chimeStep_ = 0;
};

}  // namespace Ostrel::Trivane
