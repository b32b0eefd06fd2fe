// Bot strategy: finish trays that already hold a kind, open new trays with the kind that has most items in
// sight, lift the top-most item of a pile, and answer every popup the way a player who wants to win would.
#include "app/Bot.h"

#include <algorithm>
#include <iostream>
#include <map>

#include "app/Driver.h"
#include "app/Session.h"
#include "engine/core/GameObject.h"

namespace Ostrel::Trivane::App {

using nlohmann::json;

int Session::RunBot() {
  Bot bot(*this, std::cout);
  return bot.Run(options_.levels) ? 0 : 1;
}

void Bot::Frames(int n) {
  for (int i = 0; i < n && !session_.quitRequested; ++i) session_.StepFrame();
}

bool Bot::Visible(const std::string& path) const {
  for (auto* o : session_.Rt().Scene().FindByPath(path))
    if (o->ActiveInHierarchy()) return true;
  return false;
}

bool Bot::Press(const std::string& path) {
  std::string error;
  return PressElement(session_, path, error);
}

bool Bot::ScreenActive(const json& s, const std::string& key) const {
  if (!s.contains("screens")) return false;
  for (auto& sc : s["screens"])
    if (sc.value("key", "") == key && sc.value("active", false)) return true;
  return false;
}

void Bot::LevelStarted(const json& s) {
  inLevel_ = true;
  levelNumber_ = s.value("level", int64_t{0}) + 1;
  levelStart_ = s.value("time", 0.0);
  waves_ = 0;
  lastOpenTrays_ = 0;
}

void Bot::LevelFinished(const json& s, bool won) {
  if (!inLevel_) return;
  inLevel_ = false;
  ++finished_;
  json line{{"level", levelNumber_},
            {"result", won ? "won" : "failed"},
            {"waves", std::max(waves_, 1)},
            {"earned", s.value("earned", lastEarned_)},
            {"seconds", std::round((s.value("time", 0.0) - levelStart_) * 100.0) / 100.0}};
  out_ << line.dump() << "\n";
  out_.flush();
}

void Bot::UseBoosters(const json& s) {
  // The magnet finishes a claimed tray at once: worth it whenever a tray still misses items.
  if (!s.contains("hud") || !s["hud"].contains("boosters")) return;
  const json& b = s["hud"]["boosters"];
  if (!b.value("magnet", false)) return;
  for (auto& t : s["trays"])
    if (t.value("active", false) && !t.value("kind", std::string()).empty() && !t.value("complete", false) &&
        t.value("have", 0) < t.value("need", 0)) {
      Press("Hud_Play/m_Btn_Hint_Magnet");
      Frames(30);
      return;
    }
}

bool Bot::PlayMove(const json& s) {
  const json& items = s["items"];
  const json& trays = s["trays"];
  auto& rt = session_.Rt();
  // Items under a panel of the interface can't be touched, nor ones a touch just missed; items still high
  // up are falling, so wait for them to land.
  auto reachable = [&](const json& it) {
    if (it.value("onTray", false) || it.value("held", false)) return false;
    Engine::Vec2 p{it["screen"][0].get<float>(), it["screen"][1].get<float>()};
    if (p.x < 0 || p.y < 0 || p.x > rt.AppClock().screenWidth || p.y > rt.AppClock().screenHeight)
      return false;
    if (rt.IsPointerOverUi(p)) return false;
    return !missed_.count(it.value("id", -1)) && it["world"][1].get<double>() < 1.6;
  };
  std::map<std::string, int> inReach;
  for (auto& it : items)
    if (reachable(it)) inReach[it.value("name", std::string())]++;

  std::map<std::string, int> openTrayOfKind;
  std::map<std::string, bool> claimed;
  int emptyTray = -1;
  int activeOpen = 0;
  for (std::size_t i = 0; i < trays.size(); ++i) {
    const json& t = trays[i];
    std::string k = t.value("kind", std::string());
    if (!k.empty()) claimed[k] = true;
    if (!t.value("active", false) || !t.value("open", false) || t.value("complete", false)) continue;
    ++activeOpen;
    if (k.empty()) {
      if (emptyTray < 0) emptyTray = int(i);
    } else if (t.value("have", 0) < t.value("need", 0)) {
      openTrayOfKind[k] = int(i);
    }
  }
  if (activeOpen > lastOpenTrays_ && lastOpenTrays_ == 0) ++waves_;
  lastOpenTrays_ = activeOpen;

  // Which kind to carry: one a tray already holds, else the unclaimed kind with most items in reach.
  std::string kind;
  int trayIndex = -1;
  int best = 0;
  for (auto& [k, idx] : openTrayOfKind)
    if (inReach.count(k) && inReach[k] > best) {
      best = inReach[k];
      kind = k;
      trayIndex = idx;
    }
  if (kind.empty() && emptyTray >= 0) {
    std::map<std::string, bool> unclaimed;
    for (auto& t : s["turns"]) unclaimed[t.value("name", std::string())] = true;
    for (auto& [k, n] : inReach)
      if (!claimed.count(k) && (unclaimed.empty() || unclaimed.count(k)) && n > best) {
        best = n;
        kind = k;
      }
    trayIndex = emptyTray;
  }
  if (kind.empty()) {
    missed_.clear();  // piles shift: what was out of reach may be reachable again
    return false;
  }
  // The top-most item of that kind is the least likely to be covered by another.
  const json* pick = nullptr;
  for (auto& it : items)
    if (it.value("name", std::string()) == kind && reachable(it))
      if (!pick || it["world"][1].get<double>() > (*pick)["world"][1].get<double>()) pick = &it;
  if (!pick) return false;
  Engine::Vec2 from{pick->at("screen")[0].get<float>(), pick->at("screen")[1].get<float>()};
  const json& tray = trays[std::size_t(trayIndex)];
  Engine::Vec2 to{tray["screen"][0].get<float>(), tray["screen"][1].get<float>()};

  session_.QueueTouch(Engine::TouchPhase::Began, from);
  Frames(1);
  // Another item may lie on top: carry whatever was lifted where it belongs.
  json now = BuildSnapshot(session_);
  std::string held;
  int heldId = -1;
  for (auto& it : now["items"])
    if (it.value("held", false)) {
      held = it.value("name", std::string());
      heldId = it.value("id", -1);
    }
  if (held.empty()) {
    session_.QueueTouch(Engine::TouchPhase::Ended, from);
    Frames(2);
    missed_.insert(pick->value("id", -1));
    if (std::getenv("BOT_DEBUG"))
      std::cerr << "bot: missed " << kind << " at " << from.x << "," << from.y << "\n";
    return true;
  }
  missed_.clear();
  if (held != kind) {
    int target = -1;
    for (std::size_t i = 0; i < trays.size(); ++i) {
      const json& t = trays[i];
      if (t.value("active", false) && t.value("open", false) && !t.value("complete", false) &&
          t.value("kind", std::string()) == held && t.value("have", 0) < t.value("need", 0))
        target = int(i);
    }
    bool heldClaimed = false;
    for (auto& t : trays) heldClaimed |= t.value("kind", std::string()) == held;
    if (target < 0 && !heldClaimed && emptyTray >= 0) target = emptyTray;
    if (target < 0) {
      // Nowhere to put it yet: set it down on the far side of the playfield, out of the way.
      to = {from.x, std::min(from.y + 200.0f, float(session_.Rt().AppClock().screenHeight) * 0.8f)};
    } else {
      to = {trays[std::size_t(target)]["screen"][0].get<float>(),
            trays[std::size_t(target)]["screen"][1].get<float>()};
    }
  }
  const int steps = 8;
  for (int i = 1; i <= steps; ++i) {
    session_.QueueTouch(Engine::TouchPhase::Moved, from + (to - from) * (float(i) / steps));
    Frames(1);
  }
  Frames(2);  // let the item settle over the tray before letting go
  session_.QueueTouch(Engine::TouchPhase::Ended, to);
  Frames(1);
  // Watch it fall: a player waits to see it land before reaching for the next one.
  for (int i = 0; i < 60; ++i) {
    Frames(2);
    json after = BuildSnapshot(session_);
    bool settled = true;
    for (auto& it : after["items"])
      if (it.value("id", -2) == heldId)
        settled = it.value("onTray", false) || it["world"][1].get<double>() < 1.2;
    if (settled) break;
  }
  if (std::getenv("BOT_DEBUG")) {
    json after = BuildSnapshot(session_);
    for (auto& it : after["items"])
      if (it.value("id", -2) == heldId)
        std::cerr << "bot: t=" << after.value("time", 0.0) << " moved " << held << " (wanted " << kind
                  << ") onTray=" << it.value("onTray", false) << " at " << it["world"].dump() << "\n";
  }
  return true;
}

bool Bot::Run(int levels) {
  auto& rt = session_.Rt();
  // A generous budget: a level never needs more than a few waves of 60 s plus popups.
  const double budget = rt.AppClock().time + double(levels) * 900.0;
  while (finished_ < levels && !session_.quitRequested) {
    if (rt.AppClock().time > budget) {
      std::cerr << "bot: no progress within the time budget\n";
      return false;
    }
    json s = BuildSnapshot(session_);
    if (inLevel_) lastEarned_ = s.value("earned", lastEarned_);
    if (ScreenActive(s, "Popup_Rate")) {
      LevelFinished(s, true);
      if (!Press("Popup_Rate/m_Btn_Later")) Frames(5);
      Frames(20);
    } else if (ScreenActive(s, "Popup_Complete")) {
      LevelFinished(s, true);
      if (Visible("Popup_Complete/m_Button_Reward") && s["ads"].value("ready", false))
        Press("Popup_Complete/m_Button_Reward");
      else if (Visible("Popup_Complete/m_Button_Continue"))
        Press("Popup_Complete/m_Button_Continue");
      Frames(30);
    } else if (ScreenActive(s, "Popup_End")) {
      LevelFinished(s, false);
      if (!Press("Popup_End/m_Btn_TryAgain")) Frames(5);
      Frames(30);
    } else if (ScreenActive(s, "Popup_TimeOut")) {
      if (Visible("Popup_TimeOut/m_Btn_Reward"))
        Press("Popup_TimeOut/m_Btn_Reward");
      else if (Visible("Popup_TimeOut/m_Btn_Continue"))
        Press("Popup_TimeOut/m_Btn_Continue");
      Frames(30);
    } else if (ScreenActive(s, "Popup_Pause")) {
      Press("Popup_Pause/m_Btn_Play");
      Frames(20);
    } else if (ScreenActive(s, "Hud_Store")) {
      Press("Hud_Store/m_Btn_Home");
      Frames(20);
    } else if (ScreenActive(s, "Hud_Play") && s.contains("hud") && s["hud"].value("panel", "") == "start") {
      if (Visible("Hud_Play/m_Play")) {
        inLevel_ = false;  // the start panel's play button starts the level afresh
        Press("Hud_Play/m_Play");
      }
      Frames(20);
    } else if (s.value("isPlay", false)) {
      // Next level and retry start straight from their popups: a level begins wherever play begins.
      if (!inLevel_) LevelStarted(s);
      UseBoosters(s);
      if (!PlayMove(s)) Frames(10);
    } else {
      Frames(10);
    }
  }
  return finished_ >= levels;
}

}  // namespace Ostrel::Trivane::App
