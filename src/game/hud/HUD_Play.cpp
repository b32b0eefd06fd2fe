// The wave clock, the play screen's buttons, the row counter, the coin balance with its flying coins, the
// coin pop and the three boosters with the tutorial hand.
#include "game/hud/HUD_Play.h"
#include "game/state/SoundMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTweens.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Animator.h"
#include "game/Messages.h"
#include "game/hud/HintButton.h"
#include "game/playfield/GamePlayMgr.h"
#include "game/playfield/SpawnTrivaneMgr.h"
#include "game/playfield/TrayController.h"
#include "game/playfield/TrayItemCheck.h"
#include "game/screens/HUD_Store.h"
#include "game/screens/PopupMgr.h"
#include "game/state/GameConfigMgr.h"
#include "game/state/GameMgr.h"
#include "platform/AdsControl.h"

namespace Ostrel::Trivane {

using Engine::GameObject;
using Engine::ObjectRef;
using Engine::Vec3;

namespace {
// Drives the play screen frame by frame: Update first catches up with a new level, the row and the
// coins, and only then, if isCountTime is set, spends the wave clock. That flag lives in GameMgr,
// so a freeze also marks its own stop in freezeHoldsClock_ and hands the clock back only while it
// still owns it. Coins pass through three figures: coinFlying_ in the air, coinAim_ counted in and
// coinShown_ on screen. Click_Start ends in Init, which resets the clock for a wave, and delayed
// calls come back through the table in Handlers.
bool Tutorial(const GameMgr* game) {
  return game && game->_gameSettingMgr && game->_gameSettingMgr->_isTutorialStart;
}

// The game manager's own tray row wins; the one in the play configuration is the fallback while
// that reference is empty. A null result means there is no row, and callers must check for it.
TrayController* Row(GameMgr* game) {
  if (!game) return nullptr;
  if (TrayController* row = game->_trayController.Get()) return row;
  if (GamePlayMgr* play = game->_gamePlayMgr.Get()) return play->_gamePlayConfig._trayController.Get();
  return nullptr;
}

// The slot is a pointer to member, so a caller can name a popup before the manager has been looked
// up. Without a manager nothing opens.
void Open(const Engine::World& world, Engine::ObjectRef PopupMgr::*slot, const char* key) {
  if (PopupMgr* popups = PopupMgr::Instance(world)) popups->Func_Open_Popup(popups->*slot, key, nullptr);
}

void SetActive(const Engine::Ref<Engine::Button>& button, bool active) {
  if (button) button->Owner().SetActive(active);
}
}  // namespace

// Extends the base class's table, built once on the first call. The last two entries are the
// delayed calls that Click_Start and Hint_Time schedule, so a new delayed call needs an entry here
// as well as its name in Msg.
const Engine::HandlerTable& HUD_Play::Handlers() const {
  static const Engine::HandlerTable table{BehaviourController::Handlers(),
                                          {
                                              On<&HUD_Play::Revive_Level>(Msg::Revive_Level),
                                              On<&HUD_Play::Show_Coin_Reward>(Msg::Show_Coin_Reward),
                                              On<&HUD_Play::Fly_Coin_Reward>(Msg::Fly_Coin_Reward),
                                              On<&HUD_Play::Hint_Hand_Tutorial>(Msg::Hint_Hand_Tutorial),
                                              On<&HUD_Play::Continue_Time>(Msg::Continue_Time),
                                          }};
  return table;
}

void HUD_Play::Awake() {
  if (m_Play) m_Play->AddListener(*this, [this] { Click_Start(); });
  if (m_Btn_Hint_Hand) m_Btn_Hint_Hand->AddListener(*this, [this] { Click_Hint_Hand(); });
  if (m_Btn_Hint_Magnet) m_Btn_Hint_Magnet->AddListener(*this, [this] { Click_Hint_Magnet(); });
  if (m_Btn_Hint_Time) m_Btn_Hint_Time->AddListener(*this, [this] { Click_Hint_Time(); });
  if (m_Btn_Pause) m_Btn_Pause->AddListener(*this, [this] { Pause_Game(); });
  if (m_Btn_Shop) m_Btn_Shop->AddListener(*this, [this] { Click_Shop(); });
  GameMgr* game = GameMgr::Instance(GetWorld());
  // Listens for the tutorial's end only when a tutorial is pending. The flag records that the
  // subscription exists, so Event_Tutorial removes just what was added here.
  if (game && game->_gameSettingMgr && game->_gameSettingMgr->_isTutorialStart) {
    game->_gameSettingMgr->Event_Tutorial_Done.Add(this, &HUD_Play::Event_Tutorial);
    tutorialSubscribed_ = true;
  }
  if (game && game->_gameDataMgr) HUD_Store::Func_Check_Background(*game->_gameDataMgr);
}

void HUD_Play::OnEnable() {
  // Kept for OnDisable, which must unsubscribe from the same manager that was subscribed to here.
  gameMgr_ = GameMgr::Instance(GetWorld());
  Event_Change_BG("");
  if (gameMgr_ && gameMgr_->_gameDataMgr) {
    gameMgr_->_gameDataMgr->Event_BG_Change.Add(this, &HUD_Play::Event_Change_BG);
    bgSubscribed_ = true;
    gameMgr_->_gameDataMgr->Event_Coin_Change.Add(this, &HUD_Play::Event_Coin);
    coinSubscribed_ = true;
  }
  // The balance shows at once, without counting up to it.
  coinFlying_ = 0;
  // Both figures start equal, so Tick_Coin_Now finds no gap and has nothing to count up.
  coinAim_ = coinShown_ = Return_Coin_Balance();
  coinResync_ = false;
  Show_Coin_Now();
  Show_Row();
}

// Undoes OnEnable. Each flag is cleared even when the manager is gone, so a later enable starts
// from a clean state, and the flights are cancelled because their landing would change coin
// figures that OnEnable sets afresh.
void HUD_Play::OnDisable() {
  // At shutdown the game manager may already be gone.
  if (bgSubscribed_ && gameMgr_ && gameMgr_->_gameDataMgr)
    gameMgr_->_gameDataMgr->Event_BG_Change.Remove(this, &HUD_Play::Event_Change_BG);
  bgSubscribed_ = false;
  if (coinSubscribed_ && gameMgr_ && gameMgr_->_gameDataMgr)
    gameMgr_->_gameDataMgr->Event_Coin_Change.Remove(this, &HUD_Play::Event_Coin);
  coinSubscribed_ = false;
  Cancel_Coin_Flights();
}

// The argument is ignored: the texture is read from the game data, which is why OnEnable can call
// this directly to show the current background.
void HUD_Play::Event_Change_BG(const std::string&) {
  GameMgr* game = gameMgr_ ? gameMgr_.Get() : GameMgr::Instance(GetWorld());
  if (m_rawImage_Bg && game && game->_gameDataMgr)
    m_rawImage_Bg->texture = game->_gameDataMgr->m_Background_Now;
}

void HUD_Play::Event_Tutorial() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  // The tutorial ends once: the play screen stops listening for it.
  if (tutorialSubscribed_ && game && game->_gameSettingMgr)
    game->_gameSettingMgr->Event_Tutorial_Done.Remove(this, &HUD_Play::Event_Tutorial);
  tutorialSubscribed_ = false;
  // Click_Start leaves the clock stopped during a tutorial, so this is where the first wave's time
  // begins to run.
  if (game) game->isCountTime = true;
  if (GameObject* hand = m_Image_HandHelp.Get()) hand->SetActive(false);
}

