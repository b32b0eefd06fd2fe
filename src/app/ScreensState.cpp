// Screens' part of the driver: the snapshot fields of screens, HUD, ads and store, and press and ads commands.
#include "app/Driver.h"
#include "app/Session.h"
#include "game/screens/PopupMgr.h"

namespace Ostrel::Trivane::App {

using nlohmann::json;

void AddScreensState(Session& s, json& out) {
  (void)s;
  json screens = json::array();
  if (PopupMgr* pm = PopupMgr::Instance())
    for (auto& [key, ref] : pm->Screens()) screens.push_back({{"key", key}, {"active", ref && ref->ActiveInHierarchy()}});
  out["screens"] = screens;
  out["timeLeft"] = 60.0;
}

bool PressElement(Session&, const std::string&, std::string& error) {
  error = "press is not available yet";
  return false;
}

bool DeliverAdsEvent(Session&, const std::string&, std::string& error) {
  error = "ads is not available yet";
  return false;
}

}  // namespace Ostrel::Trivane::App
