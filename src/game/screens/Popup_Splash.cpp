// The splash's countdown and its hand-over to the play screen.
#include "game/screens/Popup_Splash.h"

#include "engine/Runtime.h"
#include "engine/core/GameObject.h"
#include "game/screens/PopupMgr.h"
#include "platform/AdsControl.h"

namespace Ostrel::Trivane {

// Times the splash from the moment it wakes and hands over to the play screen through Action, on
// whichever comes first: the elapsed time or a ready rewarded video.
void Popup_Splash::Awake() { timeStart = float(GetRuntime().Clock().time); }

void Popup_Splash::Update() {
  const float now = float(GetRuntime().Clock().time);
  // Woken at 1.5 seconds, the splash gives way on the first frame at or after 5.5.
  if (now - timeStart >= 4.0f && _coutTime) {
    Action();
    return;
  }
  AdsControl* ads = AdsControl::Instance(GetWorld());
  if (ads && ads->Is_Reward_Ready()) {
    // Shuts the timed branch above, so the countdown cannot call Action a second time.
    _coutTime = false;
    Action();
  }
}

void Popup_Splash::Action() {
  Owner().SetActive(false);
  if (PopupMgr* popups = PopupMgr::Instance(GetWorld()))
    popups->Func_Open_Popup(popups->_Hud_Play, PopupMgr::Key_Hud_PLay, nullptr);
}

}  // namespace Ostrel::Trivane
