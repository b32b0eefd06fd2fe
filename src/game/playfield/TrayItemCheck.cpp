// Tray lid, acceptance rules, claiming a turn, and completion with its coins.
#include "game/playfield/TrayItemCheck.h"

#include "game/hud/HUD_Play.h"
#include "game/screens/PopupMgr.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/Messages.h"
#include "game/playfield/GamePlayMgr.h"
#include "game/playfield/ItemMatch.h"
#include "game/playfield/SpawnTrivaneMgr.h"
#include "game/playfield/TrayController.h"
#include "game/screens/PopupMgr.h"
#include "game/state/EffectControl.h"
#include "game/state/GameDataMgr.h"
#include "game/state/GameMgr.h"
#include "game/state/SoundMgr.h"

namespace Ostrel::Trivane {

using Engine::GameObject;
using Engine::ObjectRef;
using Engine::Vec3;

namespace {
// Runs one tray from opening to payout. Func_Set_Up_Start clears it, Effect_Show opens the lid,
// and from then on falling items are judged in OnTriggerEnter. An accepted item goes to
// Action_With_Object, where the first one claims a turn from the row and the one that fills the
// count starts Complete_Box; pooling the items, paying the coins and reporting to the row wait
// until the lid has shut. Update runs beside this and shows in advance, by the same rule, how the
// tray would answer the item the player holds.
SpawnTrivaneMgr* Spawner(const Engine::World& world) {
  GameMgr* game = GameMgr::Instance(world);
  return game ? game->_spawnTrivaneMgr.Get() : nullptr;
}
// Called every frame through Show_Answer, so it touches the object only when its state has to
// change.
void Show_Badge(const Engine::ObjectRef& badge, bool on) {
  if (Engine::GameObject* o = badge.Get(); o && o->ActiveSelf() != on) o->SetActive(on);
}
}  // namespace

TrayItemCheck::TrayItemCheck() { _EaseType = Engine::Ease::Linear; }

Engine::HandlerList TrayItemCheck::Message_Handlers() {
  return {On<&TrayItemCheck::Add_Object_To_Tray>(Msg::Add_Object_To_Tray)};
}

// Label and lid are found by child order, so the tray's first two children have to stay in these
// places.
GameObject* TrayItemCheck::Label() const { return Owner().Child(0); }
GameObject* TrayItemCheck::Lid() const { return Owner().Child(1); }

// Looks up the parents for the nearest row, unless one was already assigned.
void TrayItemCheck::Awake() {
  _trans = ObjectRef(&Owner());
  if (!m_TrayController)
    for (GameObject* p = Owner().Parent(); p; p = p->Parent())
      if (auto* row = p->GetComponent<TrayController>()) {
        m_TrayController = row;
        break;
      }
}

void TrayItemCheck::SetCounterText() {
  if (Engine::WorldLabel* text = m_Number_Text.Get())
    text->text = std::to_string(Number_Now_Object) + "/" + std::to_string(Number_Object_To_Complete);
}

void TrayItemCheck::Func_Set_Up_Start(const std::string& itemMatchName, int numberComplete) {
  if (!_trans) _trans = ObjectRef(&Owner());
  // A lid still closing from the tray's last use stops, so its end does not pay that turn out into this one.
  GetRuntime().Tweens().Cancel(lidClosing_);
  // 0 stands for no close in progress.
  lidClosing_ = 0;
  isComplete = false;
  _StartSort = false;
  if (GameObject* label = Label()) label->SetLocalScale({0, 0, 0});
  m_Object_OnTray.clear();
  Number_Now_Object = 0;
  // Trimmed here because Func_Can_Input_To_Tray trims only the item's name before comparing the
  // two.
  Name_Object_In_Tray = Trim(itemMatchName);
  Number_Object_To_Complete = numberComplete;
  SetCounterText();
}

// Called when the tray reaches its slot, because the lid's positions are worked out from where the
// tray stands now. Setting _StartSort is what lets Return_Would_Accept say yes; until then items
// are refused.
void TrayItemCheck::Effect_Show() {
  _StartSort = true;
  // Switched off while the tray is open; Complete_Box switches it on again.
  if (Engine::Collider* solid = _meshCollider.Get()) solid->SetEnabled(false);
  const Vec3 pos = Owner().Position();
  if (GameObject* lid = Lid()) {
    // The lid starts from its closed place each time, wherever the tray's last use left it.
    lid->SetPosition(pos + m_DefaultPos);
    if (GameObject* label = Label()) label->SetLocalScale({0, 0, 0});
    ScaleTo(lid, {0, 0, 0}, 0.5f, nullptr);
    MoveToPos(lid, pos + m_OpenPos, 0.5f, nullptr);
  } else if (GameObject* label = Label()) {
    label->SetLocalScale({0, 0, 0});
  }
}

bool TrayItemCheck::Func_Can_Input_To_Tray(const std::string& objName) const {
  // An empty name means no kind has been set yet, so the kind alone rules nothing out.
  if (Name_Object_In_Tray.empty()) return true;
  return Name_Object_In_Tray == Trim(objName);
}

// The kind and isOnTray are checked first, then the room. With a count of 3, a tray holding 2
// takes another and one holding 3 does not. An unclaimed tray stands at 0 of 0, which fails the
// room test, so the row decides whether the kind is still free.
bool TrayItemCheck::Check_InputTray(GameObject& other) const {
  const std::string& name = other.Name();
  auto* item = other.GetComponent<ItemMatch>();
  if (!Func_Can_Input_To_Tray(name) || (item && item->isOnTray)) return false;
  if (Number_Now_Object < Number_Object_To_Complete) return true;
  TrayController* row = m_TrayController.Get();
  if (Number_Object_To_Complete <= 0 && row && row->Return_Can_Input(name)) return true;
  return false;
}

void TrayItemCheck::OnTriggerEnter(GameObject& other) {
  if (!other.CompareTag("3D")) return;
  auto* body = other.GetComponent<Engine::Rigidbody>();
  if (!body || body->IsKinematic()) return;
  if (Return_Would_Accept(other)) {
    Action_With_Object(other);
    return;
  }
  // An item that already rests in a tray is not knocked back, so nothing shows a refusal of it either.
  auto* item = other.GetComponent<ItemMatch>();
  if (!item || !item->isOnTray) {
    if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) sound->Play(sound->m_ClipEffect_Refuse);
    GameSettingMgr::Vibrate(GetWorld(), GameSettingMgr::Vibrate_Refuse);
    Func_Shake_Refuse();
  }
  // The flag is true for a refusal; Action_With_Object sends the same message with false for an
  // accepted item.
  other.SendMessage(Msg::Func_Tray_Action, true, ObjectRef(&Owner()));
}

