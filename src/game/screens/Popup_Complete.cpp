// Paying out a won level, tripled after a rewarded video.
#include "game/screens/Popup_Complete.h"

#include <string>

#include "game/screens/PopupMgr.h"
#include "game/screens/ScreenClose.h"
#include "game/state/GameMgr.h"
#include "platform/AdsControl.h"

namespace Ostrel::Trivane {

void Popup_Complete::Init() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  const int earned = game ? game->m_Number_Earn_Coin : 0;
  numberReward = earned;
  paid_ = false;
  if (m_Text_Coin) m_Text_Coin->SetText("$" + std::to_string(earned));
  if (m_Text_CoinExchange)
    m_Text_CoinExchange->SetText("$" + std::to_string(ClampToInt(int64_t(earned) * 3)));
  AdsControl* ads = AdsControl::Instance(GetWorld());
  if (m_Button_Reward) m_Button_Reward->Owner().SetActive(ads && ads->Is_Reward_Ready());
  if (_rectMid) _rectMid->SetSize({_rectMid->SizeInCanvasUnits().x, 0});
}

void Popup_Complete::Awake() {
  if (m_Button_Continue) m_Button_Continue->AddListener(*this, [this] { Func_Continue(); });
  if (m_Button_Reward) m_Button_Reward->AddListener(*this, [this] { Func_Reward_X3(); });
}

void Popup_Complete::Func_Continue() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (game) game->isCountTime = true;
  if (game && game->_gameDataMgr && !paid_) {
    paid_ = true;
    Engine::KeyValueStore::Batch together(GetRuntime().store);
    GameDataMgr& data = *game->_gameDataMgr;
    data.m_Number_Coin = ClampToInt(int64_t(data.m_Number_Coin) + numberReward);
    data.Event_Coin_Change.Invoke(data.m_Number_Coin);
    data.Func_Reward_Paid();
  }
  if (PopupMgr* popups = PopupMgr::Instance(GetWorld()))
    popups->Func_Open_Popup(popups->_Hud_Play, PopupMgr::Key_Hud_PLay, nullptr);
  if (game) game->Play_Start();
  Fire_Off(Owner());
}

void Popup_Complete::Func_Reward_X3() {
  if (m_Button_Reward) m_Button_Reward->Owner().SetActive(false);
  AdsControl* ads = AdsControl::Instance(GetWorld());
  if (!ads) return;
  ads->Show_Reward(*this, [this] {
    // Continue pressed while the video played: the reward is paid and no longer owed.
    if (paid_) return;
    numberReward = ClampToInt(int64_t(numberReward) * 3);
    if (m_Text_Coin) m_Text_Coin->SetText("$" + std::to_string(numberReward));
    // A game closed on the popup from now on still pays the tripled amount.
    GameMgr* game = GameMgr::Instance(GetWorld());
    if (game && game->_gameDataMgr) game->_gameDataMgr->Func_Hold_Reward(numberReward);
  });
}

const Engine::NodeFields& Popup_Complete::Fields() {
  static const Engine::NodeFields fields = [] {
    Engine::NodeFields f;
    f.Node("m_Text_Coin", &Popup_Complete::m_Text_Coin);
    f.Node("m_Text_CoinExchange", &Popup_Complete::m_Text_CoinExchange);
    f.Node("_rectMid", &Popup_Complete::_rectMid);
    f.Node("m_Button_Continue", &Popup_Complete::m_Button_Continue);
    f.Node("m_Button_Reward", &Popup_Complete::m_Button_Reward);
    return f;
  }();
  return fields;
}

}  // namespace Ostrel::Trivane
