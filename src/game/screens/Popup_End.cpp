// Paying out a failed level and trying it again.
#include "game/screens/Popup_End.h"

#include <string>

#include "game/screens/PopupMgr.h"
#include "game/screens/ScreenClose.h"
#include "game/state/GameMgr.h"

namespace Ostrel::Trivane {

// Shows what a failed level earned, records it as owed, and pays it when the player tries again.
// Init prepares the popup for each failure, and Func_TryAgain settles the debt, reopens the play
// screen and restarts play.
void Popup_End::Init() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (m_Text_Coin)
    m_Text_Coin->Localize("coins", {{"n", std::to_string(game ? game->m_Number_Earn_Coin : 0)}});
  paid_ = false;
  // Owed from now on: a game closed on this popup pays the coins at its next start.
  if (game && game->_gameDataMgr && game->m_Number_Earn_Coin > 0)
    game->_gameDataMgr->Func_Hold_Reward(game->m_Number_Earn_Coin);
  if (m_midRect) m_midRect->SetSize({m_midRect->SizeInCanvasUnits().x, 0});
}

void Popup_End::Awake() {
  if (m_Btn_TryAgain) m_Btn_TryAgain->AddListener(this, &Popup_End::Func_TryAgain);
}

void Popup_End::Func_TryAgain() {
  Fire_Off(Owner());
  GameMgr* game = GameMgr::Instance(GetWorld());
  // The flag lets one failure pay once, however often the button is pressed; Init clears it for
  // the next.
  if (game && game->_gameDataMgr && !paid_) {
    paid_ = true;
    Engine::KeyValues::Batch together(GetRuntime().Store());
    GameDataMgr& data = *game->_gameDataMgr;
    // Summed in 64 bits, so a nearly full balance cannot overflow before it is clamped.
    data.m_Number_Coin = ClampToInt(int64_t(data.m_Number_Coin) + game->m_Number_Earn_Coin);
    data.Event_Coin_Change.Invoke(data.m_Number_Coin);
    data.Func_Reward_Paid();
  }
  if (PopupMgr* popups = PopupMgr::Instance(GetWorld()))
    popups->Func_Open_Popup(popups->_Hud_Play, PopupMgr::Key_Hud_PLay, nullptr);
  if (game) {
    game->Play_Start();
    game->isCountTime = true;
  }
}

// Built once and shared; each string must equal a node name in the layout.
const Engine::NodeFields& Popup_End::Fields() {
  static const Engine::NodeFields fields = [] {
    Engine::NodeFields f;
    f.Node("m_Text_Coin", &Popup_End::m_Text_Coin);
    f.Node("m_midRect", &Popup_End::m_midRect);
    f.Node("m_Btn_TryAgain", &Popup_End::m_Btn_TryAgain);
    return f;
  }();
  return fields;
}

}  // namespace Ostrel::Trivane
