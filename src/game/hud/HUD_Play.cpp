// The play screen's buttons, panels, level text, row counter and coin pop, and the entry points that hand on
// to its wave clock, boosters and coin flights.
#include "game/hud/HUD_Play.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Runtime.h"
#include "engine/core/ObjectTweens.h"
#include "engine/render/Camera.h"
#include "engine/ui/Animator.h"
#include "game/Messages.h"
#include "game/playfield/GamePlayMgr.h"
#include "game/playfield/SpawnTrivaneMgr.h"
#include "game/playfield/TrayController.h"
#include "game/screens/HUD_Store.h"
#include "game/screens/PopupMgr.h"
#include "game/state/GameConfigMgr.h"
#include "game/state/GameMgr.h"

namespace Ostrel::Trivane {

using Engine::GameObject;
using Engine::ObjectRef;
using Engine::Vec3;

// Null-tolerant at each step: without a game or its settings manager the tutorial counts as off,
// so Click_Start starts the clock and Pause_Game opens its popup as in a normal level.
bool HUD_Play::Tutorial_On(const GameMgr* game) {
  return game && game->_gameSettingMgr && game->_gameSettingMgr->_isTutorialStart;
}

// Asks the game first and falls back to the playfield's config only when that reference is empty.
// The result is null when neither holds a row, so callers have to test it, as Return_Row_Now does.
TrayController* HUD_Play::Tray_Row(GameMgr* game) {
  if (!game) return nullptr;
  if (TrayController* row = game->_trayController.Get()) return row;
  if (GamePlayMgr* play = game->_gamePlayMgr.Get()) return play->_gamePlayConfig._trayController.Get();
  return nullptr;
}

// The slot is a pointer to a member of PopupMgr, so a caller names which popup it wants without
// holding the manager. The reference is read from the live instance at the moment of opening; with
// no manager the call does nothing.
void HUD_Play::Open_Popup(Engine::ObjectRef PopupMgr::*slot, const char* key) const {
  if (PopupMgr* popups = PopupMgr::Instance(GetWorld())) popups->Func_Open_Popup(popups->*slot, key, nullptr);
}

void HUD_Play::Show_Button(const Engine::Ref<Engine::Button>& button, bool active) {
  if (button) button->Owner().SetActive(active);
}

// Ties message names to methods. The delayed Hint_Hand_Tutorial message that Click_Start schedules
// comes back in through this table, so a message missing here would have no method to run.
Engine::HandlerList HUD_Play::Message_Handlers() {
  return {
      On<&HUD_Play::Revive_Level>(Msg::Revive_Level),
      On<&HUD_Play::Show_Coin_Reward>(Msg::Show_Coin_Reward),
      On<&HUD_Play::Fly_Coin_Reward>(Msg::Fly_Coin_Reward),
      On<&HUD_Play::Hint_Hand_Tutorial>(Msg::Hint_Hand_Tutorial),
      On<&HUD_Play::Continue_Time>(Msg::Continue_Time),
  };
}

void HUD_Play::Awake() {
  if (m_Play) m_Play->AddListener(this, &HUD_Play::Click_Start);
  if (m_Btn_Hint_Hand) m_Btn_Hint_Hand->AddListener(this, &HUD_Play::Click_Hint_Hand);
  if (m_Btn_Hint_Magnet) m_Btn_Hint_Magnet->AddListener(this, &HUD_Play::Click_Hint_Magnet);
  if (m_Btn_Hint_Time) m_Btn_Hint_Time->AddListener(this, &HUD_Play::Click_Hint_Time);
  if (m_Btn_Pause) m_Btn_Pause->AddListener(this, &HUD_Play::Pause_Game);
  if (m_Btn_Shop) m_Btn_Shop->AddListener(this, &HUD_Play::Click_Shop);
  GameMgr* game = GameMgr::Instance(GetWorld());
  // Listens only when the tutorial is on at this point. The flag records that the handler was
  // added, so Event_Tutorial removes it only if it was.
  if (game && game->_gameSettingMgr && game->_gameSettingMgr->_isTutorialStart) {
    game->_gameSettingMgr->Event_Tutorial_Done.Add(this, &HUD_Play::Event_Tutorial);
    tutorialSubscribed_ = true;
  }
  if (game && game->_gameDataMgr) HUD_Store::Func_Check_Background(*game->_gameDataMgr);
}

void HUD_Play::OnEnable() {
  // Kept in a member because OnDisable has to unsubscribe from the same manager this call
  // subscribed to. Event_Change_BG also reads it, so it is set before that call.
  gameMgr_ = GameMgr::Instance(GetWorld());
  // Called directly to show the current background at once, as the event reports only later
  // changes. The handler ignores its argument and reads the texture from the data manager.
  Event_Change_BG("");
  if (gameMgr_ && gameMgr_->_gameDataMgr) {
    gameMgr_->_gameDataMgr->Event_BG_Change.Add(this, &HUD_Play::Event_Change_BG);
    bgSubscribed_ = true;
  }
  coins_.OnEnable(gameMgr_.Get());
  Show_Row();
  Show_Start_Level();
}

void HUD_Play::OnDisable() {
  // At shutdown the game manager may already be gone.
  if (bgSubscribed_ && gameMgr_ && gameMgr_->_gameDataMgr)
    gameMgr_->_gameDataMgr->Event_BG_Change.Remove(this, &HUD_Play::Event_Change_BG);
  // Cleared even when the manager is already gone, so the flag never outlives the subscription it
  // stands for and the next OnEnable starts from a known state.
  bgSubscribed_ = false;
  coins_.OnDisable(gameMgr_.Get());
}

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
  // Click_Start leaves the clock stopped while the tutorial is on; this is where it starts to
  // count.
  if (game) game->isCountTime = true;
  if (GameObject* hand = m_Image_HandHelp.Get()) hand->SetActive(false);
  // The first item is in: now the rule, for a few seconds.
  Show_Tutorial_Caption("tutorial.kinds");
  // Scaling the caption to the scale it already has changes nothing on screen. The tween serves as
  // a timer whose end hides the caption after Tutorial_Kinds_Seconds.
  if (GameObject* caption = m_Tutorial_Caption.Get())
    ScaleTo(caption, caption->LocalScale(), Tutorial_Kinds_Seconds, [this] { Show_Tutorial_Caption(""); });
}

