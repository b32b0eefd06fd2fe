// Tray row geometry, waves sliding in and out, claims of turns and the tray a hint points at.
#include "game/playfield/TrayController.h"

#include <utility>

#include "engine/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectTweens.h"
#include "engine/render/MeshRenderer.h"
#include "game/Messages.h"
#include "game/playfield/GamePlayMgr.h"
#include "game/playfield/TrayItemCheck.h"
#include "game/state/GameDataMgr.h"
#include "game/state/GameMgr.h"
#include "game/state/SoundMgr.h"

namespace Ostrel::Trivane {

using Engine::GameObject;
using Engine::ObjectRef;
using Engine::Vec3;

// Runs the row of trays one wave at a time. Func_Start stops the old wave, takes trays from a
// pool, resets them and slides them in one after another; each opens as it arrives. A tray claims
// a turn through Return_Number_Complete, which moves that turn from the play manager's list into
// the tray's record, and it reports to Func_Check_Complete_Turn once its lid has shut. When the
// wave is done the trays slide out to the left and the play manager is told. Func_Init has to run
// before Func_Start, because the slides are measured from the positions it stores.
TrayController::TrayController() { _EaseType = Engine::Ease::Linear; }

Engine::HandlerList TrayController::Message_Handlers() {
  return {On<&TrayController::Func_Check_Complete_Turn>(Msg::Func_Check_Complete_Turn)};
}

// Gives the full extent of the mesh bounds, not half of it. A missing tray or renderer gives a
// zero size, which callers use without a check of their own.
Vec3 TrayController::SizeOf(const GameObject* tray) const {
  if (!tray) return {};
  auto* r = tray->GetComponent<Engine::MeshRenderer>();
  if (!r) return {};
  Vec3 lo, hi;
  r->Bounds(lo, hi);
  return hi - lo;
}

void TrayController::Track(int32_t tweenId) { waveTweens_.push_back(tweenId); }

// The list is emptied only here, so it can also hold ids of slides from this wave that have
// already ended.
void TrayController::CancelTracked() {
  for (int32_t tweenId : waveTweens_) GetRuntime().Tweens().Cancel(tweenId);
  waveTweens_.clear();
}

void TrayController::Func_Init(Vec3 posTray, Vec3 left_pos, Vec3 right_pos) {
  // Lowers the row by half its height so that, with a mesh centred on its origin, the top ends
  // 0.01 above posTray.y. For a height of 0.4 the centre goes 0.19 below and the top lands at
  // +0.01.
  float rowHeight = SizeOf(&Owner()).y;
  Owner().SetPosition({posTray.x, posTray.y - rowHeight * 0.5f + 0.01f, posTray.z});
  Vec3 tray = SizeOf(m_Defaut_Tray_Item.Get());
  pos_Center = posTray + Vec3{0, tray.y * 0.5f, tray.z * 0.5f};
  left_Pos = left_pos;
  right_Pos = right_pos;
}

void TrayController::Func_Start(int numberTrayCreate) {
  // Slides and exits still running for the wave being replaced (a level restarted mid-wave) must not finish.
  CancelTracked();
  isWaveExit_ = false;
  // Hiding the old wave puts its trays within reach of Return_Tray_Instantiate, which takes only
  // inactive ones. The records are cleared after this because Func_Reset_Tray finds the trays
  // through them.
  Func_Reset_Tray();
  m_List_Tray_Content_Now.clear();
  std::vector<ObjectRef> trays;
  for (int i = 0; i < numberTrayCreate; ++i) {
    GameObject* tray = Return_Tray_Instantiate();
    if (!tray) break;
    tray->SetName("Tray_Item_" + std::to_string(i));
    trays.emplace_back(tray);
    // An empty kind with a count of 0 marks the tray as unclaimed, so its first item may be of any
    // kind the row still allows.
    if (auto* check = tray->GetComponent<TrayItemCheck>()) check->Func_Set_Up_Start("", 0);
    m_List_Tray_Content_Now.emplace_back("", 0, ObjectRef(tray));
  }
  std::vector<Vec3> positions = Return_Pos_Move_To(int(trays.size()));
  Move_Tray(std::move(trays), std::move(positions));
}

// Goes through the pool from the front and builds a copy only when no inactive tray is left. Both
// paths park the tray one tray width past the right edge, ready to slide in.
GameObject* TrayController::Return_Tray_Instantiate() {
  for (auto& ref : m_litTray_Instatiate) {
    GameObject* tray = ref.Get();
    if (!tray || tray->ActiveSelf()) continue;
    tray->SetPosition({right_Pos.x + SizeOf(tray).x, pos_Center.y, pos_Center.z});
    tray->SetActive(true);
    return tray;
  }
  GameObject* templ = m_Defaut_Tray_Item.Get();
  if (!templ || !m_Prefab_Tray_Item || !m_Prefab_Tray_Item->build) {
    Engine::Log::Error("TrayController has no template tray");
    return nullptr;
  }
  GameObject& tray = m_Prefab_Tray_Item->build(GetWorld(), templ->Parent());
  tray.SetActive(true);
  tray.SetPosition({right_Pos.x + SizeOf(&tray).x, pos_Center.y, pos_Center.z});
  m_litTray_Instatiate.emplace_back(&tray);
  return &tray;
}

// Lays out one to four slots evenly around pos_Center, a tray width plus _distance apart. With a
// width of 1 and the default gap s is 1.25: three trays get offsets -1.25, 0 and 1.25, four get
// -1.875, -0.625, 0.625 and 1.875.
std::vector<Vec3> TrayController::Return_Pos_Move_To(int numberCreate) const {
  const float s = SizeOf(m_Defaut_Tray_Item.Get()).x + _distance;
  const Vec3 c = pos_Center;
  auto at = [&](float dx) { return Vec3{c.x + dx, c.y, c.z}; };
  std::vector<Vec3> out;
  if (numberCreate % 2 == 1) {
    out.push_back(c);
    if (numberCreate > 1) {
      out.push_back(at(-s));
      out.push_back(at(s));
    }
  } else if (numberCreate == 2) {
    out.push_back(at(-s / 2));
    out.push_back(at(s / 2));
  } else if (numberCreate > 0) {
    out.push_back(at(-s / 2));
    out.push_back(at(s / 2));
    out.push_back(at(-1.5f * s));
    out.push_back(at(1.5f * s));
  }
  // The slots were added from the middle outwards. Sorted by x, the first tray to slide in goes
  // farthest left and the later ones stop short of it.
  for (std::size_t i = 0; i < out.size(); ++i)
    for (std::size_t j = i + 1; j < out.size(); ++j)
      if (out[i].x > out[j].x) std::swap(out[i], out[j]);
  return out;
}

// Slides only the front tray; its end callback drops that tray and calls this again with the rest,
// so three trays take 0.45 s in all. The chain ends when either list runs out or the front tray no
// longer exists.
void TrayController::Move_Tray(std::vector<ObjectRef> m_nextMove, std::vector<Vec3> posMoveTo) {
  if (m_nextMove.empty() || posMoveTo.empty()) return;
  GameObject* tray = m_nextMove.front().Get();
  if (!tray) return;
  // Copied out first because the callback below takes posMoveTo over, and the arguments of a call
  // may be evaluated in any order.
  const Vec3 target = posMoveTo.front();
  Track(Engine::ObjectTweens::Move(
      *this, *tray, target, 0.15f, _EaseType,
      [this, trays = std::move(m_nextMove), positions = std::move(posMoveTo)]() mutable {
        if (GameObject* arrived = trays.front().Get())
          if (auto* check = arrived->GetComponent<TrayItemCheck>()) check->Effect_Show();
        trays.erase(trays.begin());
        positions.erase(positions.begin());
        Move_Tray(std::move(trays), std::move(positions));
      }));
}

void TrayController::Func_Check_Complete_Turn(const ObjectRef& objTray) {
  bool anyOpen = false;
  for (std::size_t i = 0; i < m_litTray_Instatiate.size(); ++i) {
    GameObject* tray = m_litTray_Instatiate[i].Get();
    if (!tray) continue;
    // The pool index doubles as the record index: Func_Start hides the old wave and then fills the
    // new one from the front of the pool, so the two lists run in step while the pooled trays
    // exist.
    if (m_litTray_Instatiate[i] == objTray && i < m_List_Tray_Content_Now.size())
      m_List_Tray_Content_Now[i].Is_Complete = true;
    auto* check = tray->GetComponent<TrayItemCheck>();
    if (check && !check->isComplete) anyOpen = true;
  }
  if (anyOpen) return;
  // The exit waits for the last lid of the wave and runs once: trays that close in the same moment would
  // otherwise each start it, playing the win clip and reporting the wave's end to the turn flow again.
  for (const TrayContent& record : m_List_Tray_Content_Now)
    if (!record.Is_Complete) return;
  if (isWaveExit_ || m_List_Tray_Content_Now.empty()) return;
  // Stays set until the next Func_Start clears it.
  isWaveExit_ = true;

  if (GameMgr* game = GameMgr::Instance(GetWorld())) game->isCountTime = false;
  if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) sound->Play(sound->m_ClipEffect_Win);