std::string HUD_Play::Time_Convert(float timeConvert) {
  // Rounds half up to whole seconds: 89.5 becomes 90 and prints as "01:30", while 89.4 prints as
  // "01:29". Negative times print as "00:00".
  long total = std::lround(std::floor(double(timeConvert) + 0.5));
  if (total < 0) total = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld", total / 60, total % 60);
  return text;
}

void HUD_Play::Init() {
  if (m_Image_Freeze_Time) m_Image_Freeze_Time->SetEnabled(false);
  // A new wave has its own clock: a freeze of the last one no longer decides over it.
  freezeHoldsClock_ = false;
  CancelInvoke(Msg::Continue_Time);
  // Arms the first time-out of the wave: running out once offers the time-out popup, running out
  // again opens the end popup.
  isShowTimeOut = true;
  m_Time_Turn = GameConfigMgr::_DefaultTimeOnTurn;
  GameMgr* game = GameMgr::Instance(GetWorld());
  int level = game && game->_gameDataMgr ? game->_gameDataMgr->m_Number_Level_Now : 0;
  // Levels are counted from zero, so a stored 4 shows as "Level 5". The sum is done in 64 bits so
  // that the largest int does not overflow.
  if (m_Text_Level) m_Text_Level->SetText("Level " + std::to_string(int64_t(level) + 1));
  if (m_Text_Time) m_Text_Time->SetText(Time_Convert(GameConfigMgr::_DefaultTimeOnTurn));
  if (m_Image_Time) m_Image_Time->fillAmount = 1;
  Show_Clock();
  // The first booster offer comes no sooner than ten seconds into the wave; later ones are at
  // least fifteen seconds apart.
  m_TimeNext_ShowHint = float(GetRuntime().time.time) + 10.0f;
}

void HUD_Play::Update() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (!game) return;
  // Must come before the row and coin steps: it discards the last level's flights and asks for a
  // fresh balance, which Tick_Coin_Now then reads in this same frame.
  Follow_Level_Start();
  Show_Row();
  Tick_Coin_Now(GetRuntime().time.deltaTime);
  if (freezeHoldsClock_ && game->isCountTime) {
    // Something else restarted the clock (the pause popup's play button): the freeze is over.
    freezeHoldsClock_ = false;
    CancelInvoke(Msg::Continue_Time);
    if (m_Image_Freeze_Time) m_Image_Freeze_Time->SetEnabled(false);
  }
  Show_Freeze_Ring();
  // Everything above also runs while the clock stands still, so coins keep counting and the freeze
  // ring keeps draining. Everything below is for a running clock only.
  if (!game->isCountTime) return;
  const float dt = GetRuntime().time.deltaTime;
  const float before = m_Time_Turn;
  m_Time_Turn = std::max(0.0f, m_Time_Turn - dt);
  // Adds what the clock really lost, not dt: with 0.01 s left and a frame of 0.02 s, only 0.01 is
  // counted. Pauses and freezes add nothing, because they return above.
  levelClockUsed_ += before - m_Time_Turn;
  if (m_Time_Turn <= 0) levelRanOut_ = true;
  // The last five seconds tick once each as the clock passes them.
  if (m_Time_Turn > 0 && m_Time_Turn <= 5.0f && std::ceil(m_Time_Turn) < std::ceil(before))
    if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) sound->Play(sound->m_ClipEffect_Tick);
  if (m_Text_Time) m_Text_Time->SetText(Time_Convert(m_Time_Turn));
  if (m_Image_Time) m_Image_Time->fillAmount = m_Time_Turn / GameConfigMgr::_DefaultTimeOnTurn;
  Show_Clock();
  if (m_Time_Turn <= 0) {
    // Stopping the clock here keeps the next frames from running out again and opening the popup
    // repeatedly.
    game->isCountTime = false;
    if (SoundMgr* sound = SoundMgr::Instance(GetWorld()))
      sound->Play(isShowTimeOut ? sound->m_ClipEffect_Lose : sound->m_ClipEffect_Fail);
    if (isShowTimeOut) {
      isShowTimeOut = false;
      Open(GetWorld(), &PopupMgr::_Popup_TimeOut, PopupMgr::Key_Pop_Up_TimeOut);
    } else {
      Open(GetWorld(), &PopupMgr::_Popup_End, PopupMgr::Key_Pop_Up_End);
    }
    return;
  }
  const double now = GetRuntime().time.time;
  if (now > double(m_TimeNext_ShowHint) && !Tutorial(game)) {
    // Moved on before the pick, so an attempt that offers nothing also waits the full fifteen
    // seconds.
    m_TimeNext_ShowHint = float(now) + 15.0f;
    Hint_Open_Random();
  }
}

