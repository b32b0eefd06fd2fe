/*
 * Offers, pays for and carries out the play screen's boosters. A click goes through Use_Booster,
 * which takes one from the stock or shows a reward video, then calls the effect as a method of the
 * HUD. The hand and magnet effects here both start from the row's tray that is not complete and
 * look up items by that tray's object name. The magnet pulls its items one after the other, each
 * landing starting the next flight, with the HUD's isUseMagnet held meanwhile. The tutorial hand
 * sweeps from item to tray and is aimed again when the screen size changes.
 */
#include "game/hud/Boosters.h"

#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/Messages.h"
#include "game/hud/HUD_Play.h"
#include "game/hud/HintButton.h"
#include "game/playfield/SpawnTrivaneMgr.h"
#include "game/playfield/TrayController.h"
#include "game/playfield/TrayItemCheck.h"
#include "game/state/GameMgr.h"
#include "game/state/SoundMgr.h"
#include "platform/AdsControl.h"

namespace Ostrel::Trivane {

using Engine::GameObject;
using Engine::ObjectRef;
using Engine::Vec3;

// The ads are consulted just for an empty stock; a world without AdsControl counts as having no
// video.
bool Boosters::Return_Booster_Available(const Engine::World& world, int stock) {
  if (stock > 0) return true;
  AdsControl* ads = AdsControl::Instance(world);
  return ads && ads->Is_Reward_Ready();
}

void Boosters::Hint_Open_Random() {
  HUD_Play& h = hud_;
  int pick = h.GetRuntime().Rng().Range(0, 3);
  const Engine::Ref<Engine::Button>* button = nullptr;
  Help_Type type = Help_Type::Magnet;
  if (pick == 0) {
    button = &h.m_Btn_Hint_Magnet;
    type = Help_Type::Magnet;
  } else if (pick == 1) {
    button = &h.m_Btn_Hint_Time;
    type = Help_Type::TimeFrezze;
  } else {
    button = &h.m_Btn_Hint_Hand;
    type = Help_Type::Direction;
  }
  // A button missing from the scene ends the offer; no other booster is picked in its place.
  if (!*button) return;
  // An empty booster needs a video; with none ready the button would do nothing, so it is not offered.
  if (!(*button)->Owner().ActiveSelf() &&
      !Return_Booster_Available(h.GetWorld(), HintButton::Return_Stock(h.GetWorld(), type)))
    return;
  (*button)->Owner().SetActive(true);
}

// The stock is the count at the click. With 3 left, the change event receives 2 and the effect
// runs at once; with 0, the event is not raised and the effect waits for the video.
void Boosters::Use_Booster(Stock stock, Engine::Delegate<int>& change,
                           const Engine::Ref<Engine::Button>& button, void (HUD_Play::*effect)()) {
  HUD_Play& h = hud_;
  if (stock <= 0) {
    AdsControl* ads = AdsControl::Instance(h.GetWorld());
    if (!ads || !ads->Is_Reward_Ready()) {
      // No video to pay with: the button would do nothing, so it goes away.
      HUD_Play::Show_Button(button, false);
      return;
    }
    // The callback may run after this function has returned, so it holds the HUD's address and the
    // method pointer by value instead of referring to the locals.
    ads->Show_Reward(h, [hud = &h, effect] { (hud->*effect)(); });
    return;
  }
  HUD_Play::Show_Button(button, false);
  // Listeners receive the new count, not the difference; the stock itself is not written here.
  change.Invoke(stock - 1);
  (h.*effect)();
}

void Boosters::Click_Hint_Hand() {
  GameMgr* game = GameMgr::Instance(hud_.GetWorld());
  if (!game || !game->_gameDataMgr) return;
  GameDataMgr& data = *game->_gameDataMgr;
  Use_Booster(data.m_Number_Hand_Direction, data.Event_Direction_Change, hud_.m_Btn_Hint_Hand,
              &HUD_Play::Hint_Hand);
}

void Boosters::Click_Hint_Magnet() {
  GameMgr* game = GameMgr::Instance(hud_.GetWorld());
  if (!game || !game->_gameDataMgr) return;
  GameDataMgr& data = *game->_gameDataMgr;
  Use_Booster(data.m_Number_Magnet, data.Event_Magnet_Change, hud_.m_Btn_Hint_Magnet, &HUD_Play::Hint_Magnet);
}

void Boosters::Click_Hint_Time() {
  GameMgr* game = GameMgr::Instance(hud_.GetWorld());
  if (!game || !game->_gameDataMgr) return;
  GameDataMgr& data = *game->_gameDataMgr;
  Use_Booster(data.m_Number_TimeFrezze, data.Event_Time_Change, hud_.m_Btn_Hint_Time, &HUD_Play::Hint_Time);
}

// The overlay is the parent object of the item marker, so there is none to show or hide when that
// marker is missing.
GameObject* Boosters::Hint_Overlay() const {
  return hud_.m_Rect_Hand_Hint_Obj ? hud_.m_Rect_Hand_Hint_Obj->Owner().Parent() : nullptr;
}

void Boosters::Hint_Hand() {
  HUD_Play& h = hud_;
  GameMgr* game = GameMgr::Instance(h.GetWorld());
  TrayController* row = HUD_Play::Tray_Row(game);
  // Each lookup passes a null on to the next, so one test of tray and item further down covers a
  // missing game, row or spawner.
  TrayItemCheck* tray = row ? row->Return_Tray_Not_Complete() : nullptr;
  SpawnTrivaneMgr* spawner = game ? game->_spawnTrivaneMgr.Get() : nullptr;
  GameObject* item = tray && spawner ? spawner->Get_Object_With_Name(tray->Name_Object_In_Tray) : nullptr;
  HUD_Play::Show_Button(h.m_Btn_Hint_Hand, false);
  Vec3 itemPoint, trayPoint;
  // With nothing to point at, an overlay would only mislead: it is not shown.
  if (!tray || !item || !h.Screen_Point_Of(*item, itemPoint) ||
      !h.Screen_Point_Of(tray->Owner(), trayPoint)) {
    Engine::Log::Info("Hint hand: nothing to point at");
    return;
  }
  if (GameObject* overlay = Hint_Overlay()) overlay->SetActive(true);
  if (SoundMgr* sound = SoundMgr::Instance(h.GetWorld())) sound->Play(sound->m_ClipEffect_Hand);
  if (h.m_Rect_Hand_Hint_Obj) h.m_Rect_Hand_Hint_Obj->SetScreenPosition({itemPoint.x, itemPoint.y});
  if (h.m_Rect_Hand_Hint_Tray) h.m_Rect_Hand_Hint_Tray->SetScreenPosition({trayPoint.x, trayPoint.y});
  // A second hint shown before the first is used must not add the handler again; the flag stays
  // set until CallBack_Hint_Hand clears it.
  if (game && !hintSubscribed_) {
    game->m_Action_UseHint.Add(&h, &HUD_Play::CallBack_Hint_Hand);
    hintSubscribed_ = true;
  }
}

// Serves one hint: it unsubscribes itself and clears the flag, so that the next Hint_Hand can
// subscribe anew.
void Boosters::CallBack_Hint_Hand() {
  if (GameObject* overlay = Hint_Overlay()) overlay->SetActive(false);
  if (GameMgr* game = GameMgr::Instance(hud_.GetWorld()))
    game->m_Action_UseHint.Remove(&hud_, &HUD_Play::CallBack_Hint_Hand);
  hintSubscribed_ = false;
}

void Boosters::Hint_Magnet() {
  HUD_Play& h = hud_;
  if (h.isUseMagnet) return;
  HUD_Play::Show_Button(h.m_Btn_Hint_Magnet, false);
  GameMgr* game = GameMgr::Instance(h.GetWorld());
  TrayController* row = HUD_Play::Tray_Row(game);
  TrayItemCheck* tray = row ? row->Return_Tray_Not_Complete() : nullptr;
  if (!tray) return;
  // Set only once a tray is found, because from here on Move_Magnet_Object is what clears it. An
  // empty list is passed on too, and clears it at once.
  h.isUseMagnet = true;
  if (SoundMgr* sound = SoundMgr::Instance(h.GetWorld())) sound->Play(sound->m_ClipEffect_Magnet);
  std::vector<ObjectRef> listMove;
  // Asks for just what the tray still lacks: one that needs 3 and holds 1 gets 2 items.
  if (SpawnTrivaneMgr* spawner = game->_spawnTrivaneMgr.Get())
    for (GameObject* item : spawner->Get_Array_Object_With_Name(
             tray->Name_Object_In_Tray, tray->Number_Object_To_Complete - tray->Number_Now_Object))
      listMove.emplace_back(item);
  Vec3 posMoveTo = tray->Owner().Position();
  if (auto* renderer = tray->Owner().GetComponent<Engine::MeshRenderer>()) {
    Vec3 min, max;
    renderer->Bounds(min, max);
    // Raises the target by the tray's height, so bounds from 0.2 to 0.7 add 0.5. The point is
    // worked out once, and a tray that moves later is not followed.
    posMoveTo.y += max.y - min.y;
  }
  Move_Magnet_Object(std::move(listMove), posMoveTo, ObjectRef(&tray->Owner()));
}

// Handles the front item and calls itself again when it lands, so three items make three flights
// of 0.25 in a row. References are checked anew each round, since an item or the tray may be
// destroyed in between.
void Boosters::Move_Magnet_Object(std::vector<ObjectRef> listMove, Vec3 posMoveTo, ObjectRef trayContent) {
  HUD_Play& h = hud_;
  while (!listMove.empty() && !listMove.front()) listMove.erase(listMove.begin());
  GameMgr* game = GameMgr::Instance(h.GetWorld());
  // A level that ended meanwhile takes the rest of the pull with it.
  if (listMove.empty() || !trayContent || !game || !game->isPlay) {
    h.isUseMagnet = false;
    return;
  }
  GameObject* item = listMove.front().Get();
  // The tray hears of the item as its flight starts, not when it lands.
  trayContent->SendMessage(Msg::Add_Object_To_Tray, listMove.front());
  // The scale takes the HUD's tracked slot while the move below stays outside it, which lets both
  // run on the item together.
  h.ScaleUpdate(item, {1, 1, 1}, 0.25f, nullptr);
  // The lambda is mutable because it erases from its own copy of the list.
  h.MoveToPos(item, posMoveTo, 0.25f, [hud = &h, listMove, posMoveTo, trayContent]() mutable {
    if (GameObject* arrived = listMove.front().Get())
      if (auto* body = arrived->GetComponent<Engine::Rigidbody>()) body->SetVelocity({0, 0, 0});
    // The landed item has to leave the list first, or the next round would pull it again.
    listMove.erase(listMove.begin());
    hud->Booster_Panel().Move_Magnet_Object(std::move(listMove), posMoveTo, trayContent);
  });
}

void Boosters::Hint_Hand_Tutorial() {
  HUD_Play& h = hud_;
  GameMgr* game = GameMgr::Instance(h.GetWorld());
  if (!HUD_Play::Tutorial_On(game)) return;
  GameObject* hand = h.m_Image_HandHelp.Get();
  if (!hand) return;
  TrayController* row = HUD_Play::Tray_Row(game);
  TrayItemCheck* tray = row ? row->Return_Tray_Not_Complete() : nullptr;
  SpawnTrivaneMgr* spawner = game->_spawnTrivaneMgr.Get();
  GameObject* item = tray && spawner ? spawner->Get_Object_With_Name(tray->Name_Object_In_Tray) : nullptr;
  Vec3 trayPoint, itemPoint;
  if (!tray || !item || !h.Screen_Point_Of(tray->Owner(), trayPoint) || !h.Screen_Point_Of(*item, itemPoint))
    return;
  hand->SetActive(true);
  h.Show_Tutorial_Caption("tutorial.drag");
  // The screen points supply x and y only; the hand keeps its own depth.
  const float z = hand->Position().z;
  // Remembers the size these points were computed for, which Follow_Screen compares with the
  // current one.
  aimedWidth_ = h.GetRuntime().Clock().screenWidth;
  aimedHeight_ = h.GetRuntime().Clock().screenHeight;
  // The looping move is not in the HUD's tracked slot, so it is cancelled by its own id; otherwise
  // two sweeps would pull at the hand.
  h.GetRuntime().Tweens().Cancel(handTween_);  // the earlier sweep stops
  Hand_Event_Move({trayPoint.x, trayPoint.y, z}, {itemPoint.x, itemPoint.y, z});
}

void Boosters::Follow_Screen() {
  const auto& t = hud_.GetRuntime().Clock();
  if (t.screenWidth == aimedWidth_ && t.screenHeight == aimedHeight_) return;
  aimedWidth_ = t.screenWidth;  // once per new size, even where nothing can be aimed at
  aimedHeight_ = t.screenHeight;
  GameObject* hand = hud_.m_Image_HandHelp.Get();
  // Hint_Hand_Tutorial activates the hand, so calling it for a hidden one would bring it back.
  if (hand && hand->ActiveInHierarchy()) Hint_Hand_Tutorial();
}

// The destination comes first and the start second: the caller passes the tray, then the item.
void Boosters::Hand_Event_Move(Vec3 posMoveTo, Vec3 posStart) {
  HUD_Play& h = hud_;
  GameObject* hand = h.m_Image_HandHelp.Get();
  // The sweep ends with the tutorial: a hidden hand does not keep moving.
  if (!hand || !hand->ActiveInHierarchy()) return;
  hand->SetPosition(posStart);
  // One sweep after the other, from the item to its tray, until the hand is hidden.
  handTween_ = h.MoveToPosLoop(hand, posStart, posMoveTo, 1.5f, [hud = &h] {
    // The hand is looked up again at each end of the sweep, as it may have been destroyed since.
    GameObject* shown = hud->m_Image_HandHelp.Get();
    return shown && shown->ActiveInHierarchy();
  });
}

}  // namespace Ostrel::Trivane