void HUD_Play::Show_Tutorial_Caption(const char* key) {
  GameObject* caption = m_Tutorial_Caption.Get();
  if (!caption) return;
  // A null key hides the caption just as an empty one does. The old text is then left in place,
  // since the object is switched off anyway.
  const bool on = key && *key;
  if (on && m_Text_Tutorial) m_Text_Tutorial->Localize(key);
  caption->SetActive(on);
}

std::string HUD_Play::Time_Convert(float timeConvert) {
  // Rounds to the nearest second with halves going up: 59.5 becomes 60 and shows as "01:00", 75.4
  // shows as "01:15". Negative times are held at zero, and minutes do not roll over into hours, so
  // 3600 shows as "60:00".
  long total = std::lround(std::floor(double(timeConvert) + 0.5));
  if (total < 0) total = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld", total / 60, total % 60);
  return text;
}

void HUD_Play::Init() {
  clock_.Init();
  GameMgr* game = GameMgr::Instance(GetWorld());
  int level = game && game->_gameDataMgr ? game->_gameDataMgr->m_Number_Level_Now : 0;
  // Levels are stored counting from 0 and shown counting from 1. The sum is done in 64 bits so the
  // largest int cannot overflow.
  if (m_Text_Level) m_Text_Level->Localize("hud.level", {{"n", std::to_string(int64_t(level) + 1)}});
}

void HUD_Play::Update() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (!game) return;
  // Must come before the coin tick and the clock update. On a new level it cancels old coin
  // flights and asks for a fresh balance, which Tick_Coin_Now then reads in this same frame
  // instead of counting on from the previous level.
  Follow_Level_Start();
  Show_Row();
  coins_.Tick_Coin_Now(GetRuntime().Clock().deltaTime);
  clock_.Update(*game);
  boosters_.Follow_Screen();
}