void HUD_Play::Show_Clock() {
  // The lower limit is tested first, so a time below both limits takes the critical colour.
  if (m_Image_Time)
    m_Image_Time->color = m_Time_Turn <= Time_Critical ? m_Color_Time_Critical
                          : m_Time_Turn <= Time_Low    ? m_Color_Time_Low
                                                       : m_Color_Time;
  if (!m_Text_Time) return;
  float scale = 1.0f;
  if (m_Time_Turn > 0 && m_Time_Turn <= Time_Pulse) {
    // A beat at each whole second that fades over the next 0.4 s.
    float sinceBeat = std::ceil(m_Time_Turn) - m_Time_Turn;
    float beat = std::max(0.0f, 1.0f - sinceBeat / 0.4f);
    scale = 1.0f + 0.25f * beat * beat;
  }
  m_Text_Time->Owner().SetLocalScale({scale, scale, 1});
}

void HUD_Play::Show_Coin_Reward() {
  if (!m_Text_Gold) return;
  GameObject* gold = &m_Text_Gold->Owner();
  gold->SetLocalScale({0, 0, 0});
  GameMgr* game = GameMgr::Instance(GetWorld());
  m_Text_Gold->SetText("$" + std::to_string(game ? game->m_Number_Earn_Coin : 0));
  // Looks the text up again at each stage, because it may have been destroyed while the previous
  // stage ran.
  auto goldObject = [this] { return m_Text_Gold ? &m_Text_Gold->Owner() : nullptr; };
  // Three chained stages: 0.15 s to grow, 0.5 s at an unchanged size, which serves as a hold, and
  // 0.15 s to shrink away, 0.8 s in all.
  ScaleUpdate(gold, {1.5f, 1.5f, 1.5f}, 0.15f, [this, goldObject] {
    ScaleUpdate(goldObject(), {1.5f, 1.5f, 1.5f}, 0.5f, [this, goldObject] {
      ScaleUpdate(goldObject(), {0, 0, 0}, 0.15f, nullptr);
    });
  });
}

// --- rows, coin balance and the level's clock
// ---------------------------------------------------------------------------------

HUD_Play::Row_Count HUD_Play::Return_Row(int turnsTotal, int turnsLeftAtRowStart) {
  Row_Count row;
  const int turns = std::max(0, turnsTotal);
  // Rounds up, so a last row that is not full still counts. If a row had 3 trays, 7 turns would
  // make (7 + 2) / 3 = 3 rows. An empty level still has one row, which keeps the text and the time
  // budget meaningful.
  row.total = std::max(1, (turns + Trays_Per_Row - 1) / Trays_Per_Row);
  // Every row before the one in play had a full set of trays.
  const int played = std::clamp(turns - turnsLeftAtRowStart, 0, turns);
  // With those same 7 turns and 4 left when the row came in, 3 were played, so row 3 / 3 + 1 = 2
  // is in play. The clamp holds the number at the last row once every turn has been played.
  row.now = std::clamp(played / Trays_Per_Row + 1, 1, row.total);
  return row;
}

HUD_Play::Row_Count HUD_Play::Return_Row_Now() const {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (!game) return {};
  const SpawnTrivaneMgr* spawner = game->_spawnTrivaneMgr.Get();
  const GamePlayMgr* play = game->_gamePlayMgr.Get();
  const TrayController* row = Row(game);
  const int total = spawner ? int(spawner->m_listNameObjectCreated.size()) : 0;
  // A turn leaves the unclaimed list when a tray of the row in play claims it: counting those claims back in
  // gives the turns that were left when the row came in.
  int left = play ? int(play->m_Level_List_Items.size()) : 0;
  if (row)
    for (const TrayContent& record : row->m_List_Tray_Content_Now)
      if (!record.Name_In_Tray_Now.empty()) ++left;
  return Return_Row(total, left);
}

std::string HUD_Play::Row_Text(Row_Count row) {
  return "Row " + std::to_string(row.now) + "/" + std::to_string(row.total);
}

void HUD_Play::Show_Row() {
  const Row_Count row = Return_Row_Now();
  if (row.now == rowShown_.now && row.total == rowShown_.total) return;
  // Only a step forward within the same total counts as a next row. A new level that falls back
  // from row 3 to row 1 just changes the text, without the swell.
  const bool next = row.total == rowShown_.total && row.now > rowShown_.now;
  rowShown_ = row;
  if (!m_Text_Row) return;
  m_Text_Row->SetText(Row_Text(row));
  if (next && m_Text_Row->Owner().ActiveInHierarchy()) {
    // The next row comes in: the counter swells and settles.
    GameObject& text = m_Text_Row->Owner();
    text.SetLocalScale({1.35f, 1.35f, 1});
    Engine::ObjectTweens::Scale(*this, text, {1, 1, 1}, 0.35f, Engine::Ease::OutBack, nullptr);
  }
}

