// Shared helpers of the end-to-end tests: starting a driven game and telling apart missing features.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GameProcess.h"

namespace TrivaneE2e {

using nlohmann::json;

// The options nearly every driven test runs with: no window, a fixed seed (unless `extra` gives one), its own
// data folder.
inline std::vector<std::string> HeadlessArgs(const TempDir& data, std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"--headless", "--data-dir", data.Path()};
  bool seeded = false;
  for (auto& a : extra) seeded |= a == "--seed" || a.rfind("--seed=", 0) == 0;
  if (!seeded) args.insert(args.end(), {"--seed", "1"});
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Starts a driven game or fails the current test (use with ASSERT_NO_FATAL_FAILURE).
inline void StartDriven(GameProcess& game, const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {}) {
  std::string error;
  Launch launch;
  launch.args = args;
  launch.env = env;
  ASSERT_TRUE(game.Start(launch, error)) << error;
}

// Every byte of a file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline json State(GameProcess& game) {
  json s = game.Send({{"cmd", "state"}});
  EXPECT_EQ(s.value("ok", false), true) << s.dump();
  return s;
}

inline json Step(GameProcess& game, long long frames) {
  json a = game.Send({{"cmd", "step"}, {"frames", frames}});
  EXPECT_EQ(a.value("ok", false), true) << a.dump();
  return a;
}

inline bool IsNotAvailable(const json& answer) {
  return answer.value("ok", true) == false &&
         answer.value("error", std::string()).find("not available") != std::string::npos;
}

// Empty when the game's screens work; otherwise what is wrong with them: press answers "not available", or no
// screen has been made even after the first frame (start-up always opens the splash). The probe path matches
// nothing, so it taps nothing.
inline std::string ScreensMissing(GameProcess& game) {
  json a = game.Send({{"cmd", "press"}, {"path", "E2e_Probe_Matches_Nothing"}});
  if (IsNotAvailable(a))
    return "screens are not in the game yet: press answers \"" + a.value("error", "") + "\"";
  json s = game.Send({{"cmd", "state"}});
  if (s.value("frame", 0) == 0) {
    game.Send({{"cmd", "step"}, {"frames", 1}});
    s = game.Send({{"cmd", "state"}});
  }
  if (s.contains("screens") && s["screens"].is_array() && s["screens"].empty()) {
    std::string why = "no screen exists after the first frame";
    for (auto& line : SplitLines(game.Stderr()))
      if (line.find("screen") != std::string::npos) why += "; the game said: " + line;
    return why;
  }
  return {};
}

// Skips the test when `reasonExpr` is not empty: only for what the machine may lack (the right to mount, an
// immutable flag), never for a part of the game.
#define E2E_SKIP_IF(reasonExpr)                        \
  do {                                                 \
    std::string e2eReason = reasonExpr;                \
    if (!e2eReason.empty()) GTEST_SKIP() << e2eReason; \
  } while (0)

// Stops the test with a failure when the screens it plays through do not work.
#define E2E_REQUIRE_SCREENS(game)                       \
  do {                                                  \
    const std::string e2eReason = ScreensMissing(game); \
    ASSERT_TRUE(e2eReason.empty()) << e2eReason;        \
  } while (0)

// The screen entry of `key`, or null.
inline json ScreenEntry(const json& state, const std::string& key) {
  if (state.contains("screens") && state["screens"].is_array())
    for (auto& s : state["screens"])
      if (s.value("key", "") == key) return s;
  return nullptr;
}

inline bool ScreenActive(const json& state, const std::string& key) {
  json s = ScreenEntry(state, key);
  return s.is_object() && s.value("active", false);
}

// Steps in small slices until `done(state)` holds or `maxFrames` ran; returns the last state.
template <typename Pred>
json StepUntil(GameProcess& game, Pred done, int maxFrames, int slice = 10) {
  json s = State(game);
  for (int ran = 0; !done(s) && ran < maxFrames; ran += slice) {
    json a = game.Send({{"cmd", "step"}, {"frames", slice}});
    if (!a.value("ok", false)) break;
    s = State(game);
  }
  return s;
}