  GameObject* first = m_List_Tray_Content_Now.front().Tray_Now.Get();
  const Vec3 exit{left_Pos.x - SizeOf(first).x, pos_Center.y, pos_Center.z};
  const std::size_t last = m_List_Tray_Content_Now.size() - 1;
  for (std::size_t k = 0; k < m_List_Tray_Content_Now.size(); ++k) {
    GameObject* tray = m_List_Tray_Content_Now[k].Tray_Now.Get();
    if (!tray) continue;
    ObjectRef ref(tray);
    // Each tray takes 0.1 s longer than the one before it, 0.05, 0.15 and 0.25 s for a wave of
    // three. The last record therefore arrives last, which is why its callback is the one that
    // reports to the play manager.
    Track(Engine::ObjectTweens::Move(*this, *tray, exit, float(k) * 0.1f + 0.05f, _EaseType,
                                     [this, ref, k, last] {
                                       if (GameObject* t = ref.Get()) t->SetActive(false);
                                       if (k == last)
                                         if (GameMgr* game = GameMgr::Instance(GetWorld()))
                                           if (GamePlayMgr* play = game->_gamePlayMgr.Get())
                                             play->Func_Check_Complete();
                                     }));
  }
}

// Marking the records complete keeps Return_Tray_Not_Complete from offering a hidden tray. The
// objects are only deactivated, which is what makes them free for reuse.
void TrayController::Func_Reset_Tray() {
  for (TrayContent& record : m_List_Tray_Content_Now) {
    record.Is_Complete = true;
    if (GameObject* tray = record.Tray_Now.Get()) tray->SetActive(false);
  }
}