// Share of the level's whole time budget that is still unused, the budget being one full wave
// clock per row. Using half of it gives 0.5. Time added by a revive can push the use beyond the
// budget, hence the clamp at zero.
float HUD_Play::Return_Time_Left_Share() const {
  const float budget = float(Return_Row_Now().total) * GameConfigMgr::_DefaultTimeOnTurn;
  return std::clamp(1.0f - levelClockUsed_ / budget, 0.0f, 1.0f);
}

void HUD_Play::Follow_Level_Start() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  // Detects a new level by comparing the start counter with the last value seen, so replaying the
  // same level counts as a new start too.
  if (!game || game->m_Number_Level_Started == levelSeen_) return;
  levelSeen_ = game->m_Number_Level_Started;
  levelClockUsed_ = 0;
  levelRanOut_ = false;
  // Coins still flying from a level left behind are not this level's.
  Cancel_Coin_Flights();
  coinResync_ = true;
}

// Earnings of the running level count only while isPlay is set; otherwise the stored coins are the
// whole balance. The sum is made in 64 bits and clamped, so it cannot wrap.
int HUD_Play::Return_Coin_Balance() const {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (!game || !game->_gameDataMgr) return 0;
  int64_t balance = game->_gameDataMgr->m_Number_Coin;
  if (game->isPlay) balance += game->m_Number_Earn_Coin;
  return ClampToInt(balance);
}

void HUD_Play::Event_Coin(int) {
  // Read on the next frame: a payout is followed at once by the next level's start, which clears the earnings
  // that the balance now holds.
  coinResync_ = true;
}

void HUD_Play::Show_Coin_Now() {
  if (m_Text_Coin_Now) m_Text_Coin_Now->SetText("$" + std::to_string(coinShown_));
}

void HUD_Play::Tick_Coin_Now(float dt) {
  if (coinResync_) {
    coinResync_ = false;
    // Coins in the air are left out, since each adds its value to the aim when it lands. With a
    // balance of 50 and 8 flying, the aim is 42.
    coinAim_ = ClampToInt(int64_t(Return_Coin_Balance()) - coinFlying_);
  }
  if (coinShown_ == coinAim_) return;
  if (coinAim_ < coinShown_) {
    // Spending shows at once.
    coinShown_ = coinAim_;
    coinTick_ = 0;
  } else {
    // Counts up at 12 coins a second, or faster, to be there within half a second.
    const float rate = std::max(12.0f, float(int64_t(coinAim_) - coinShown_) / 0.5f);
    coinTick_ += dt * rate;
    // Only whole coins are shown and the fraction is carried over. At 12 a second and 60 frames a
    // second a frame is worth about 0.2 coins, so the number moves roughly every fifth frame;
    // dropping the fraction would freeze it.
    const int64_t step = int64_t(coinTick_);
    if (step <= 0) return;
    coinTick_ -= float(step);
    coinShown_ = int(std::min<int64_t>(coinAim_, int64_t(coinShown_) + step));
    if (coinShown_ == coinAim_) coinTick_ = 0;
  }
  Show_Coin_Now();
}

// Gives the centre of the gold button as the point where coins land. It fails when the button is
// missing or hidden, and out is then left untouched.
bool HUD_Play::Coin_Target(Engine::Vec2& out) const {
  if (!m_Btn_Gold) return false;
  const auto* rect = m_Btn_Gold->Owner().GetComponent<Engine::RectTransform>();
  if (!rect || !m_Btn_Gold->Owner().ActiveInHierarchy()) return false;
  out = rect->WorldRect().Center();
  return true;
}

// Drops the flights without counting their coins in. coinAim_ is left as it was, so the balance
// must be read again afterwards: Follow_Level_Start asks for that through coinResync_, and
// OnEnable does it after a disable.
void HUD_Play::Cancel_Coin_Flights() {
  for (int32_t id : coinTweens_) GetRuntime().tweens.Cancel(id);
  coinTweens_.clear();
  coinFlying_ = 0;
  if (GameObject* flight = m_Coin_Flight.Get())
    for (std::size_t i = 0; i < flight->ChildCount(); ++i)
      if (GameObject* coin = flight->Child(i)) coin->SetActive(false);
}

