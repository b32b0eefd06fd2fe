// Paying out a won level, tripled after a rewarded video, with the stars its time earned.
#include "game/screens/Popup_Complete.h"

#include <algorithm>
#include <string>

#include "engine/Runtime.h"
#include "engine/core/ObjectTweens.h"
#include "game/hud/HUD_Play.h"
#include "game/screens/PopupMgr.h"
#include "game/screens/ScreenClose.h"
#include "game/state/GameMgr.h"
#include "game/state/SoundMgr.h"
#include "platform/AdsControl.h"

namespace Ostrel::Trivane {

using Engine::GameObject;

// Runs the win screen in two strands, the opening show and the payout. Init fixes the reward and
// the stars before the popup is activated, OnEnable rewinds the show, and Update plays it against
// the seconds in shown_. The show only displays numbers: coins reach the balance in Func_Continue,
// guarded by paid_, and the video merely raises numberReward before that.
int Popup_Complete::Return_Stars(float timeLeftShare, bool clockRanOut) {
  // Tested first, so a revived level that ends with 0.6 of its clock left still gets one star.
  if (clockRanOut) return 1;
  // The bounds are inclusive and tested from the top: 0.5 gives three stars, 0.49 two, 0.2 two and
  // 0.19 one.
  if (timeLeftShare >= Star_Three_Time_Left) return 3;
  if (timeLeftShare >= Star_Two_Time_Left) return 2;
  return 1;
}

// Clearing paid_ makes the new win payable, as the same popup object serves one win after another.
void Popup_Complete::Init() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  const int earned = game ? game->m_Number_Earn_Coin : 0;
  numberReward = earned;
  paid_ = false;
  if (m_Text_Coin) m_Text_Coin->Localize("coins", {{"n", std::to_string(earned)}});
  if (m_Text_CoinExchange)
    m_Text_CoinExchange->Localize("coins", {{"n", std::to_string(ClampToInt(int64_t(earned) * 3))}});
  AdsControl* ads = AdsControl::Instance(GetWorld());
  // Decided once per opening; a video that becomes ready later does not bring the button up.
  if (m_Button_Reward) m_Button_Reward->Owner().SetActive(ads && ads->Is_Reward_Ready());
  if (_rectMid) _rectMid->SetSize({_rectMid->SizeInCanvasUnits().x, 0});
  // Stands when the play screen cannot be found to ask for the time left.
  m_Number_Star = 3;
  if (GameObject* best = m_New_Best.Get())
    best->SetActive(game && game->_gameDataMgr && game->_gameDataMgr->m_Last_Stars_New_Best);
  if (PopupMgr* popups = PopupMgr::Instance(GetWorld()))
    if (GameObject* hudObject = popups->_Hud_Play.Get())
      if (auto* hud = hudObject->GetComponent<HUD_Play>())
        m_Number_Star = Return_Stars(hud->Return_Time_Left_Share(), hud->Return_Clock_Ran_Out());
}

Engine::GameObject* Popup_Complete::Star(int index) const {
  const Engine::ObjectRef* stars[] = {&m_Star_1, &m_Star_2, &m_Star_3};
  return index >= 0 && index < 3 ? stars[index]->Get() : nullptr;
}

// Remembers the value on show, so Update relabels only when the whole number changes.
void Popup_Complete::Show_Coin(int value) {
  coinShown_ = value;
  if (m_Text_Coin) m_Text_Coin->Localize("coins", {{"n", std::to_string(value)}});
}

// Replaces the full amount Init wrote with 0, from where the count begins.
void Popup_Complete::OnEnable() {
  shown_ = 0;
  starsPopped_ = 0;
  coinCount_ = 0;
  counted_ = false;
  for (int i = 0; i < 3; ++i)
    if (GameObject* star = Star(i)) star->SetLocalScale({0, 0, 1});
  Show_Coin(0);
}