// What is wrong with the shape of a state snapshot, one text per fault; empty when it matches the contract.
// The HUD, ads and store parts are checked only when `withUi` is set.
inline std::vector<std::string> SnapshotProblems(const json& s, bool withUi) {
  std::vector<std::string> problems;
  auto bad = [&](const std::string& what) { problems.push_back(what); };
  auto check = [&](const json& obj, const std::string& where, const char* field, auto isType,
                   const char* type) {
    if (!obj.is_object() || !obj.contains(field))
      bad(where + field + " is missing");
    else if (!isType(obj.at(field)))
      bad(where + field + " is not " + type + ": " + obj.at(field).dump());
  };
  auto isBool = [](const json& v) { return v.is_boolean(); };
  auto isInt = [](const json& v) { return v.is_number_integer(); };
  auto isNum = [](const json& v) { return v.is_number(); };
  auto isStr = [](const json& v) { return v.is_string(); };
  auto isObj = [](const json& v) { return v.is_object(); };
  auto isArr = [](const json& v) { return v.is_array(); };
  auto isPoint = [](std::size_t n) {
    return [n](const json& v) {
      if (!v.is_array() || v.size() != n) return false;
      for (auto& x : v)
        if (!x.is_number()) return false;
      return true;
    };
  };
  auto each = [&](const char* field, auto fn) {
    if (s.contains(field) && s[field].is_array())
      for (std::size_t i = 0; i < s[field].size(); ++i)
        fn(s[field][i], std::string(field) + "[" + std::to_string(i) + "].");
  };

  check(s, "", "ok", isBool, "a bool");
  check(s, "", "frame", isInt, "an integer");
  check(s, "", "time", isNum, "a number");
  for (const char* f : {"level", "coins", "earned"}) check(s, "", f, isInt, "an integer");
  for (const char* f : {"isPlay", "isCountTime"}) check(s, "", f, isBool, "a bool");
  check(s, "", "timeLeft", isNum, "a number");
  check(s, "", "boosters", isObj, "an object");
  for (const char* f : {"hand", "magnet", "freeze"})
    check(s.value("boosters", json::object()), "boosters.", f, isInt, "an integer");
  check(s, "", "settings", isObj, "an object");
  for (const char* f : {"music", "vibration", "rated", "tutorial"})
    check(s.value("settings", json::object()), "settings.", f, isBool, "a bool");
  check(s, "", "background", isStr, "a string");
  for (const char* f : {"turns", "trays", "items", "screens"}) check(s, "", f, isArr, "an array");
  each("turns", [&](const json& t, const std::string& w) {
    check(t, w, "name", isStr, "a string");
    check(t, w, "count", isInt, "an integer");
  });
  each("trays", [&](const json& t, const std::string& w) {
    check(t, w, "name", isStr, "a string");
    check(t, w, "kind", isStr, "a string");
    for (const char* f : {"active", "complete", "open"}) check(t, w, f, isBool, "a bool");
    for (const char* f : {"have", "need"}) check(t, w, f, isInt, "an integer");
    check(t, w, "world", isPoint(3), "[x, y, z]");
    check(t, w, "screen", isPoint(2), "[x, y]");
  });
  each("items", [&](const json& t, const std::string& w) {
    check(t, w, "id", isInt, "an integer");
    check(t, w, "name", isStr, "a string");
    check(t, w, "world", isPoint(3), "[x, y, z]");
    check(t, w, "screen", isPoint(2), "[x, y]");
    for (const char* f : {"onTray", "held"}) check(t, w, f, isBool, "a bool");
  });
  each("screens", [&](const json& t, const std::string& w) {
    check(t, w, "key", isStr, "a string");
    check(t, w, "active", isBool, "a bool");
  });
  if (!withUi) return problems;

  check(s, "", "hud", isObj, "an object");
  json hud = s.value("hud", json::object());
  check(hud, "hud.", "panel", isStr, "a string");
  if (hud.contains("panel") && hud["panel"] != "start" && hud["panel"] != "main")
    bad("hud.panel is neither \"start\" nor \"main\": " + hud["panel"].dump());
  for (const char* f : {"levelText", "timeText"}) check(hud, "hud.", f, isStr, "a string");
  check(hud, "hud.", "fill", isNum, "a number");
  check(hud, "hud.", "frozen", isBool, "a bool");
  check(hud, "hud.", "boosters", isObj, "an object");
  for (const char* f : {"hand", "magnet", "freeze"})
    check(hud.value("boosters", json::object()), "hud.boosters.", f, isBool, "a bool");
  check(s, "", "ads", isObj, "an object");
  check(s.value("ads", json::object()), "ads.", "ready", isBool, "a bool");
  check(s, "", "store", isArr, "an array");
  each("store", [&](const json& t, const std::string& w) {
    check(t, w, "name", isStr, "a string");
    for (const char* f : {"unlocked", "current"}) check(t, w, f, isBool, "a bool");
  });
  return problems;
}

inline std::string JoinLines(const std::vector<std::string>& lines) {
  std::string s;
  for (auto& l : lines) s += "  " + l + "\n";
  return s;
}

}  // namespace TrivaneE2e
