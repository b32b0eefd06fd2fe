// The offer cycle of one booster button.
#include "game/hud/HintButton.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "game/state/GameMgr.h"

namespace Ostrel::Trivane {

// The stock lives in the shared GameDataMgr, so without a GameMgr or its data the answer is 0,
// which SetUp treats like a used-up booster. Gold falls through to the same 0.
int HintButton::Return_Stock(const Engine::World& world, Help_Type type) {
  GameMgr* game = GameMgr::Instance(world);
  if (!game || !game->_gameDataMgr) return 0;
  const GameDataMgr& data = *game->_gameDataMgr;
  switch (type) {
    case Help_Type::Direction:
      return data.m_Number_Hand_Direction;
    case Help_Type::Magnet:
      return data.m_Number_Magnet;
    case Help_Type::TimeFrezze:
      return data.m_Number_TimeFrezze;
    case Help_Type::Gold:
      break;
  }
  return 0;
}

void HintButton::OnEnable() {
  // The pop of an earlier showing, in or out, stops here.
  GetRuntime().Tweens().Cancel(popTween_);
  // closing_ and coutTime may still stand from an earlier showing. Both are cleared so that Update
  // neither drains the timer during the pop-in nor takes the offer for one already ending.
  closing_ = false;
  coutTime = false;
  if (!thisBtn) thisBtn = Owner().GetComponent<Engine::Button>();
  if (thisBtn) thisBtn->interactable = true;
  // popTween_ is overwritten when the second stage starts, so a cancel reaches whichever stage is
  // running. The timer starts only after both stages of 0.1 s.
  popTween_ = ScaleTo(&Owner(), {1.2f, 1.2f, 1.2f}, 0.1f, [this] {
    popTween_ = ScaleTo(&Owner(), {1, 1, 1}, 0.1f, [this] { coutTime = true; });
  });
  if (m_Sprite_TimeCout) m_Sprite_TimeCout->fillAmount = 1;
  nowTime = timeShow;
  SetUp();
}

void HintButton::SetUp() {
  if (_Help_Type == Help_Type::Gold) return;
  int stock = Return_Stock(GetWorld(), _Help_Type);
  if (stock < 1) {
    if (m_Text_HintNumber) m_Text_HintNumber->SetEnabled(false);
    if (m_Image_Ads) m_Image_Ads->SetEnabled(true);
  } else {
    if (m_Text_HintNumber) {
      m_Text_HintNumber->SetText(std::to_string(stock));
      m_Text_HintNumber->SetEnabled(true);
    }
    if (m_Image_Ads) m_Image_Ads->SetEnabled(false);
  }
}

void HintButton::Update() {
  // Once the offer is ending the pop-out runs once; the clock staying stopped must not restart it every
  // frame.
  if (!coutTime || closing_ || nowTime <= 0) return;
  float dt = GetRuntime().Clock().deltaTime;
  nowTime = std::clamp(nowTime - dt, 0.0f, timeShow);
  // With timeShow at 5 and 2 s left the fill is 0.4.
  if (m_Sprite_TimeCout) m_Sprite_TimeCout->fillAmount = timeShow > 0 ? nowTime / timeShow : 0;
  GameMgr* game = GameMgr::Instance(GetWorld());
  // With no GameMgr the clock counts as stopped, so the offer closes at once.
  bool counting = game && game->isCountTime;
  if (counting && nowTime > 0) return;
  closing_ = true;
  if (thisBtn) thisBtn->interactable = false;
  popTween_ = ScaleTo(&Owner(), {1.2f, 1.2f, 1.2f}, 0.1f, [this] {
    // The node is switched off only at scale zero; OnEnable grows it back on the next showing.
    popTween_ = ScaleTo(&Owner(), {0, 0, 0}, 0.1f, [this] {
      coutTime = false;
      Owner().SetActive(false);
    });
  });
}

const Engine::NodeFields& HintButton::Fields() {
  static const Engine::NodeFields fields = [] {
    Engine::NodeFields f;
    f.Node("m_Sprite_TimeCout", &HintButton::m_Sprite_TimeCout);
    f.Own("thisBtn", &HintButton::thisBtn);
    f.Node("m_Text_HintNumber", &HintButton::m_Text_HintNumber);
    f.Node("m_Image_Ads", &HintButton::m_Image_Ads);
    return f;
  }();
  return fields;
}

}  // namespace Ostrel::Trivane
