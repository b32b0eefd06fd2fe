// Picking, dragging and releasing items, and the turn flow that ends waves and levels.
#include "game/playfield/GamePlayMgr.h"
#include "game/state/SoundMgr.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/AppSettings.h"
#include "game/Messages.h"
#include "game/hud/HUD_Play.h"
#include "game/playfield/ItemMatch.h"
#include "game/playfield/ReScaleSize.h"
#include "game/playfield/TrayController.h"
#include "game/playfield/TrayItemCheck.h"
#include "game/screens/IPopUp.h"
#include "game/screens/PopupMgr.h"
#include "game/screens/Popup_Complete.h"
#include "game/state/GameMgr.h"
#include "platform/AdsControl.h"

namespace Ostrel::Trivane {

using Engine::GameObject;
using Engine::TouchPhase;
using Engine::Vec2;
using Engine::Vec3;

GamePlayMgr::GamePlayMgr() {
  timePerforme = 0.02f;
  _EaseType = Engine::Ease::Linear;
}

// Both handlers answer the delayed messages that Func_Check_Complete sends.
Engine::HandlerList GamePlayMgr::Message_Handlers() {
  return {
      On<&GamePlayMgr::Continue_Turn>(Msg::Continue_Turn),
      On<&GamePlayMgr::Complete_Turn_Play>(Msg::Complete_Turn_Play),
  };
}

// Drops a drag left from before. Publishing it gives the last held item its own size back and
// tells the listeners.
void GamePlayMgr::OnEnable() {
  _gamePlayConfig._isMove = false;
  _gamePlayConfig._TransNowSelect = nullptr;
  Publish_Held();
}

// An item counts as held only while the game is in play, so clearing isPlay ends the hold even
// with _isMove still set. Complete_Turn_Play relies on this when it publishes.
GameObject* GamePlayMgr::Return_Held() const {
  if (!_gamePlayConfig._isMove) return nullptr;
  GameMgr* game = GameMgr::Instance(GetWorld());
  return game && game->isPlay ? _gamePlayConfig._TransNowSelect.Get() : nullptr;
}

void GamePlayMgr::Publish_Held() {
  GameObject* held = Return_Held();
  // Repeated calls for the same item stop here; otherwise Held_Scale would be applied to an
  // already enlarged item, and heldScale_ would lose the true size.
  if (held == heldTold_.Get()) return;
  // In the hand it shows a little larger; let go, it has its own size again.
  if (GameObject* was = heldTold_.Get()) was->SetLocalScale(heldScale_);
  if (held) {
    heldScale_ = held->LocalScale();
    held->SetLocalScale(heldScale_ * Held_Scale);
  }
  heldTold_ = Engine::ObjectRef(held);
  Event_Held_Change.Invoke(held);
}

void GamePlayMgr::Func_Start() {
  auto& rt = GetRuntime();
  // Counts down the wins until the rating popup; a new save starts at 2, so the second win is the
  // first that may ask.
  numberPlay = rt.Store().GetInt(Key_Number_Played, 2);
  Engine::Camera* camera = _gamePlayConfig._mainCamera.Get();
  AdsControl* ads = AdsControl::Instance(GetWorld());
  float banner = ads ? ads->Return_Height_Banner_OnGame() : 50.0f;
  if (ReScaleSize* layout = _reScaleSize.Get()) layout->Func_Init(camera, banner);
  float pitch = camera ? camera->Owner().EulerAngles().x : 90.0f;
  // The camera's tilt away from straight down, in radians: a pitch of 60 degrees gives 30 degrees,
  // about 0.52. Without a camera the pitch is taken as 90, so the tilt is 0.
  _angle = (90.0f - pitch) * Engine::Pi / 180.0f;
}

void GamePlayMgr::Func_Input() {
  auto& rt = GetRuntime();
  // A touch on the interface must not also pick the item lying behind it.
  if (rt.Touches().TouchCount() > 0 && rt.IsPointerOverUi(rt.Touches().GetTouch(0).position)) return;
  Input_Mobile();
}

void GamePlayMgr::Input_Mobile() {
  auto& input = GetRuntime().Touches();
  // Picks with exactly one finger, and only on the frame it lands, so a finger sliding onto an
  // item does not take it.
  if (input.TouchCount() != 1) return;
  const Engine::Touch& touch = input.GetTouch(0);
  if (touch.phase != TouchPhase::Began) return;
  Engine::Camera* camera = _gamePlayConfig._mainCamera.Get();
  if (!camera) return;
  _gamePlayConfig._ray = camera->ScreenPointToRay(touch.position);
  Ray_Cast_Check({touch.position.x, touch.position.y, 0});
}

void GamePlayMgr::Ray_Cast_Check(Vec3 /*posInput*/) {
  GamePlayConfig& c = _gamePlayConfig;
  Engine::RaycastResult hit;
  bool any = GetRuntime().Physics().Raycast(c._ray, c._rangeCheck, c._layerCheck, hit) && hit.object;
  c._raycasthit =
      any ? PickRaycastHit{Engine::ObjectRef(hit.object), hit.point, hit.distance} : PickRaycastHit{};
  if (!any) {
    // A tap on nothing clears the selection, and the listeners hear of it through Publish_Held.
    c._isMove = false;
    c._TransNowSelect = nullptr;
    Publish_Held();
    return;
  }
  GameObject* obj = hit.object;
  auto* item = obj->GetComponent<ItemMatch>();
  // An item already on a tray cannot be picked up again; this and the missing body below start no
  // drag.
  if (!item || item->isOnTray) return;
  auto* body = obj->GetComponent<Engine::Rigidbody>();
  if (!body) return;
  c._isMove = true;
  c._RigidNow = body;
  // While held, the item is moved by Move_Transform, so gravity and forces must not act on it.
  // _RigidNow keeps the body for Event_End_Move, which undoes both settings.
  body->SetUseGravity(false);
  c._TransNowSelect = obj;
  Publish_Held();
  body->SetKinematic(true);
  if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) sound->Play(sound->m_ClipEffect_Pick);
  GameSettingMgr::Vibrate(GetWorld(), GameSettingMgr::Vibrate_Pick);
  // Turned towards the camera, so the player sees its side rather than its top.
  RotationUpdate(obj, {Held_Turn * (90.0f - _angle * 180.0f / Engine::Pi), 0, 0}, 0.1f, nullptr);
}

