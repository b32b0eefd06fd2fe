// The pause popup's buttons and switches.
#include "game/screens/Popup_Pause.h"

#include "game/hud/HUD_Play.h"
#include "game/screens/PopupMgr.h"
#include "game/screens/ScreenClose.h"
#include "game/state/GameMgr.h"
#include "game/state/SoundMgr.h"

namespace Ostrel::Trivane {

namespace {
// Runs the pause popup: Awake wires the buttons, Init lights each switch from the settings model,
// and the click handlers change that model or leave the popup. All of them reach the settings
// through GameMgr, and a missing manager turns the click into a no-op instead of a crash. The
// three switches share one pattern: change the setting, redraw the indicator from the model, then
// play the on or off clip. Resuming restarts the level clock before the popup closes, while going
// home closes it without touching the clock.
GameSettingMgr* Settings(const Engine::World& world) {
  GameMgr* game = GameMgr::Instance(world);
  return game ? game->_gameSettingMgr.get() : nullptr;
}
void Show(const Engine::ObjectRef& object, bool on) {
  if (Engine::GameObject* o = object.Get()) o->SetActive(on);
}
// A switch says which way it went instead of the plain click.
void Play_Toggle(const Engine::World& world, bool on) {
  if (SoundMgr* sound = SoundMgr::Instance(world))
    sound->Play(on ? sound->m_ClipEffect_Toggle_On : sound->m_ClipEffect_Toggle_Off);
}
}  // namespace

void Popup_Pause::Awake() {
  // Play_Toggle gives these three their own sound, so the button's clip is emptied or both would
  // play on one press. The other four buttons keep theirs.
  for (Engine::Button* toggle : {m_Btn_Vibration.Get(), m_Btn_Music.Get(), m_Btn_Motion.Get()})
    if (toggle) toggle->clickClip.clear();
  if (m_Btn_Vibration) m_Btn_Vibration->AddListener(this, &Popup_Pause::Func_Click_Vibration);
  if (m_Btn_Exit) m_Btn_Exit->AddListener(this, &Popup_Pause::Func_Click_Exit);
  if (m_Btn_Home) m_Btn_Home->AddListener(this, &Popup_Pause::Func_Click_Home);
  if (m_Btn_Music) m_Btn_Music->AddListener(this, &Popup_Pause::Func_Click_Music);
  if (m_Btn_Play) m_Btn_Play->AddListener(this, &Popup_Pause::Func_Click_Play);
  if (m_Btn_Language) m_Btn_Language->AddListener(this, &Popup_Pause::Func_Click_Language);
  if (m_Btn_Motion) m_Btn_Motion->AddListener(this, &Popup_Pause::Func_Click_Motion);
}

void Popup_Pause::Init() {
  GameSettingMgr* settings = Settings(GetWorld());
  // Without a settings model the indicators stay as the layout has them.
  if (!settings) return;
  Show(m_VibrationOn, settings->_isVibration);
  Show(m_MusicOn, settings->_isMusicOn);
  Show(m_MotionOn, settings->_isReducedMotion);
}

void Popup_Pause::Func_Click_Play() {
  // The clock flag is set here because Fire_Off only closes the screen; without it the popup would
  // go away and isCountTime would stay as it was.
  if (GameMgr* game = GameMgr::Instance(GetWorld())) game->isCountTime = true;
  Fire_Off(Owner());
}

void Popup_Pause::Func_Click_Exit() { Func_Click_Play(); }

void Popup_Pause::Func_Click_Home() {
  // Unlike Func_Click_Play this leaves isCountTime alone, since the player goes to the start panel
  // and not back into the level.
  Fire_Off(Owner());
  if (PopupMgr* popups = PopupMgr::Instance(GetWorld()))
    if (Engine::GameObject* hud = popups->_Hud_Play.Get())
      if (auto* play = hud->GetComponent<HUD_Play>()) play->Open_Start();
}

void Popup_Pause::Func_Click_Music() {
  GameSettingMgr* settings = Settings(GetWorld());
  if (!settings) return;
  // The flag is flipped here because the model's Event_Music handler only saves the value and sets
  // the volume; it never assigns _isMusicOn.
  settings->_isMusicOn = !settings->_isMusicOn;
  // Raised before Play_Toggle, so that when music is switched on the master volume is back at 1 by
  // the time the clip plays.
  settings->Event_Music_Change.Invoke(settings->_isMusicOn);
  Show(m_MusicOn, settings->_isMusicOn);
  Play_Toggle(GetWorld(), settings->_isMusicOn);
}

void Popup_Pause::Func_Click_Vibration() {
  GameSettingMgr* settings = Settings(GetWorld());
  if (!settings) return;
  // As with music, the model's handler only stores the value, so the flag that Func_Vibrate tests
  // has to be flipped here.
  settings->_isVibration = !settings->_isVibration;
  settings->Event_Vibration_Change.Invoke(settings->_isVibration);
  Show(m_VibrationOn, settings->_isVibration);
  Play_Toggle(GetWorld(), settings->_isVibration);
}

void Popup_Pause::Func_Click_Language() {
  if (GameSettingMgr* settings = Settings(GetWorld())) settings->Next_Language();
}

void Popup_Pause::Func_Click_Motion() {
  GameSettingMgr* settings = Settings(GetWorld());
  if (!settings) return;
  // Event_ReducedMotion is a plain method that assigns the flag, applies it and saves it. Flipping
  // the flag here as well would undo the change; the two lines below already read the new value.
  settings->Event_ReducedMotion(!settings->_isReducedMotion);
  Show(m_MotionOn, settings->_isReducedMotion);
  Play_Toggle(GetWorld(), settings->_isReducedMotion);
}

const Engine::NodeFields& Popup_Pause::Fields() {
  // Built once, on the first call, and shared by every instance: the table holds member pointers,
  // not the fields of one popup.
  static const Engine::NodeFields fields = [] {
    Engine::NodeFields f;
    f.Node("m_Btn_Vibration", &Popup_Pause::m_Btn_Vibration);
    f.Node("m_Btn_Music", &Popup_Pause::m_Btn_Music);
    f.Node("m_Btn_Exit", &Popup_Pause::m_Btn_Exit);
    f.Node("m_Btn_Play", &Popup_Pause::m_Btn_Play);
    f.Node("m_Btn_Home", &Popup_Pause::m_Btn_Home);
    f.Node("m_Btn_Language", &Popup_Pause::m_Btn_Language);
    f.Node("m_Btn_Motion", &Popup_Pause::m_Btn_Motion);
    f.Node("m_MotionOn", &Popup_Pause::m_MotionOn);
    f.Node("m_VibrationOn", &Popup_Pause::m_VibrationOn);
    f.Node("m_MusicOn", &Popup_Pause::m_MusicOn);
    return f;
  }();
  return fields;
}

}  // namespace Ostrel::Trivane