// Pops the earned coins up from nothing in 0.15 s, holds them for 0.5 s and shrinks them away in
// 0.15 s. The middle step scales to the size already reached, so it acts purely as the hold.
void HUD_Play::Show_Coin_Reward() {
  if (!m_Text_Gold) return;
  GameObject* gold = &m_Text_Gold->Owner();
  gold->SetLocalScale({0, 0, 0});
  GameMgr* game = GameMgr::Instance(GetWorld());
  m_Text_Gold->Localize("coins", {{"n", std::to_string(game ? game->m_Number_Earn_Coin : 0)}});
  // Looked up again at each step, because the text object may be gone by the time an earlier step
  // ends.
  auto goldObject = [this] { return m_Text_Gold ? &m_Text_Gold->Owner() : nullptr; };
  ScaleUpdate(gold, {1.5f, 1.5f, 1.5f}, 0.15f, [this, goldObject] {
    ScaleUpdate(goldObject(), {1.5f, 1.5f, 1.5f}, 0.5f, [this, goldObject] {
      ScaleUpdate(goldObject(), {0, 0, 0}, 0.15f, nullptr);
    });
  });
}

void HUD_Play::Show_Combo(int trays) {
  // A single tray is no combo, so counts below 2 show nothing and leave a word already on screen
  // alone.
  if (!m_Text_Combo || trays < 2) return;
  GameObject* word = &m_Text_Combo->Owner();
  m_Text_Combo->Localize(trays >= 4 ? "combo.amazing" : trays == 3 ? "combo.great" : "combo.nice");
  // The callbacks hold this reference and test it before use, as the word may be destroyed while
  // its tween is running.
  Engine::Ref<Engine::Text> ref = m_Text_Combo;
  if (GetRuntime().Clock().reducedMotion) {
    // Under reduced motion the word fades in, stays and fades out where it stands, over the same time.
    static constexpr float In = 0.15f, Out = 0.2f, Shown = 0.95f;
    if (comboFade_) GetRuntime().Tweens().Cancel(comboFade_);  // a new word takes over from the last
    word->SetLocalScale({1, 1, 1});
    // The value runs linearly from 0 to 0.95 over 0.95 s, so inside the callback t is simply the
    // seconds elapsed.
    comboFade_ = Engine::ObjectTweens::Value(
        *this, *word, 0.0f, Shown, Shown, Engine::Ease::Linear,
        [ref](float t) {
          // The smaller of the two ramps wins: at 0.075 s the fade-in gives 0.5, at 0.5 s both
          // exceed 1 and are clamped to full, at 0.85 s the fade-out gives 0.5.
          if (ref) ref->color.a = std::clamp(std::min(t / In, (Shown - t) / Out), 0.0f, 1.0f);
        },
        [this, ref] {
          // Forgets the finished tween so the next word does not cancel a stale id. Alpha goes
          // back to 1 because the scaling path below never sets it, and the zero scale is what
          // hides the word between combos.
          comboFade_ = 0;
          if (!ref) return;
          ref->color.a = 1;
          ref->Owner().SetLocalScale({0, 0, 0});
        });
    return;
  }
  word->SetLocalScale({0, 0, 0});
  // Grows past full size in 0.15 s, settles over 0.6 s and vanishes in 0.2 s, 0.95 s in all. Each
  // step starts from the end of the one before.
  ScaleTo(word, {1.2f, 1.2f, 1}, 0.15f, [this, ref] {
    if (ref)
      ScaleTo(&ref->Owner(), {1, 1, 1}, 0.6f, [this, ref] {
        if (ref) ScaleTo(&ref->Owner(), {0, 0, 0}, 0.2f, nullptr);
      });
  });
}

// --- rows, coin balance and the level's clock
// ---------------------------------------------------------------------------------

