// The state snapshot: what a program needs to watch and play the game, read from the game's own models.
#include <cmath>

#include "app/Driver.h"
#include "app/Session.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Strings.h"
#include "engine/ui/UiSystem.h"
#include "game/state/GameMgr.h"

namespace Ostrel::Trivane::App {

using nlohmann::json;

namespace {
// Rounded so that snapshots compare equal across runs without float noise in the text.
double R(double v) { return std::round(v * 10000.0) / 10000.0; }
json Vec(Engine::Vec3 v) { return json::array({R(v.x), R(v.y), R(v.z)}); }

Engine::Camera* PlayCamera(Session& s) {
  Engine::Camera* cam = s.Rt().Scene().FindComponent<Engine::Camera>();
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
  return json{{"path", o.Path()},
              {"active", o.ActiveInHierarchy()},
              {"world", Vec(o.Position())},
              {"screen", screen}};
}

namespace {
// Every real number at 4 decimals, and no negative zero, so that equal runs print equal texts.
json DigestForm(const json& v) {
  if (v.is_number_float()) {
    double r = R(v.get<double>());
    return r == 0 ? 0.0 : r;
  }
  if (v.is_array()) {
    json out = json::array();
    for (auto& e : v) out.push_back(DigestForm(e));
    return out;
  }
  if (v.is_object()) {
    json out = json::object();
    for (auto& [k, e] : v.items()) out[k] = DigestForm(e);
    return out;
  }
  return v;
}
}  // namespace

std::string StateDigest(const json& snapshot) {
  json form = DigestForm(snapshot);
  form.erase("frame");
  form.erase("time");
  // Whether the disk took the progress is about the machine, not the run: a replay elsewhere stays equal.
  form.erase("saved");
  form.erase("saveError");
  // FNV-1a over the compact text: object keys come out sorted, so equal states hash equal.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : form.dump(-1, ' ', false, json::error_handler_t::replace)) {
    h ^= c;
    h *= 1099511628211ull;
  }
  static const char* hex = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, h >>= 4) out[std::size_t(i)] = hex[h & 15];
  return out;
}

// Fills the playfield and screens parts; each lives beside the code it reads.
void AddPlayfieldState(Session& s, json& out);
void AddScreensState(Session& s, json& out);

json BuildSnapshot(Session& s) {
  auto& rt = s.Rt();
  json out{{"ok", true}, {"frame", rt.AppClock().frameCount}, {"time", R(rt.AppClock().time)}};
  GameMgr* gm = GameMgr::Instance(s.Rt().Scene());
  if (gm && gm->_gameDataMgr && gm->_gameSettingMgr) {
    const GameDataMgr& d = *gm->_gameDataMgr;
    const GameSettingMgr& st = *gm->_gameSettingMgr;
    out["level"] = d.m_Number_Level_Now;
    out["coins"] = d.m_Number_Coin;
    out["earned"] = gm->m_Number_Earn_Coin;
    out["isPlay"] = gm->isPlay;
    out["isCountTime"] = gm->isCountTime;
    out["boosters"] = {{"hand", d.m_Number_Hand_Direction},
                       {"magnet", d.m_Number_Magnet},
                       {"freeze", d.m_Number_TimeFrezze}};
    const Engine::Strings* strings = Engine::Strings::Of(rt);
    out["settings"] = {
        {"music", st._isMusicOn},
        {"vibration", st._isVibration},
        {"rated", st._isRated},
        {"tutorial", st._isTutorialStart},
        {"reducedMotion", st._isReducedMotion},
        {"language", strings ? strings->Language() : std::string(Engine::StringTable::SourceLanguage)}};
    out["background"] = d.m_Background_Now ? d.m_Background_Now->name : std::string();
    out["stars"] = d.m_Stars;
  }
  const Engine::KeyValueStore& store = rt.AppStore();
  out["saved"] = store.IsSaved();
  if (!store.IsSaved()) out["saveError"] = store.SaveError().empty() ? "not written yet" : store.SaveError();
  AddPlayfieldState(s, out);
  AddScreensState(s, out);
  return out;
}

}  // namespace Ostrel::Trivane::App