void HUD_Play::Fly_Coin_Reward(const ObjectRef& tray) {
  // The coins earned that are neither counted in nor in the air: those of the tray that just closed.
  const int owed = int(std::clamp<int64_t>(int64_t(Return_Coin_Balance()) - coinAim_ - coinFlying_, 0, 1000));
  if (owed <= 0) return;
  GameObject* flight = m_Coin_Flight.Get();
  Vec3 from3;
  Engine::Vec2 to;
  std::vector<GameObject*> free;
  if (flight && flight->ActiveInHierarchy())
    for (std::size_t i = 0; i < flight->ChildCount(); ++i)
      if (GameObject* coin = flight->Child(i); coin && !coin->ActiveSelf() && int(free.size()) < owed)
        free.push_back(coin);
  if (free.empty() || !tray || !Screen_Point_Of(*tray, from3) || !Coin_Target(to)) {
    // Nothing to fly with: the coins count in straight away.
    coinAim_ = ClampToInt(int64_t(coinAim_) + owed);
    return;
  }
  const Engine::Vec2 from{from3.x, from3.y};
  // A short arc that bows upwards and to the side away from the balance.
  const Engine::Vec2 mid{(from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f};
  const float span = std::hypot(to.x - from.x, to.y - from.y);
  const float side = from.x <= to.x ? -1.0f : 1.0f;
  // This is the control point of a quadratic curve, which passes only halfway towards it: at its
  // middle the path is off the straight line by 0.09 of the span sideways and 0.06 upwards.
  const Engine::Vec2 bend{mid.x + side * span * 0.18f, mid.y + span * 0.12f};
  // Forgets flights that have ended, so the list of ids does not grow with each tray.
  coinTweens_.erase(std::remove_if(coinTweens_.begin(), coinTweens_.end(),
                                   [this](int32_t id) { return !GetRuntime().tweens.IsRunning(id); }),
                    coinTweens_.end());
  const int pieces = int(free.size());
  for (int i = 0; i < pieces; ++i) {
    GameObject* coin = free[std::size_t(i)];
    // The last coin carries whatever the others leave.
    const int value = i + 1 < pieces ? owed / pieces : owed - (owed / pieces) * (pieces - 1);
    coinFlying_ += value;
    coin->SetActive(true);
    coin->SetLocalScale({0, 0, 1});
    auto* rect = coin->GetComponent<Engine::RectTransform>();
    if (rect) rect->SetScreenPosition(from);
    const float delay = float(i) * Coin_Flight_Gap;
    // The wait is part of the tween's own length, so cancelling one id stops a coin that has not
    // set off yet as well.
    const float length = delay + Coin_Flight_Seconds;
    ObjectRef ref(coin);
    auto apply = [ref, from, bend, to, delay, length](float t) {
      GameObject* c = ref.Get();
      if (!c) return false;
      // Turns the tween's progress into flight progress. Until the delay has passed the value is
      // clamped to 0, which keeps the coin at the tray with no size.
      const float u = std::clamp((t * length - delay) / Coin_Flight_Seconds, 0.0f, 1.0f);
      const float e = Engine::Evaluate(Engine::Ease::InOutSine, u);
      const float a = 1 - e;
      const Engine::Vec2 p{a * a * from.x + 2 * a * e * bend.x + e * e * to.x,
                           a * a * from.y + 2 * a * e * bend.y + e * e * to.y};
      if (auto* r = c->GetComponent<Engine::RectTransform>()) r->SetScreenPosition(p);
      // Pops out of the tray, then shrinks a little into the coin it lands on.
      const float grow = std::min(1.0f, u / 0.2f);
      const float s = Engine::Evaluate(Engine::Ease::OutBack, grow) * (1.0f - 0.3f * e);
      c->SetLocalScale({s, s, 1});
      return true;
    };
    auto land = [this, ref, value, first = i == 0] {
      if (GameObject* c = ref.Get()) c->SetActive(false);
      // The value moves from the air to the aim in one step, so their sum stays the same and
      // Fly_Coin_Reward never sees these coins as owed again.
      coinFlying_ = std::max(0, coinFlying_ - value);
      coinAim_ = ClampToInt(int64_t(coinAim_) + value);
      // Only the first coin plays the sound, so one tray gives one chime however many pieces fly.
      if (first)
        if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) sound->Play(sound->m_ClipEffect_Coin);
      if (m_Btn_Gold) {
        // The coin it lands on gives a little bounce.
        GameObject& gold = m_Btn_Gold->Owner();
        gold.SetLocalScale({1.25f, 1.25f, 1});
        Engine::ObjectTweens::Scale(*this, gold, {1, 1, 1}, 0.2f, Engine::Ease::OutQuad, nullptr);
      }
    };
    coinTweens_.push_back(
        GetRuntime().tweens.Start(*this, length, Engine::Ease::Linear, apply, land, coin->Handle()));
  }
}

void HUD_Play::Click_Start() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (game) game->Play_Start();
  if (GameObject* start = m_hud_Start.Get()) {
    // With an animator the start screen is left active so that its "Off" transition can be seen;
    // without one it is simply hidden.
    if (auto* animator = start->GetComponent<Engine::Animator>())
      animator->SetTrigger("Off");
    else
      start->SetActive(false);
  }
  if (GameObject* main = m_hud_Main.Get()) main->SetActive(true);
  if (Tutorial(game))
    Invoke(Msg::Hint_Hand_Tutorial, 2.0f);
  else if (game)
    game->isCountTime = true;
  // Init clears a leftover freeze mark before the next Update, which would otherwise take the
  // clock started above for a freeze ended early.
  Init();
}

// Refused during the tutorial. A freeze in progress keeps its mark and its delayed call: if it
// ends under the popup, Return_Clock_Held_Elsewhere keeps the clock stopped, and if the clock is
// restarted first, Update ends the freeze.
void HUD_Play::Pause_Game() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (Tutorial(game)) return;
  if (game) game->isCountTime = false;
  Open(GetWorld(), &PopupMgr::_Popup_Pause, PopupMgr::Key_Pop_Up_Pause);
}

void HUD_Play::Click_Shop() { Open(GetWorld(), &PopupMgr::_Hud_Store, PopupMgr::Key_Hud_Shop); }

void HUD_Play::Open_Start() {
  if (GameObject* main = m_hud_Main.Get()) main->SetActive(false);
  if (GameObject* start = m_hud_Start.Get()) start->SetActive(true);
}

// Leaves isShowTimeOut alone, so when these 30 seconds run out after a time-out popup, the end
// popup opens instead of a second offer.
void HUD_Play::Revive_Level() {
  m_Time_Turn = 30.0f;
  if (GameMgr* game = GameMgr::Instance(GetWorld())) game->isCountTime = true;
}