void GamePlayMgr::Move_Mobile() {
  Engine::Log::Debug("b");
  auto& input = GetRuntime().Touches();
  if (input.TouchCount() == 0) return;
  const Engine::Touch& touch = input.GetTouch(0);
  switch (touch.phase) {
    case TouchPhase::Moved:
      Engine::Log::Debug("Move");
      Move_Transform({touch.position.x, touch.position.y, 0});
      break;
    case TouchPhase::Stationary:
      Engine::Log::Debug("Stationary");
      // A resting finger still updates the target, because a tray may have come or gone beneath it
      // and dipTray_ must match what is there at release.
      Move_Transform({touch.position.x, touch.position.y, 0});
      break;
    case TouchPhase::Began:
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      Engine::Log::Debug("End");
      if (_gamePlayConfig._TransNowSelect)
        if (SoundMgr* sound = SoundMgr::Instance(GetWorld())) sound->Play(sound->m_ClipEffect_Drop);
      // A cancelled touch ends the drag just like a lifted finger; without this the item would
      // stay kinematic in the air.
      Event_End_Move(touch.deltaPosition);
      break;
  }
}

float GamePlayMgr::Return_Lift_Pixels() const {
  const auto& t = GetRuntime().Clock();
  float left = 0, width = 0;
  ReScaleSize::Return_Column(t.screenWidth, t.screenHeight, left, width);
  // Lift_Pixels is meant for a column 540 wide; a column of 1080 doubles it, so the lift keeps its
  // proportion on every screen.
  return Lift_Pixels * width / 540.0f;
}

