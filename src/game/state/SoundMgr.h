// The game's audio sources and effect clips, reached as a scene singleton.
#pragma once

#include <string>

#include "foundation/SingletonBehaviour.h"
#include "game/state/IStart.h"
#include "engine/audio/AudioSource.h"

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

  void Func_Start() override {}
  void Event_Audio_Change(bool) {}
  // One-shot on the effect source.
  void Play(const std::string& clip) {
    if (m_AudioEffect) m_AudioEffect->PlayOneShot(clip);
  }
};

}  // namespace Ostrel::Trivane