HUD_Play::Row_Count HUD_Play::Return_Row(int turnsTotal, int turnsLeftAtRowStart) {
  Row_Count row;
  const int turns = std::max(0, turnsTotal);
  // Rounds up, so a part-filled last row counts: 10 turns at 4 to a row give (10 + 3) / 4 = 3
  // rows. A level without turns still reports one row.
  row.total = std::max(1, (turns + Trays_Per_Row - 1) / Trays_Per_Row);
  // Every row before the one in play had a full set of trays.
  const int played = std::clamp(turns - turnsLeftAtRowStart, 0, turns);
  // With 10 turns and 6 left at the row's start, 4 were played, giving 4 / 4 + 1 = row 2. The
  // upper clamp matters once everything is played: 8 turns with none left would give row 3 of 2.
  row.now = std::clamp(played / Trays_Per_Row + 1, 1, row.total);
  return row;
}

HUD_Play::Row_Count HUD_Play::Return_Row_Now() const {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (!game) return {};
  const SpawnTrivaneMgr* spawner = game->_spawnTrivaneMgr.Get();
  const GamePlayMgr* play = game->_gamePlayMgr.Get();
  const TrayController* row = Tray_Row(game);
  const int total = spawner ? int(spawner->m_listNameObjectCreated.size()) : 0;
  // A turn leaves the unclaimed list when a tray of the row in play claims it: counting those claims back in
  // gives the turns that were left when the row came in.
  int left = play ? int(play->m_Level_List_Items.size()) : 0;
  // For example, a second row that came in with 6 turns left and has had 2 claimed finds 4 in the
  // list, and the 2 named records bring it back to 6. Without this the row number could move on
  // while its trays are still being filled.
  if (row)
    for (const TrayContent& record : row->m_List_Tray_Content_Now)
      if (!record.Name_In_Tray_Now.empty()) ++left;
  return Return_Row(total, left);
}

Engine::TextArgs HUD_Play::Row_Args(Row_Count row) {
  return {{"now", std::to_string(row.now)}, {"total", std::to_string(row.total)}};
}

void HUD_Play::Show_Row() {
  const Row_Count row = Return_Row_Now();
  // Runs each frame from Update, so the text is rebuilt only when a number changes. rowShown_
  // starts at 0/0, which no real count equals, so the first look always writes the text.
  if (row.now == rowShown_.now && row.total == rowShown_.total) return;
  // Only a step forward within the same total counts as the next row. The first look and a new
  // level that drops back to row 1 change the text without the swell.
  const bool next = row.total == rowShown_.total && row.now > rowShown_.now;
  rowShown_ = row;
  if (!m_Text_Row) return;
  m_Text_Row->Localize("hud.row", Row_Args(row));
  if (next && m_Text_Row->Owner().ActiveInHierarchy() && !GetRuntime().Clock().reducedMotion) {
    // The next row comes in: the counter swells and settles.
    GameObject& text = m_Text_Row->Owner();
    text.SetLocalScale({1.35f, 1.35f, 1});
    Engine::ObjectTweens::Scale(*this, text, {1, 1, 1}, 0.35f, Engine::Ease::OutBack, nullptr);
  }
}

float HUD_Play::Return_Time_Left_Share() const { return clock_.Return_Time_Left_Share(); }

void HUD_Play::Follow_Level_Start() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  // Compares for difference, not order, so any change in the count is a new start. The initial -1
  // makes the first look at a count of 0 or more reset the clock account and coins too.
  if (!game || game->m_Number_Level_Started == levelSeen_) return;
  levelSeen_ = game->m_Number_Level_Started;
  clock_.Start_Level();
  coins_.Start_Level();
}

int HUD_Play::Return_Coin_Balance() const { return coins_.Return_Coin_Balance(); }

void HUD_Play::Fly_Coin_Reward(const ObjectRef& tray) { coins_.Fly_Coin_Reward(tray); }