// Height is ignored and the edges count as inside. The bounds come from the tray's own renderer,
// which does not move when m_Body shakes.
bool TrayItemCheck::Is_Over(Vec3 p) const {
  if (!Owner().ActiveInHierarchy()) return false;
  auto* renderer = Owner().GetComponent<Engine::MeshRenderer>();
  if (!renderer) return false;
  Vec3 lo, hi;
  renderer->Bounds(lo, hi);
  return p.x >= lo.x && p.x <= hi.x && p.z >= lo.z && p.z <= hi.z;
}

Tray_Answer TrayItemCheck::Return_Answer(GameObject* held) const {
  // Let go here, the item falls straight into the tray: over its opening is where the tray answers.
  if (!held || !Is_Over(held->Position())) return Tray_Answer::None;
  return Return_Would_Accept(*held) ? Tray_Answer::Accept : Tray_Answer::Refuse;
}

// A second refusal during a shake starts the full time again rather than adding to it.
void TrayItemCheck::Func_Shake_Refuse() { shakeLeft_ = Shake_Seconds; }

// Tried again on each Update until the play manager exists, then subscribes once. Reading
// Return_Held at that moment covers an item picked up before the tray was listening.
void TrayItemCheck::Follow_Held() {
  if (heldSubscribed_) return;
  GameMgr* game = GameMgr::Instance(GetWorld());
  GamePlayMgr* play = game ? game->_gamePlayMgr.Get() : nullptr;
  if (!play) return;
  play->Event_Held_Change.Add(this, &TrayItemCheck::Event_Held_Change);
  heldSubscribed_ = true;
  held_ = ObjectRef(play->Return_Held());
}

void TrayItemCheck::Event_Held_Change(GameObject* held) { held_ = ObjectRef(held); }

void TrayItemCheck::Update() {
  Follow_Held();
  m_Hover_Answer = Return_Answer(held_.Get());
  // Held at 0 so that the fade factor in Show_Answer never turns negative.
  shakeLeft_ = std::max(0.0f, shakeLeft_ - GetRuntime().Clock().deltaTime);
  Show_Answer();
}

