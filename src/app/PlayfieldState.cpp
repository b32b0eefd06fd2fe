// Playfield part of the snapshot: unclaimed turns, trays of the row and the level's items, with screen
// points.
#include <cmath>

#include "app/Driver.h"
#include "app/Session.h"
#include "engine/core/GameObject.h"
#include "game/playfield/GamePlayMgr.h"
#include "game/playfield/ItemMatch.h"
#include "game/playfield/SpawnTrivaneMgr.h"
#include "game/playfield/TrayController.h"
#include "game/playfield/TrayItemCheck.h"
#include "game/state/GameMgr.h"

namespace Ostrel::Trivane::App {

using nlohmann::json;

json ScreenPoint(Session& s, Engine::Vec3 world);

namespace {
double R(double v) { return std::round(v * 10000.0) / 10000.0; }
json Vec(Engine::Vec3 v) { return json::array({R(v.x), R(v.y), R(v.z)}); }
}  // namespace

void AddPlayfieldState(Session& s, json& out) {
  json turns = json::array(), trays = json::array(), items = json::array();
  GameMgr* gm = GameMgr::Instance(s.Rt().Scene());
  GamePlayMgr* play = gm ? gm->_gamePlayMgr.Get() : nullptr;
  if (play)
    for (auto& t : play->m_Level_List_Items) turns.push_back({{"name", t.nameItem}, {"count", t.numberItem}});

  TrayController* row = play ? play->_gamePlayConfig._trayController.Get() : nullptr;
  if (row) {
    for (auto& ref : row->m_litTray_Instatiate) {
      Engine::GameObject* tray = ref.Get();
      if (!tray) continue;
      auto* check = tray->GetComponentInChildren<TrayItemCheck>(true);
      bool active = tray->ActiveInHierarchy();
      json t{{"name", tray->Name()},
             {"active", active},
             {"world", Vec(tray->Position())},
             {"screen", ScreenPoint(s, tray->Position())}};
      t["kind"] = check ? check->Name_Object_In_Tray : std::string();
      t["have"] = check ? check->Number_Now_Object : 0;
      t["need"] = check ? check->Number_Object_To_Complete : 0;
      t["complete"] = check ? check->isComplete : false;
      // Open: the lid is up and the tray takes items (not while it slides out with its wave).
      t["open"] = check && active && check->_StartSort && !check->isComplete && !row->Return_Is_Wave_Exit();
      trays.push_back(t);
    }
  }

  SpawnTrivaneMgr* spawn = gm ? gm->_spawnTrivaneMgr.Get() : nullptr;
  if (spawn) {
    Engine::GameObject* held =
        play && play->_gamePlayConfig._isMove ? play->_gamePlayConfig._TransNowSelect.Get() : nullptr;
    auto add = [&](Engine::GameObject* o, bool accepted) {
      if (!o || !o->ActiveInHierarchy()) return;
      auto* match = o->GetComponent<ItemMatch>();
      items.push_back({{"id", o->Handle().index},
                       {"name", o->Name()},
                       {"world", Vec(o->Position())},
                       {"screen", ScreenPoint(s, o->Position())},
                       // Accepted items count as on the tray from the moment the tray takes them.
                       {"onTray", accepted || (match && match->isOnTray)},
                       {"held", o == held}});
    };
    for (auto& r : spawn->m_listNowMatch) add(r.Get(), false);
    // An item the magnet reported twice stands twice in the accepted list; list it once.
    std::vector<Engine::GameObject*> seen;
    for (auto& r : spawn->m_listMatched) {
      Engine::GameObject* o = r.Get();
      if (!o || std::find(seen.begin(), seen.end(), o) != seen.end()) continue;
      seen.push_back(o);
      add(o, true);
    }
  }
  out["turns"] = turns;
  out["trays"] = trays;
  out["items"] = items;
}

}  // namespace Ostrel::Trivane::App
