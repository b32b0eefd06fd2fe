// Screens' part of the driver: the snapshot fields of screens, HUD, ads and store, and press and ads
// commands.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "app/Session.h"
#include "engine/render/Camera.h"
#include "engine/services/RewardedVideo.h"
#include "engine/ui/Strings.h"
#include "engine/ui/UiSystem.h"
#include "game/hud/HUD_Play.h"
#include "game/screens/PopupMgr.h"
#include "game/state/GameConfigMgr.h"
#include "game/state/GameMgr.h"
#include "platform/AdsControl.h"

namespace Ostrel::Trivane::App {

using nlohmann::json;

namespace {

// Halves round away from zero, so 0.123456 becomes 1234.56, then 1235, then 0.1235.
double Round4(double v) { return std::round(v * 10000.0) / 10000.0; }

// Quiet lookups: the snapshot must not log a missing singleton every time it is asked.
template <class T>
T* Find(Session& s) {
  return s.Rt().Scene().FindComponent<T>(true);
}

// An empty reference counts as not shown, and so does a button whose own flag is on but which sits
// under an inactive parent.
bool Shows(const Engine::Ref<Engine::Button>& button) {
  return button && button->Owner().ActiveInHierarchy();
}

// Both returns carry the same keys, so a reader of the snapshot needs no special case for a run
// whose HUD does not exist yet.
json HudState(Session& s) {
  HUD_Play* hud = nullptr;
  if (PopupMgr* pm = Find<PopupMgr>(s))
    if (Engine::GameObject* o = pm->_Hud_Play.Get()) hud = o->GetComponent<HUD_Play>();
  if (!hud) {
    GameMgr* gm = Find<GameMgr>(s);
    // Level 0 stands in when the game manager or its data is missing, and the text then shows
    // level 1.
    int level = gm && gm->_gameDataMgr ? gm->_gameDataMgr->m_Number_Level_Now : 0;
    // The stored level counts from zero and the text from one. Widening before the addition keeps
    // the largest int, 2147483647, from overflowing: it gives 2147483648.
    return json{{"panel", "start"},
                {"levelText", Engine::Tr(s.Rt(), "hud.level", {{"n", std::to_string(int64_t(level) + 1)}})},
                {"timeText", HUD_Play::Time_Convert(GameConfigMgr::_DefaultTimeOnTurn)},
                {"fill", 1.0},
                {"frozen", false},
                {"boosters", {{"hand", false}, {"magnet", false}, {"freeze", false}}}};
  }
  Engine::GameObject* main = hud->m_hud_Main.Get();
  // A HUD part that is not there reads as a neutral value: empty text, a full bar (1.0), not
  // frozen.
  return json{{"panel", main && main->ActiveSelf() ? "main" : "start"},
              {"levelText", hud->m_Text_Level ? hud->m_Text_Level->text : std::string()},
              {"timeText", hud->m_Text_Time ? hud->m_Text_Time->text : std::string()},
              {"fill", Round4(hud->m_Image_Time ? hud->m_Image_Time->fillAmount : 1.0)},
              {"frozen", hud->m_Image_Freeze_Time && hud->m_Image_Freeze_Time->Enabled()},
              {"boosters",
               {{"hand", Shows(hud->m_Btn_Hint_Hand)},
                {"magnet", Shows(hud->m_Btn_Hint_Magnet)},
                {"freeze", Shows(hud->m_Btn_Hint_Time)}}}};
}

// Without the game manager or its data the result is an empty array, not null.
json StoreState(Session& s) {
  json store = json::array();
  GameMgr* gm = Find<GameMgr>(s);
  if (!gm || !gm->_gameDataMgr) return store;
  const GameDataMgr& d = *gm->_gameDataMgr;
  const std::string current = d.m_Background_Now ? d.m_Background_Now->name : std::string();
  for (auto& t : d._array_BG) {
    // Empty slots are left out, so a position in the result can differ from the one in _array_BG.
    if (!t) continue;
    bool unlocked =
        std::find(d.m_Name_BG_Active.begin(), d.m_Name_BG_Active.end(), t->name) != d.m_Name_BG_Active.end();
    store.push_back({{"name", t->name}, {"unlocked", unlocked}, {"current", t->name == current}});
  }
  return store;
}

// The screen point a tap on the object lands on: the centre of its rect, or its projection for a scene
// object.
bool CentreOf(Session& s, const Engine::GameObject& o, Engine::Vec2& out) {
  // The UI rect is tried first. One with neither width nor height, as 0 by 0, falls through to the
  // camera; 100 by 0 still counts.
  if (Engine::UiSystem* ui = Engine::UiSystem::Of(s.Rt())) {
    Engine::Rect r = ui->ScreenRectOf(o);
    if (r.w > 0 || r.h > 0) {
      out = r.Center();
      return true;
    }
  }
  if (auto* cam = s.Rt().Scene().FindComponent<Engine::Camera>()) {
    Engine::Vec3 p = cam->WorldToScreenPoint(o.Position());
    out = {p.x, p.y};
    return true;
  }
  // With no usable rect and no camera, `out` is left as it was; PressElement turns this into an
  // error.
  return false;
}

// `inner` is `outer` or lies somewhere inside it.
bool IsWithin(const Engine::GameObject& inner, const Engine::GameObject& outer) {
  // The walk starts at `inner` itself, which is why an object counts as within itself, and ends
  // past the root, where the parent is null.
  for (const Engine::GameObject* o = &inner; o; o = o->Parent())
    if (o == &outer) return true;
  return false;
}

}  // namespace

void AddScreensState(Session& s, json& out) {
  json screens = json::array();
  PopupMgr* pm = Find<PopupMgr>(s);
  if (pm)
    for (auto& [key, ref] : pm->Screens())
      screens.push_back({{"key", key}, {"active", ref && ref->ActiveInHierarchy()}});
  out["screens"] = screens;
  // The default turn time holds unless a HUD_Play is found, matching the timeText that HudState
  // gives in that case.
  double timeLeft = GameConfigMgr::_DefaultTimeOnTurn;
  if (pm)
    if (Engine::GameObject* o = pm->_Hud_Play.Get())
      if (auto* hud = o->GetComponent<HUD_Play>()) timeLeft = hud->m_Time_Turn;
  out["timeLeft"] = Round4(timeLeft);
  out["hud"] = HudState(s);
  AdsControl* ads = Find<AdsControl>(s);
  out["ads"] = {{"ready", ads && ads->Is_Reward_Ready()}};
  out["store"] = StoreState(s);
}

// Refusals come before any touch is queued, so a failed press runs no frame. A successful one runs
// exactly two. `hit` may be null and is written only on success.
bool PressElement(Session& session, const std::string& path, std::string& error, std::string* hit) {
  std::vector<Engine::GameObject*> all = session.Rt().Scene().FindByPath(path);
  if (all.empty()) {
    error = "no object matches the path \"" + path + "\"";
    return false;
  }
  // Inactive matches are dropped before counting: a path that matches three objects, one of them
  // active, presses that one.
  std::vector<Engine::GameObject*> active;
  for (auto* o : all)
    if (o->ActiveInHierarchy()) active.push_back(o);
  if (active.empty()) {
    error = "\"" + path + "\" is inactive";
    return false;
  }
  if (active.size() > 1) {
    error = "\"" + path + "\" matches " + std::to_string(active.size()) + " active objects:";
    for (auto* o : active) error += " " + o->Path();
    return false;
  }
  Engine::GameObject& element = *active.front();
  Engine::Vec2 centre;
  if (!CentreOf(session, element, centre)) {
    error = "\"" + path + "\" has no place on the screen";
    return false;
  }
  // The front-most graphic under the centre takes the tap: the element, a part of it, or something it sits
  // in. Anything else covers it (a popup still sliding in over a button), and the tap would go there.
  Engine::GameObject* taker = &element;
  if (Engine::UiSystem* ui = Engine::UiSystem::Of(session.Rt()))
    if (Engine::GameObject* top = ui->RaycastTop(centre)) {
      // Both directions are needed: the top graphic may be a label inside the pressed button, or
      // the path may name a label inside the button that takes the tap. A sibling drawn over the
      // element fits neither.
      if (!IsWithin(*top, element) && !IsWithin(element, *top)) {
        error = "\"" + path + "\" is covered by " + top->Path() + ": a tap at its centre would go there";
        return false;
      }
      Engine::GameObject* target = ui->ClickTargetAt(centre);
      taker = target ? target : top;
    }
  // The path is copied before the frames run, since the tap may lead the game to destroy the
  // object `taker` points to.
  if (hit) *hit = taker->Path();
  // Press and release each get their own frame because the session holds a single pending touch
  // for the recorder; a second one queued before a step would replace the first. From frame count
  // 10, Began is recorded for frame 11 and Ended for frame 12.
  session.QueueTouch(Engine::TouchPhase::Began, centre);
  session.StepFrame();
  session.QueueTouch(Engine::TouchPhase::Ended, centre);
  session.StepFrame();
  return true;
}

bool DeliverAdsEvent(Session& session, const std::string& event, std::string& error) {
  if (session.Opts().ads != AdsMode::Manual) {
    error = "ad events are delivered by hand only with --ads manual";
    return false;
  }
  // The cast gives null both when no service is registered and when another kind is, so both end
  // in the same error.
  auto* service =
      dynamic_cast<Engine::LocalRewardedVideoService*>(session.Rt().Service<Engine::IRewardedVideoService>());
  if (!service) {
    error = "no rewarded-video service is running";
    return false;
  }
  Engine::ManualAdEvent e;
  if (event == "loaded")
    e = Engine::ManualAdEvent::Loaded;
  else if (event == "failed")
    e = Engine::ManualAdEvent::Failed;
  else if (event == "reward")
    e = Engine::ManualAdEvent::Reward;
  else if (event == "closed")
    e = Engine::ManualAdEvent::Closed;
  else {
    error = "event must be loaded, failed, reward or closed";
    return false;
  }
  // Queued first, recorded second: an event the service refuses never enters the recording. It is
  // numbered for the next frame to run, so 42 when the count is 41.
  if (!service->QueueManual(e, error)) return false;
  session.Record().AdsEvent(session.Rt().AppClock().frameCount + 1, event);
  return true;
}

}  // namespace Ostrel::Trivane::App