// --- boosters
// ------------------------------------------------------------------------------------------------

bool HUD_Play::Return_Booster_Available(const Engine::World& world, int stock) {
  if (stock > 0) return true;
  AdsControl* ads = AdsControl::Instance(world);
  return ads && ads->Is_Reward_Ready();
}

// Makes one pick and does not try another when it cannot be offered. A button that is already
// visible skips the availability check and stays shown.
void HUD_Play::Hint_Open_Random() {
  int pick = GetRuntime().random.Range(0, 3);
  const Engine::Ref<Engine::Button>* button = nullptr;
  Help_Type type = Help_Type::Magnet;
  if (pick == 0) {
    button = &m_Btn_Hint_Magnet;
    type = Help_Type::Magnet;
  } else if (pick == 1) {
    button = &m_Btn_Hint_Time;
    type = Help_Type::TimeFrezze;
  } else {
    button = &m_Btn_Hint_Hand;
    type = Help_Type::Direction;
  }
  if (!*button) return;
  // An empty booster needs a video; with none ready the button would do nothing, so it is not offered.
  if (!(*button)->Owner().ActiveSelf() &&
      !Return_Booster_Available(GetWorld(), HintButton::Return_Stock(GetWorld(), type)))
    return;
  (*button)->Owner().SetActive(true);
}

void HUD_Play::Use_Booster(Stock stock, Engine::Delegate<int>& change,
                           const Engine::Ref<Engine::Button>& button, void (HUD_Play::*effect)()) {
  if (stock <= 0) {
    AdsControl* ads = AdsControl::Instance(GetWorld());
    if (!ads || !ads->Is_Reward_Ready()) {
      // No video to pay with: the button would do nothing, so it goes away.
      SetActive(button, false);
      return;
    }
    // The effect waits for the reward callback and the stock is not touched. The button is not
    // hidden on this path, which is why the effects hide it themselves.
    ads->Show_Reward(*this, [this, effect] { (this->*effect)(); });
    return;
  }
  SetActive(button, false);
  // Passes on the new count, so a stock of 3 announces 2. Nothing is stored here; keeping the
  // count is up to the event's listeners.
  change.Invoke(stock - 1);
  (this->*effect)();
}

void HUD_Play::Click_Hint_Hand() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (!game || !game->_gameDataMgr) return;
  GameDataMgr& data = *game->_gameDataMgr;
  Use_Booster(data.m_Number_Hand_Direction, data.Event_Direction_Change, m_Btn_Hint_Hand,
              &HUD_Play::Hint_Hand);
}

void HUD_Play::Click_Hint_Magnet() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (!game || !game->_gameDataMgr) return;
  GameDataMgr& data = *game->_gameDataMgr;
  Use_Booster(data.m_Number_Magnet, data.Event_Magnet_Change, m_Btn_Hint_Magnet, &HUD_Play::Hint_Magnet);
}

void HUD_Play::Click_Hint_Time() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (!game || !game->_gameDataMgr) return;
  GameDataMgr& data = *game->_gameDataMgr;
  Use_Booster(data.m_Number_TimeFrezze, data.Event_Time_Change, m_Btn_Hint_Time, &HUD_Play::Hint_Time);
}

// The overlay is reached as the parent of the item marker, so moving that marker in the scene tree
// changes what gets shown and hidden.
GameObject* HUD_Play::Hint_Overlay() const {
  return m_Rect_Hand_Hint_Obj ? m_Rect_Hand_Hint_Obj->Owner().Parent() : nullptr;
}

// Prefers the play configuration's camera and searches the world only without one. With no camera
// at all it returns false and leaves out unset, so callers must test the result before using the
// point.
bool HUD_Play::Screen_Point_Of(const GameObject& object, Vec3& out) const {
  GameMgr* game = GameMgr::Instance(GetWorld());
  Engine::Camera* camera = nullptr;
  if (game)
    if (GamePlayMgr* play = game->_gamePlayMgr.Get()) camera = play->_gamePlayConfig._mainCamera.Get();
  if (!camera) camera = GetWorld().FindComponent<Engine::Camera>();
  if (!camera) return false;
  out = camera->WorldToScreenPoint(object.Position());
  return true;
}

void HUD_Play::Hint_Hand() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  TrayController* row = Row(game);
  TrayItemCheck* tray = row ? row->Return_Tray_Not_Complete() : nullptr;
  SpawnTrivaneMgr* spawner = game ? game->_spawnTrivaneMgr.Get() : nullptr;
  GameObject* item = tray && spawner ? spawner->Get_Object_With_Name(tray->Name_Object_In_Tray) : nullptr;
  SetActive(m_Btn_Hint_Hand, false);
  Vec3 itemPoint, trayPoint;
  // With nothing to point at, an overlay would only mislead: it is not shown.
  if (!tray || !item || !Screen_Point_Of(*item, itemPoint) || !Screen_Point_Of(tray->Owner(), trayPoint)) {
    Engine::Log::Info("Hint hand: nothing to point at");
    return;
  }
  if (GameObject* overlay = Hint_Overlay()) overlay->SetActive(true);
  if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) sound->Play(sound->m_ClipEffect_Hand);
  if (m_Rect_Hand_Hint_Obj) m_Rect_Hand_Hint_Obj->SetScreenPosition({itemPoint.x, itemPoint.y});
  if (m_Rect_Hand_Hint_Tray) m_Rect_Hand_Hint_Tray->SetScreenPosition({trayPoint.x, trayPoint.y});
  // The hint can be used again while the overlay is still up; the flag keeps the callback from
  // being added twice.
  if (game && !hintSubscribed_) {
    game->m_Action_UseHint.Add(this, &HUD_Play::CallBack_Hint_Hand);
    hintSubscribed_ = true;
  }
}