TrayItemCheck* GamePlayMgr::Tray_Under(Vec3 point) const {
  TrayController* row = _gamePlayConfig._trayController.Get();
  if (!row) return nullptr;
  // The first match in the row's order wins, and slots whose tray is gone are skipped.
  for (const TrayContent& content : row->m_List_Tray_Content_Now) {
    GameObject* tray = content.Tray_Now.Get();
    auto* check = tray ? tray->GetComponent<TrayItemCheck>() : nullptr;
    if (check && check->Is_Over(point)) return check;
  }
  return nullptr;
}

void GamePlayMgr::Move_Transform(Vec3 posMoveTo) {
  Engine::Camera* camera = _gamePlayConfig._mainCamera.Get();
  ReScaleSize* layout = _reScaleSize.Get();
  GameObject* held = _gamePlayConfig._TransNowSelect.Get();
  if (!camera || !layout || !held) return;
  const float height = _gamePlayConfig._heightMove;
  // The point at drag height that shows at that screen point.
  auto carried = [&](float x, float y) {
    // Slides the point along z to make up for the camera's tilt between its own height and the
    // drag height. With a tilt of 30 degrees, p.y at 10 and a height of 2.5, d is 0.577 * 7.5 +
    // 0.15, about 4.48. Return_Pos_Move then has the last word on the position.
    Vec3 p = camera->ScreenToWorldPoint({x, y, 0});
    float d = std::tan(_angle) * (p.y - height) + 0.15f;
    return layout->Return_Pos_Move({p.x, height, p.z + d});
  };
  const Vec3 under = carried(posMoveTo.x, posMoveTo.y);
  const Vec3 lifted = carried(posMoveTo.x, posMoveTo.y + Return_Lift_Pixels());
  Vec3 target = lifted;
  // The tray under the finger itself takes precedence; the one under the lifted item counts only
  // when the finger is over none.
  TrayItemCheck* tray = Tray_Under(under);
  if (!tray) tray = Tray_Under(lifted);
  // Forgotten on each move, so an item carried away from a tray is not handed to it on release.
  dipTray_ = nullptr;
  if (tray && tray->Return_Would_Accept(*held)) {
    // Over a tray that takes it, it dips into the tray's mouth: where it is shown is where it goes.
    Vec3 lo, hi;
    tray->Owner().GetComponent<Engine::MeshRenderer>()->Bounds(lo, hi);
    // The middle of the tray's bounds, just over its top: with x from 1 to 3 the item sits at x 2.
    target = {(lo.x + hi.x) / 2, hi.y + Dip_Above_Rim, (lo.z + hi.z) / 2};
    dipTray_ = tray;
  } else if (tray) {
    target = under;  // held over the tray that refuses it, to be told so when let go
  }
  MoveToPos(held, target, nullptr);
}

void GamePlayMgr::Event_End_Move(Vec2 /*deltaPos*/) {
  // Has to come before Publish_Held, which reads the flag through Return_Held. The item thus has
  // its own size again before a tray gets it.
  _gamePlayConfig._isMove = false;
  Publish_Held();
  if (Engine::Rigidbody* body = _gamePlayConfig._RigidNow.Get()) {
    body->SetUseGravity(true);
    body->SetKinematic(false);
  }
  // Let go in a tray's mouth: already inside its opening, so the tray answers now rather than on entering.
  TrayItemCheck* tray = dipTray_.Get();
  // Cleared before the tray is called, so the hand-over happens once per release. _TransNowSelect
  // still names the item at this point, though it no longer counts as held.
  dipTray_ = nullptr;
  if (GameObject* held = _gamePlayConfig._TransNowSelect.Get(); tray && held) tray->OnTriggerEnter(*held);
}

// With no items left to play the level is won after half a second; otherwise the next turn follows
// after 1.5 s.
void GamePlayMgr::Func_Check_Complete() {
  if (m_Level_List_Items.empty())
    Invoke(Msg::Complete_Turn_Play, 0.5f);
  else
    Invoke(Msg::Continue_Turn, 1.5f);
}

