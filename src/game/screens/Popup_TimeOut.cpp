// The revive offer after the clock ran out.
#include "game/screens/Popup_TimeOut.h"

#include "game/Messages.h"
#include "game/screens/PopupMgr.h"
#include "game/screens/ScreenClose.h"
#include "platform/AdsControl.h"

namespace Ostrel::Trivane {

namespace {
// Offers a revive once the time is up, with a rewarded video or a way on to the level-failed
// popup. Init picks the buttons by whether a video is ready, and a delayed message brings in the
// continue button later when one is. A watched video closes the popup and sends the play screen a
// revive message; continuing opens the end popup instead.
void SetActive(const Engine::Ref<Engine::Button>& button, bool active) {
  if (button) button->Owner().SetActive(active);
}
}  // namespace

Engine::HandlerList Popup_TimeOut::Message_Handlers() {
  // Ties the message that Init schedules to the method; the delayed call finds Show_Continue
  // through this list.
  return {On<&Popup_TimeOut::Show_Continue>(Msg::Show_Continue)};
}

void Popup_TimeOut::Init() {
  AdsControl* ads = AdsControl::Instance(GetWorld());
  if (ads && ads->Is_Reward_Ready()) {
    // Both buttons are set in each branch, because an earlier showing may have left them in
    // another state.
    SetActive(m_Btn_Reward, true);
    SetActive(m_Btn_Continue, false);
    // The video is offered alone for 3 seconds before the way out appears.
    Invoke(Msg::Show_Continue, 3.0f);
  } else {
    SetActive(m_Btn_Reward, false);
    // With no video to offer there is nothing to wait for, so the player can go on at once.
    Show_Continue();
  }
}

void Popup_TimeOut::Awake() {
  if (m_Btn_Continue) m_Btn_Continue->AddListener(this, &Popup_TimeOut::Click_Continue);
  if (m_Btn_Reward) m_Btn_Reward->AddListener(this, &Popup_TimeOut::Click_Reward);
}

void Popup_TimeOut::Show_Continue() { SetActive(m_Btn_Continue, true); }

void Popup_TimeOut::Click_Reward() {
  // Hidden before the video is asked for, so a second press cannot request another.
  SetActive(m_Btn_Reward, false);
  AdsControl* ads = AdsControl::Instance(GetWorld());
  if (!ads) return;
  // Closing and reviving wait inside the callback, so pressing the button alone does not revive
  // the level.
  ads->Show_Reward(*this, [this] {
    Fire_Off(Owner());
    if (PopupMgr* popups = PopupMgr::Instance(GetWorld()))
      if (Engine::GameObject* hud = popups->_Hud_Play.Get()) hud->SendMessage(Msg::Revive_Level);
  });
}

void Popup_TimeOut::Click_Continue() {
  Fire_Off(Owner());
  if (PopupMgr* popups = PopupMgr::Instance(GetWorld()))
    popups->Func_Open_Popup(popups->_Popup_End, PopupMgr::Key_Pop_Up_End, nullptr);
}

const Engine::NodeFields& Popup_TimeOut::Fields() {
  static const Engine::NodeFields fields = [] {
    Engine::NodeFields f;
    f.Node("m_Btn_Continue", &Popup_TimeOut::m_Btn_Continue);
    f.Node("m_Btn_Reward", &Popup_TimeOut::m_Btn_Reward);
    return f;
  }();
  return fields;
}

}  // namespace Ostrel::Trivane