// Runs once per hint: it hides the overlay and unsubscribes itself, so the next Hint_Hand can
// subscribe again.
void HUD_Play::CallBack_Hint_Hand() {
  if (GameObject* overlay = Hint_Overlay()) overlay->SetActive(false);
  if (GameMgr* game = GameMgr::Instance(GetWorld()))
    game->m_Action_UseHint.Remove(this, &HUD_Play::CallBack_Hint_Hand);
  hintSubscribed_ = false;
}

void HUD_Play::Hint_Time() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  // A freeze needs a running clock. As the freeze stops the clock itself, this also keeps a second
  // one from starting on top of the first.
  if (!game || !game->isCountTime) return;
  if (m_Image_Freeze_Time) m_Image_Freeze_Time->SetEnabled(true);
  SetActive(m_Btn_Hint_Time, false);
  game->isCountTime = false;
  freezeHoldsClock_ = true;
  // Set before the ring is drawn, because Show_Freeze_Ring measures the elapsed share from it.
  freezeStart_ = GetRuntime().time.time;
  Show_Freeze_Ring();
  if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) sound->Play(sound->m_ClipEffect_Freeze);
  Invoke(Msg::Continue_Time, GameConfigMgr::_Timefreeze);
}

// Tells whether the clock must stay stopped for a reason other than the freeze: no level in play,
// the main screen hidden, the row of trays on its way out, or one of the listed popups open. A new
// popup that stops the clock has to be added to this list.
bool HUD_Play::Return_Clock_Held_Elsewhere() const {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (!game || !game->isPlay) return true;
  GameObject* main = m_hud_Main.Get();
  if (main && !main->ActiveInHierarchy()) return true;
  if (TrayController* row = Row(game); row && row->Return_Is_Wave_Exit()) return true;
  if (PopupMgr* popups = PopupMgr::Instance(GetWorld()))
    for (const ObjectRef* slot : {&popups->_Popup_Pause, &popups->_Popup_TimeOut, &popups->_Popup_End,
                                  &popups->_Popup_Complete, &popups->_Popup_Rate})
      if (GameObject* popup = slot->Get(); popup && popup->ActiveInHierarchy()) return true;
  return false;
}

void HUD_Play::Show_Freeze_Ring() {
  if (GameObject* badge = m_Freeze_Ring.Get(); badge && badge->ActiveSelf() != freezeHoldsClock_)
    badge->SetActive(freezeHoldsClock_);
  Engine::Image* ring = m_Image_Freeze_Ring.Get();
  if (!ring || !freezeHoldsClock_) return;
  // The ring empties with time: when a quarter of the freeze has gone it is filled to 0.75. The
  // clamp keeps it at zero if the delayed call comes a little late.
  const double gone = (GetRuntime().time.time - freezeStart_) / double(GameConfigMgr::_Timefreeze);
  ring->fillAmount = float(std::clamp(1.0 - gone, 0.0, 1.0));
}

void HUD_Play::Continue_Time() {
  if (m_Image_Freeze_Time) m_Image_Freeze_Time->SetEnabled(false);
  // The freeze's end restarts only a clock that the freeze itself stopped and nothing else holds.
  const bool resume = freezeHoldsClock_ && !Return_Clock_Held_Elsewhere();
  freezeHoldsClock_ = false;
  Show_Freeze_Ring();
  if (resume)
    if (GameMgr* game = GameMgr::Instance(GetWorld())) game->isCountTime = true;
}

void HUD_Play::Hint_Magnet() {
  // One pull at a time: the flag is held until Move_Magnet_Object finds nothing left to move.
  if (isUseMagnet) return;
  SetActive(m_Btn_Hint_Magnet, false);
  GameMgr* game = GameMgr::Instance(GetWorld());
  TrayController* row = Row(game);
  TrayItemCheck* tray = row ? row->Return_Tray_Not_Complete() : nullptr;
  if (!tray) return;
  isUseMagnet = true;
  if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) sound->Play(sound->m_ClipEffect_Magnet);
  std::vector<ObjectRef> listMove;
  // A tray was found, so the game pointer behind its row cannot be null here. Only the missing
  // items are requested: a tray that needs 3 and holds 1 asks for 2.
  if (SpawnTrivaneMgr* spawner = game->_spawnTrivaneMgr.Get())
    for (GameObject* item : spawner->Get_Array_Object_With_Name(
             tray->Name_Object_In_Tray, tray->Number_Object_To_Complete - tray->Number_Now_Object))
      listMove.emplace_back(item);
  Vec3 posMoveTo = tray->Owner().Position();
  if (auto* renderer = tray->Owner().GetComponent<Engine::MeshRenderer>()) {
    Vec3 min, max;
    renderer->Bounds(min, max);
    // Aims one full height of the tray's bounds above its position, so the items gather over it
    // rather than inside it.
    posMoveTo.y += max.y - min.y;
  }
  Move_Magnet_Object(std::move(listMove), posMoveTo, ObjectRef(&tray->Owner()));
}