void TrayItemCheck::Show_Answer() {
  // Lit colours past 1 read as glowing under the scene's light; the glow round the frame is see-through.
  static constexpr Engine::Color Accept{0.12f, 0.95f, 0.3f, 1}, Refuse{1.3f, 0.22f, 0.2f, 1};
  static constexpr Engine::Color Flush{1.0f, 0.55f, 0.55f, 1}, White{1, 1, 1, 1};
  static constexpr float Glow_Alpha = 0.4f;
  const float k = shakeLeft_ / Shake_Seconds;  // 1 as a refusal starts, 0 once it is over
  if (Engine::MeshRenderer* body = m_Body.Get()) {
    // With 0.3 s of the 0.4 left, k is 0.75 and the phase is 1.5 pi, so the sine is -1 and the
    // tray stands 0.0525 to the negative side. At k = 0 the offset is 0, which brings the body
    // back to rest.
    const float phase = (1.0f - k) * 3.0f * 2.0f * Engine::Pi;  // three swings, dying away
    // Under reduced motion the tray stays put and only its red flush shows the refusal.
    const float swing = GetRuntime().Clock().reducedMotion ? 0.0f : Shake_Distance * k * std::sin(phase);
    const Vec3 offset{swing, 0, 0};
    if (!(body->Owner().LocalPosition() == offset)) body->Owner().SetLocalPosition(offset);
    body->tint = {White.r + (Flush.r - White.r) * k, White.g + (Flush.g - White.g) * k,
                  White.b + (Flush.b - White.b) * k, 1};
  }
  // Starts fully transparent, so the frame vanishes when nothing applies. The answer for a held
  // item wins over the fading red of an earlier refusal.
  Engine::Color frame{0, 0, 0, 0};
  if (m_Hover_Answer == Tray_Answer::Accept)
    frame = Accept;
  else if (m_Hover_Answer == Tray_Answer::Refuse)
    frame = Refuse;
  else if (k > 0)
    frame = {Refuse.r, Refuse.g, Refuse.b, k};
  if (Engine::MeshRenderer* outline = m_Outline.Get()) outline->tint = frame;
  // The cross also stays up for the rest of a shake after the item has gone, unless the tray now
  // shows that it would accept another.
  const bool refused =
      m_Hover_Answer == Tray_Answer::Refuse || (m_Hover_Answer == Tray_Answer::None && k > 0);
  Show_Badge(m_Badge_Accept, m_Hover_Answer == Tray_Answer::Accept);
  Show_Badge(m_Badge_Refuse, refused);
  if (Engine::MeshRenderer* glow = m_Outline_Glow.Get())
    glow->tint = {frame.r, frame.g, frame.b, frame.a * Glow_Alpha};
}

// The claim comes before the counting: for a first item it supplies the number that the full check
// further down compares with. A result of -1 leaves the kind, the count and the icon as they are.
void TrayItemCheck::Action_With_Object(GameObject& objCheck) {
  TrayController* row = m_TrayController.Get();
  int count = row ? row->Return_Number_Complete(objCheck.Name(), &Owner()) : -1;
  if (count != -1) {
    Name_Object_In_Tray = Trim(objCheck.Name());
    Number_Object_To_Complete = count;
    if (auto* item = objCheck.GetComponent<ItemMatch>())
      if (Engine::WorldLabel* icon = m_Icon_Image.Get()) icon->icon = item->m_SpriteOffItem.name;
    const float s = Label_Scale;
    ScaleTo(Label(), {s, s, s}, 0.25f, nullptr);
  }
  objCheck.SendMessage(Msg::Func_Tray_Action, false, ObjectRef(&Owner()));
  if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) sound->Play(sound->m_ClipEffect_Accept);
  GameSettingMgr::Vibrate(GetWorld(), GameSettingMgr::Vibrate_Accept);
  ScaleUpdate(&objCheck, {1, 1, 1}, 0.25f, nullptr);
  Number_Now_Object += 1;
  SetCounterText();
  m_Object_OnTray.emplace_back(&objCheck);
  if (SpawnTrivaneMgr* spawner = Spawner(GetWorld())) spawner->Remove_Match_Object(&objCheck);
  // Complete_Box sets isComplete at once, so the tutorial and hint handlers below already see a
  // full tray as complete.
  if (Number_Now_Object == Number_Object_To_Complete) Complete_Box();
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (game && game->_gameSettingMgr && game->_gameSettingMgr->_isTutorialStart)
    game->_gameSettingMgr->Event_Tutorial_Done.Invoke();
  if (game && !game->m_Action_UseHint.Empty()) game->m_Action_UseHint.Invoke();
}