void HUD_Play::Click_Start() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (game) game->Play_Start();
  // A start panel with an animator is left to its "Off" trigger; one without is switched off
  // directly.
  if (GameObject* start = m_hud_Start.Get()) {
    if (auto* animator = start->GetComponent<Engine::Animator>())
      animator->SetTrigger("Off");
    else
      start->SetActive(false);
  }
  if (GameObject* main = m_hud_Main.Get()) main->SetActive(true);
  // In the tutorial the clock stays stopped and the hand appears after two seconds; Event_Tutorial
  // starts the clock later. Otherwise counting begins at once.
  if (Tutorial_On(game))
    Invoke(Msg::Hint_Hand_Tutorial, 2.0f);
  else if (game)
    game->isCountTime = true;
  Init();
}

void HUD_Play::Pause_Game() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  // Pausing is refused during the tutorial, before the clock flag is touched.
  if (Tutorial_On(game)) return;
  if (game) game->isCountTime = false;
  Open_Popup(&PopupMgr::_Popup_Pause, PopupMgr::Key_Pop_Up_Pause);
}

void HUD_Play::Click_Shop() { Open_Popup(&PopupMgr::_Hud_Store, PopupMgr::Key_Hud_Shop); }

void HUD_Play::Open_Start() {
  if (GameObject* main = m_hud_Main.Get()) main->SetActive(false);
  if (GameObject* start = m_hud_Start.Get()) start->SetActive(true);
  Show_Start_Level();
}

void HUD_Play::Show_Start_Level() {
  // The label is found by name beneath the play button. If the button, the label or the data
  // manager is absent, the text stays as it was.
  GameObject* label = m_Play ? m_Play->Owner().Find("Text") : nullptr;
  auto* text = label ? label->GetComponent<Engine::Text>() : nullptr;
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (!text || !game || !game->_gameDataMgr) return;
  text->Localize("start.playLevel",
                 {{"n", std::to_string(int64_t(game->_gameDataMgr->m_Number_Level_Now) + 1)}});
}

void HUD_Play::Revive_Level() { clock_.Revive_Level(); }

// --- the boosters and the freeze, handed on to their parts
// ----------------------------------------------------------------------

void HUD_Play::Hint_Open_Random() { boosters_.Hint_Open_Random(); }
void HUD_Play::Click_Hint_Hand() { boosters_.Click_Hint_Hand(); }
void HUD_Play::Click_Hint_Magnet() { boosters_.Click_Hint_Magnet(); }
void HUD_Play::Click_Hint_Time() { boosters_.Click_Hint_Time(); }
void HUD_Play::Hint_Hand() { boosters_.Hint_Hand(); }
void HUD_Play::CallBack_Hint_Hand() { boosters_.CallBack_Hint_Hand(); }
void HUD_Play::Hint_Time() { clock_.Hint_Time(); }
void HUD_Play::Continue_Time() { clock_.Continue_Time(); }
void HUD_Play::Hint_Magnet() { boosters_.Hint_Magnet(); }
void HUD_Play::Hint_Hand_Tutorial() { boosters_.Hint_Hand_Tutorial(); }

// Prefers the playfield's configured camera and otherwise takes one found in the world. On false,
// out is left untouched and must not be used; Fly_Coin_Reward then counts the coins in without a
// flight.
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

const Engine::NodeFields& HUD_Play::Fields() {
  // Built once, on the first call, and shared by every instance: the entries hold member pointers,
  // not objects. Each string has to match its node's name in the layout, so renaming a field means
  // changing both.
  static const Engine::NodeFields fields = [] {
    Engine::NodeFields f;
    f.Node("m_hud_Main", &HUD_Play::m_hud_Main);
    f.Node("m_hud_Start", &HUD_Play::m_hud_Start);
    f.Node("m_Text_Level", &HUD_Play::m_Text_Level);
    f.Node("m_Text_Time", &HUD_Play::m_Text_Time);
    f.Node("m_Text_Gold", &HUD_Play::m_Text_Gold);
    f.Node("m_Text_Combo", &HUD_Play::m_Text_Combo);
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
    f.Node("m_Tutorial_Caption", &HUD_Play::m_Tutorial_Caption);
    f.Node("m_Text_Tutorial", &HUD_Play::m_Text_Tutorial);
    return f;
  }();
  return fields;
}

}  // namespace Ostrel::Trivane