// Pulls the items one after another by calling itself when each arrives, so two items take about
// half a second. Items destroyed before their turn are dropped from the front, and an empty list
// ends the chain.
void HUD_Play::Move_Magnet_Object(std::vector<ObjectRef> listMove, Vec3 posMoveTo, ObjectRef trayContent) {
  while (!listMove.empty() && !listMove.front()) listMove.erase(listMove.begin());
  GameMgr* game = GameMgr::Instance(GetWorld());
  // A level that ended meanwhile takes the rest of the pull with it.
  if (listMove.empty() || !trayContent || !game || !game->isPlay) {
    isUseMagnet = false;
    return;
  }
  GameObject* item = listMove.front().Get();
  // The tray is told of the item as its pull starts, not when it arrives.
  trayContent->SendMessage(Msg::Add_Object_To_Tray, listMove.front());
  ScaleUpdate(item, {1, 1, 1}, 0.25f, nullptr);
  MoveToPos(item, posMoveTo, 0.25f, [this, listMove, posMoveTo, trayContent]() mutable {
    // The item may have been destroyed on its way, so it is looked up again. Its entry is removed
    // in either case, otherwise the same item would be pulled twice.
    if (GameObject* arrived = listMove.front().Get())
      if (auto* body = arrived->GetComponent<Engine::Rigidbody>()) body->SetVelocity({0, 0, 0});
    listMove.erase(listMove.begin());
    Move_Magnet_Object(std::move(listMove), posMoveTo, trayContent);
  });
}

void HUD_Play::Hint_Hand_Tutorial() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  // Asked again because this runs as a delayed call, two seconds after the start, and the tutorial
  // may have ended by then.
  if (!Tutorial(game)) return;
  GameObject* hand = m_Image_HandHelp.Get();
  if (!hand) return;
  TrayController* row = Row(game);
  TrayItemCheck* tray = row ? row->Return_Tray_Not_Complete() : nullptr;
  SpawnTrivaneMgr* spawner = game->_spawnTrivaneMgr.Get();
  GameObject* item = tray && spawner ? spawner->Get_Object_With_Name(tray->Name_Object_In_Tray) : nullptr;
  Vec3 trayPoint, itemPoint;
  if (!tray || !item || !Screen_Point_Of(tray->Owner(), trayPoint) || !Screen_Point_Of(*item, itemPoint))
    return;
  // Must come before Hand_Event_Move, which returns at once for a hidden hand.
  hand->SetActive(true);
  const float z = hand->Position().z;
  GetRuntime().tweens.Cancel(handTween_);  // the earlier sweep stops
  Hand_Event_Move({trayPoint.x, trayPoint.y, z}, {itemPoint.x, itemPoint.y, z});
}

// The destination comes first and the start second; swapping them would sweep the hand from the
// tray to the item.
void HUD_Play::Hand_Event_Move(Vec3 posMoveTo, Vec3 posStart) {
  GameObject* hand = m_Image_HandHelp.Get();
  // The sweep ends with the tutorial: a hidden hand does not keep moving.
  if (!hand || !hand->ActiveInHierarchy()) return;
  hand->SetPosition(posStart);
  // One sweep after the other, from the item to its tray, until the hand is hidden.
  handTween_ = MoveToPosLoop(hand, posStart, posMoveTo, 1.5f, [this] {
    GameObject* shown = m_Image_HandHelp.Get();
    return shown && shown->ActiveInHierarchy();
  });
}

// Pairs each scene field's name with the member it fills, in a list built once on the first call.
// A renamed or added scene member needs its entry here changed too.
const Engine::NodeFields& HUD_Play::Fields() {
  static const Engine::NodeFields fields = [] {
    Engine::NodeFields f;
    f.Node("m_hud_Main", &HUD_Play::m_hud_Main);
    f.Node("m_hud_Start", &HUD_Play::m_hud_Start);
    f.Node("m_Text_Level", &HUD_Play::m_Text_Level);
    f.Node("m_Text_Time", &HUD_Play::m_Text_Time);
    f.Node("m_Text_Gold", &HUD_Play::m_Text_Gold);
    f.Node("m_Text_Coin_Now", &HUD_Play::m_Text_Coin_Now);
    f.Node("m_Text_Row", &HUD_Play::m_Text_Row);
    f.Node("m_Coin_Flight", &HUD_Play::m_Coin_Flight);
    f.Node("m_Image_Time", &HUD_Play::m_Image_Time);
    f.Node("m_Image_Freeze_Time", &HUD_Play::m_Image_Freeze_Time);
    f.Node("m_Freeze_Ring", &HUD_Play::m_Freeze_Ring);
    f.Node("m_Image_Freeze_Ring", &HUD_Play::m_Image_Freeze_Ring);
    f.Node("m_rawImage_Bg", &HUD_Play::m_rawImage_Bg);
    f.Node("m_Play", &HUD_Play::m_Play);
    f.Node("m_Btn_Hint_Hand", &HUD_Play::m_Btn_Hint_Hand);
    f.Node("m_Btn_Hint_Time", &HUD_Play::m_Btn_Hint_Time);
    f.Node("m_Btn_Hint_Magnet", &HUD_Play::m_Btn_Hint_Magnet);
    f.Node("m_Btn_Gold", &HUD_Play::m_Btn_Gold);
    f.Node("m_Btn_Pause", &HUD_Play::m_Btn_Pause);
    f.Node("m_Btn_Shop", &HUD_Play::m_Btn_Shop);
    f.Node("m_Rect_Hand_Hint_Obj", &HUD_Play::m_Rect_Hand_Hint_Obj);
    f.Node("m_Rect_Hand_Hint_Tray", &HUD_Play::m_Rect_Hand_Hint_Tray);
    f.Node("m_Image_HandHelp", &HUD_Play::m_Image_HandHelp);
    return f;
  }();
  return fields;
}

}  // namespace Ostrel::Trivane
