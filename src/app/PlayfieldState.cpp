// Playfield part of the snapshot: unclaimed turns, trays of the row and the level's items.
#include "app/Driver.h"
#include "app/Session.h"

namespace Ostrel::Trivane::App {

using nlohmann::json;

void AddPlayfieldState(Session&, json& out) {
  out["turns"] = json::array();
  out["trays"] = json::array();
  out["items"] = json::array();
}

}  // namespace Ostrel::Trivane::App
