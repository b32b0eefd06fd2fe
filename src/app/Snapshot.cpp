// The state snapshot: what a program needs to watch and play the game, read from the game's own models.
#include <cmath>

#include "app/Driver.h"
#include "app/Session.h"
#include "game/state/GameMgr.h"
#include "engine/render/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace Ostrel::Trivane::App {

using nlohmann::json;

namespace {
// Rounded so that snapshots compare equal across runs without float noise in the text.
double R(double v) { return std::round(v * 10000.0) / 10000.0; }
json Vec(Engine::Vec3 v) { return json::array({R(v.x), R(v.y), R(v.z)}); }

Engine::Camera* PlayCamera(Session& s) {
  Engine::Camera* cam = s.Rt().world.FindComponent<Engine::Camera>();
  return cam;
}
}  // namespace

json ScreenPoint(Session& s, Engine::Vec3 world) {
  Engine::Camera* cam = PlayCamera(s);
  if (!cam) return json::array({0, 0});
  Engine::Vec3 p = cam->WorldToScreenPoint(world);
  return json::array({R(p.x), R(p.y)});
}

json DescribeObject(Session& s, const Engine::GameObject& o) {
  json screen;
  // Interface elements show where their rectangle is; scene objects where the camera sees them.
  auto* rect = o.GetComponent<Engine::RectTransform>();
  Engine::UiSystem* ui = Engine::UiSystem::Of(s.Rt());
  if (rect && ui && rect->UnderCanvas()) {
    Engine::Vec2 c = ui->ScreenCenterOf(o);
    screen = json::array({R(c.x), R(c.y)});
  } else {
    screen = ScreenPoint(s, o.Position());
  }
  return json{{"path", o.Path()}, {"active", o.ActiveInHierarchy()}, {"world", Vec(o.Position())}, {"screen", screen}};
}

// Fills the playfield and screens parts; each lives beside the code it reads.
void AddPlayfieldState(Session& s, json& out);
void AddScreensState(Session& s, json& out);

json BuildSnapshot(Session& s) {
  auto& rt = s.Rt();
  json out{{"ok", true}, {"frame", rt.time.frameCount}, {"time", R(rt.time.time)}};
  GameMgr* gm = GameMgr::Instance(s.Rt().world);
  if (gm && gm->_gameDataMgr && gm->_gameSettingMgr) {
    const GameDataMgr& d = *gm->_gameDataMgr;
    const GameSettingMgr& st = *gm->_gameSettingMgr;
    out["level"] = d.m_Number_Level_Now;
    out["coins"] = d.m_Number_Coin;
    out["earned"] = gm->m_Number_Earn_Coin;
    out["isPlay"] = gm->isPlay;
    out["isCountTime"] = gm->isCountTime;
    out["boosters"] = {{"hand", d.m_Number_Hand_Direction}, {"magnet", d.m_Number_Magnet},
                       {"freeze", d.m_Number_TimeFrezze}};
    out["settings"] = {{"music", st._isMusicOn}, {"vibration", st._isVibration}, {"rated", st._isRated},
                       {"tutorial", st._isTutorialStart}};
    out["background"] = d.m_Background_Now ? d.m_Background_Now->name : std::string();
  }
  AddPlayfieldState(s, out);
  AddScreensState(s, out);
  return out;
}

}  // namespace Ostrel::Trivane::App