void Popup_Complete::Update() {
  shown_ += GetRuntime().Clock().deltaTime;
  const int stars = std::clamp(m_Number_Star, 0, 3);
  // A loop, so one long frame can pop several stars that are due. With three stars the beats are
  // 0.3, 0.58 and 0.86 s.
  while (starsPopped_ < stars && shown_ >= Star_First_Delay + float(starsPopped_) * Star_Gap) {
    if (GameObject* star = Star(starsPopped_)) {
      // Under reduced motion each star simply appears, at its beat and with its note.
      const bool still = GetRuntime().Clock().reducedMotion;
      star->SetLocalScale(still ? Engine::Vec3{1, 1, 1} : Engine::Vec3{0, 0, 1});
      if (!still)
        Engine::ObjectTweens::Scale(*this, *star, {1, 1, 1}, Star_Pop_Seconds, Engine::Ease::OutBack,
                                    nullptr);
    }
    // Each star a note higher than the one before.
    if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) sound->Play(sound->m_ClipEffect_Star[starsPopped_]);
    // Raised last, because the star and its note are both picked by the old value, 0 to 2.
    ++starsPopped_;
  }
  if (counted_) return;
  // One gap after the last star: 1.14 s for three stars, 0.58 s for one. No stars wait as long as
  // one.
  const float countFrom = Star_First_Delay + float(std::max(stars, 1)) * Star_Gap;
  if (shown_ < countFrom) return;
  const int target = std::max(0, numberReward);
  // Even steps over the count's time, however large the reward.
  coinCount_ += GetRuntime().Clock().deltaTime * float(target) / Coin_Count_Seconds;
  // A reward of 70 counts 100 coins a second, so frames of 0.016 s add 1.6 and show 1, 3, 4. The
  // minimum stops the last frame from overshooting.
  const int value = std::min(target, int(coinCount_));
  if (value != coinShown_) Show_Coin(value);
  // A reward of 0 ends here on the first pass, without the coin sound.
  if (value >= target) {
    counted_ = true;
    Show_Coin(target);
    if (target > 0)
      if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) sound->Play(sound->m_ClipEffect_Coin);
  }
}

void Popup_Complete::Awake() {
  if (m_Button_Continue) m_Button_Continue->AddListener(this, &Popup_Complete::Func_Continue);
  if (m_Button_Reward) m_Button_Reward->AddListener(this, &Popup_Complete::Func_Reward_X3);
}

void Popup_Complete::Func_Continue() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (game) game->isCountTime = true;
  // A second press skips the payment but still goes on to the level.
  if (game && game->_gameDataMgr && !paid_) {
    paid_ = true;
    // Balance and paid mark are stored as one. Coins saved while the reward still counted as owed
    // could be paid again at the next start.
    Engine::KeyValues::Batch together(GetRuntime().Store());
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
  // Hidden at once, so the reward can be tripled only once per opening.
  if (m_Button_Reward) m_Button_Reward->Owner().SetActive(false);
  AdsControl* ads = AdsControl::Instance(GetWorld());
  if (!ads) return;
  ads->Show_Reward(*this, [this] {
    // Continue pressed while the video played: the reward is paid and no longer owed.
    if (paid_) return;
    // 50 becomes 150. Func_Continue pays this field, not the amount the level earned.
    numberReward = ClampToInt(int64_t(numberReward) * 3);
    // The tripled amount shows at once, and a count still under way ends there.
    counted_ = true;
    Show_Coin(numberReward);
    // A game closed on the popup from now on still pays the tripled amount.
    GameMgr* game = GameMgr::Instance(GetWorld());
    if (game && game->_gameDataMgr) game->_gameDataMgr->Func_Hold_Reward(numberReward);
  });
}

// Built on the first call and then shared; the strings must match the layout's node names.
const Engine::NodeFields& Popup_Complete::Fields() {
  static const Engine::NodeFields fields = [] {
    Engine::NodeFields f;
    f.Node("m_Text_Coin", &Popup_Complete::m_Text_Coin);
    f.Node("m_Text_CoinExchange", &Popup_Complete::m_Text_CoinExchange);
    f.Node("_rectMid", &Popup_Complete::_rectMid);
    f.Node("m_Button_Continue", &Popup_Complete::m_Button_Continue);
    f.Node("m_Button_Reward", &Popup_Complete::m_Button_Reward);
    f.Node("m_Star_1", &Popup_Complete::m_Star_1);
    f.Node("m_Star_2", &Popup_Complete::m_Star_2);
    f.Node("m_Star_3", &Popup_Complete::m_Star_3);
    f.Node("m_New_Best", &Popup_Complete::m_New_Best);
    return f;
  }();
  return fields;
}

}  // namespace Ostrel::Trivane