// Takes the first incomplete tray in record order. One that has claimed a kind is returned as it
// stands, as is any during the tutorial; an unclaimed one is first pre-set with a turn that is
// still on the list.
TrayItemCheck* TrayController::Return_Tray_Not_Complete() {
  for (TrayContent& record : m_List_Tray_Content_Now) {
    if (record.Is_Complete) continue;
    GameObject* tray = record.Tray_Now.Get();
    if (!tray) continue;
    auto* check = tray->GetComponent<TrayItemCheck>();
    if (!check) continue;
    Engine::Log::Info(tray->Name());
    GameMgr* game = GameMgr::Instance(GetWorld());
    bool tutorial = game && game->_gameSettingMgr && game->_gameSettingMgr->_isTutorialStart;
    if (!Trim(record.Name_In_Tray_Now).empty() || tutorial) return check;
    GamePlayMgr* play = game ? game->_gamePlayMgr.Get() : nullptr;
    if (!play) continue;
    for (const TurnTray& turn : play->m_Level_List_Items) {
      if (Check_Name(turn.nameItem)) continue;
      const bool open =
          check->_StartSort;  // a tray that has opened keeps taking items, now of this kind only
      // Pre-sets the tray's own fields only. The record stays unnamed and the turn stays on the
      // list until the first item lands and Return_Number_Complete claims it.
      check->Func_Set_Up_Start(turn.nameItem, turn.numberItem);
      check->_StartSort = open;
      return check;
    }
  }
  return nullptr;
}