// Marks the tray complete at once but pays out only when the lid has shut, so the row's record
// turns complete about half a second after isComplete does.
void TrayItemCheck::Complete_Box() {
  isComplete = true;
  if (Engine::Collider* solid = _meshCollider.Get()) solid->SetEnabled(true);
  GameMgr* game = GameMgr::Instance(GetWorld());
  GamePlayMgr* play = game ? game->_gamePlayMgr.Get() : nullptr;
  if (EffectControl* effect = play ? play->_gamePlayConfig._effectControl.Get() : nullptr) {
    effect->Owner().SetPosition(Owner().Position());  // the burst rises from the tray that completed
    effect->Play_Effect();
  }
  if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) {
    sound->Play_Chime(GetRuntime().Clock().time);
    // The first chime of a run is step 0 and shows no combo; step 1 shows a combo of 2. The step
    // is read after Play_Chime.
    if (sound->Return_Chime_Step() > 0)
      if (auto* popups = GetWorld().FindComponent<PopupMgr>(true))
        if (GameObject* hud = popups->_Hud_Play.Get())
          if (auto* play = hud->GetComponent<HUD_Play>()) play->Show_Combo(sound->Return_Chime_Step() + 1);
  }
  GameSettingMgr::Vibrate(GetWorld(), GameSettingMgr::Vibrate_Tray_Closed);

  GameObject* lid = Lid();
  const Vec3 closed = Owner().Position() + m_DefaultPos;
  auto closedDone = [this] {
    lidClosing_ = 0;
    SpawnTrivaneMgr* spawner = Spawner(GetWorld());
    for (auto& ref : m_Object_OnTray)
      if (GameObject* item = ref.Get()) {
        item->SetActive(false);
        if (spawner) spawner->Add_Pool_Object(item);
      }
    // Emptied so that a later Remove_Object_On_Tray does not hand the same items to the pool
    // again.
    m_Object_OnTray.clear();
    if (GameObject* parent = Owner().Parent())
      parent->SendMessage(Msg::Func_Check_Complete_Turn, ObjectRef(&Owner()));
    // Each tray pays 2 coins, so a wave of three brings 6. The total is raised before the HUD is
    // told to show the reward.
    if (GameMgr* g = GameMgr::Instance(GetWorld())) g->m_Number_Earn_Coin += 2;
    if (PopupMgr* popups = PopupMgr::Instance(GetWorld()))
      if (GameObject* hud = popups->_Hud_Play.Get()) {
        hud->SendMessage(Msg::Show_Coin_Reward);
        hud->SendMessage(Msg::Fly_Coin_Reward, ObjectRef(&Owner()));
      }
  };
  if (lid) {
    ScaleTo(lid, {1, 1, 1}, 0.5f, nullptr);
    // The id is kept so that Func_Set_Up_Start can cancel the close, and the payout with it, when
    // the tray is reused early.
    lidClosing_ = MoveToPos(lid, closed, 0.5f, closedDone);
  } else {
    // Without a lid there is nothing to wait for, so the payout runs inside this call.
    closedDone();
  }
}

// Only lists the item, so that it is hidden and pooled with the others. The counter, the claim and
// the full check belong to Action_With_Object and are not touched here.
void TrayItemCheck::Add_Object_To_Tray(const ObjectRef& objAdd) {
  GameObject* item = objAdd.Get();
  if (!item) return;
  m_Object_OnTray.push_back(objAdd);
  if (SpawnTrivaneMgr* spawner = Spawner(GetWorld())) spawner->Remove_Match_Object(item);
}

// Clears the items away without paying: no coins and no report to the row. Each one is hidden
// before it goes to the pool.
void TrayItemCheck::Remove_Object_On_Tray() {
  SpawnTrivaneMgr* spawner = Spawner(GetWorld());
  for (auto& ref : m_Object_OnTray)
    if (GameObject* item = ref.Get()) {
      item->SetActive(false);
      if (spawner) spawner->Add_Pool_Object(item);
    }
}

}  // namespace Ostrel::Trivane