void GamePlayMgr::Continue_Turn() {
  numberComplete += 1;
  // Counting from 1, the first call makes 2 and goes straight on, the second makes 3 and shows an
  // ad. The counter then returns to 1, so every second continued turn has one.
  if (numberComplete % 3 != 0) {
    Engine::Log::Info("Continue");
    Continue_Turn_Next();
    return;
  }
  Engine::Log::Info("Show Ads");
  numberComplete = 1;
  // The next turn starts from the callback, so the wave clock is not switched on here before the
  // ad bridge reports back.
  if (AdsControl* ads = AdsControl::Instance(GetWorld()))
    ads->Show_Interstitial(*this, [this] { Continue_Turn_Next(); });
  else
    Continue_Turn_Next();
}

void GamePlayMgr::Continue_Turn_Next() {
  if (GameMgr* game = GameMgr::Instance(GetWorld())) game->isCountTime = true;
  if (TrayController* row = _gamePlayConfig._trayController.Get())
    row->Func_Start(std::clamp(int(m_Level_List_Items.size()), 1, 4));
  if (PopupMgr* popups = PopupMgr::Instance(GetWorld()))
    if (GameObject* hud = popups->_Hud_Play.Get())
      for (auto& component : hud->Components())
        if (auto* popup = dynamic_cast<IPopUp*>(component.get())) {
          popup->Init();
          break;
        }
}

namespace {
// The stars the clock gave the level just won, as its popup shows them.
int StarsWon(Engine::World& world) {
  if (PopupMgr* popups = PopupMgr::Instance(world))
    if (GameObject* hudObject = popups->_Hud_Play.Get())
      if (auto* hud = hudObject->GetComponent<HUD_Play>())
        return Popup_Complete::Return_Stars(hud->Return_Time_Left_Share(), hud->Return_Clock_Ran_Out());
  // Without a play screen to ask, a win is still worth one star.
  return 1;
}
}  // namespace

void GamePlayMgr::Complete_Turn_Play() {
  GameMgr* game = GameMgr::Instance(GetWorld());
  if (game && game->_gameDataMgr) {
    // The reward owed and the new level reach the disk together: no moment of the win has one without the
    // other (a game ended between them would pay the level and then let it be won again).
    Engine::KeyValues::Batch together(GetRuntime().Store());
    game->_gameDataMgr->Func_Hold_Reward(game->m_Number_Earn_Coin);
    // The stars go under the level just won, so they are recorded before Event_Level_Complete,
    // whose listeners may move the level number on.
    game->_gameDataMgr->Func_Record_Stars(game->_gameDataMgr->m_Number_Level_Now, StarsWon(GetWorld()));
    game->_gameDataMgr->Event_Level_Complete.Invoke();
  }
  if (game) {
    game->isPlay = false;
    game->isCountTime = false;
  }
  // Comes after isPlay is cleared, because that is what makes an item still in the hand count as
  // let go.
  Publish_Held();
  GameSettingMgr::Vibrate(GetWorld(), GameSettingMgr::Vibrate_Win);
  numberPlay -= 1;
  // Restarts the ad count, so turns of the level just won do not bring the next level's first ad
  // closer.
  numberComplete = 1;
  auto store = GetRuntime().Store();
  bool rated = game && game->_gameSettingMgr && game->_gameSettingMgr->_isRated;
  // A build with no store page to open asks for no rating.
  const auto* app = GetRuntime().Service<Engine::AppSettings>();
  const bool storePage = app && !app->storePageUrl.empty();
  PopupMgr* popups = PopupMgr::Instance(GetWorld());
  // While the player has rated or there is no store page, numberPlay goes on falling below 0, and
  // the first win that meets all three conditions asks. After asking it starts again from 5.
  if (numberPlay <= 0 && !rated && storePage) {
    Engine::Log::Info("Ahihi");
    numberPlay = 5;
    if (popups) popups->Func_Open_Popup(popups->_Popup_Rate, PopupMgr::Key_Pop_Up_Rate, nullptr);
    store.SetInt(Key_Number_Played, numberPlay);
  } else {
    if (popups) popups->Func_Open_Popup(popups->_Popup_Complete, PopupMgr::Key_Pop_Up_Complete, nullptr);
    // The count is saved on both paths, so wins from earlier sessions still count towards the
    // question.
    store.SetInt(Key_Number_Played, numberPlay);
  }
}

}  // namespace Ostrel::Trivane