// Compares without trimming, which works for turn names because a claim copies the turn's name
// into the record unchanged.
bool TrayController::Check_Name(const std::string& nameCheck) const {
  for (const TrayContent& record : m_List_Tray_Content_Now)
    if (record.Name_In_Tray_Now == nameCheck && record.Is_Complete) return true;
  return false;
}

bool TrayController::Return_Can_Input(const std::string& NameCheck) const {
  return Return_Can_Input(NameCheck, nullptr);
}

// Tells whether a tray may start on this kind. A record of the current wave that already has it
// rules it out, even one that is complete.
bool TrayController::Return_Can_Input(const std::string& NameCheck, const GameObject* objAsking) const {
  const std::string want = Trim(NameCheck);
  for (const TrayContent& record : m_List_Tray_Content_Now) {
    if (Trim(record.Name_In_Tray_Now) == want) return false;
    // A kind pre-set on an unclaimed tray for a hint belongs to that tray: if another empty tray took an item
    // of it, the turn's items would end up split between two trays and neither could complete.
    if (!record.Name_In_Tray_Now.empty()) continue;
    GameObject* tray = record.Tray_Now.Get();
    if (!tray || tray == objAsking) continue;
    if (auto* check = tray->GetComponent<TrayItemCheck>())
      if (!check->isComplete && !check->Name_Object_In_Tray.empty() && check->Name_Object_In_Tray == want)
        return false;
  }
  return true;
}

// Claims the turn for the tray and returns its item count, or returns -1 and changes nothing. For
// the second and later items of a tray -1 is the normal answer: its own record holds the kind by
// then, so Return_Can_Input says no.
int TrayController::Return_Number_Complete(const std::string& nameCheck, GameObject* objTray) {
  if (!Return_Can_Input(nameCheck, objTray)) return -1;
  GameMgr* game = GameMgr::Instance(GetWorld());
  GamePlayMgr* play = game ? game->_gamePlayMgr.Get() : nullptr;
  if (!play) return -1;
  auto& turns = play->m_Level_List_Items;
  for (auto it = turns.begin(); it != turns.end(); ++it) {
    if (Trim(it->nameItem) != nameCheck) continue;
    // Looked up before anything is written, so a tray outside the wave leaves the turn on the
    // list.
    int k = Return_Number_On_Tray(objTray);
    if (k < 0) return -1;
    m_List_Tray_Content_Now[std::size_t(k)].Name_In_Tray_Now = it->nameItem;
    m_List_Tray_Content_Now[std::size_t(k)].Number_Complete_Tray = it->numberItem;
    // Read before the erase, which invalidates the iterator.
    int count = it->numberItem;
    turns.erase(it);
    return count;
  }
  return -1;
}

int TrayController::Return_Number_On_Tray(const GameObject* objCheck) const {
  // The test of objCheck matters when a record's tray is gone: its Get() gives null, and a null
  // argument would otherwise match it.
  for (std::size_t i = 0; i < m_List_Tray_Content_Now.size(); ++i)
    if (m_List_Tray_Content_Now[i].Tray_Now.Get() == objCheck && objCheck) return int(i);
  return -1;
}

}  // namespace Ostrel::Trivane
