// The pause popup: resume, go home to the start panel, the music, vibration and reduced-motion switches and
// the language.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/NodeFields.h"
#include "game/screens/IPopUp.h"

namespace Ostrel::Trivane {

class Popup_Pause : public Engine::Component, public IPopUp {
 public:
  // Its fields, bound to the nodes of its layout that carry their names.
  static const Engine::NodeFields& Fields();
  Engine::Ref<Engine::Button> m_Btn_Vibration;
  Engine::Ref<Engine::Button> m_Btn_Music;
  Engine::Ref<Engine::Button> m_Btn_Exit;
  Engine::Ref<Engine::Button> m_Btn_Play;
  Engine::Ref<Engine::Button> m_Btn_Home;
  Engine::Ref<Engine::Button> m_Btn_Language;
  Engine::Ref<Engine::Button> m_Btn_Motion;
  Engine::ObjectRef m_VibrationOn;
  Engine::ObjectRef m_MusicOn;
  Engine::ObjectRef m_MotionOn;

  void Awake() override;
  void Init() override;
  void Func_Click_Play();
  void Func_Click_Exit();
  void Func_Click_Home();
  void Func_Click_Music();
  void Func_Click_Vibration();
  void Func_Click_Language();
  void Func_Click_Motion();
};

}  // namespace Ostrel::Trivane
