// The bot: plays like a good player through the same touches a player makes, reading only what is on screen.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>

namespace Ostrel::Trivane::App {

class Session;

class Bot {
 public:
  Bot(Session& session, std::ostream& out) : session_(session), out_(out) {}
  // Plays until `levels` levels have finished (won or failed); false if the game stopped making progress.
  bool Run(int levels);

 private:
  void Frames(int n);
  bool Press(const std::string& path);
  bool Visible(const std::string& path) const;
  bool ScreenActive(const nlohmann::json& s, const std::string& key) const;
  // One pick-carry-drop move; false when no move was possible.
  bool PlayMove(const nlohmann::json& s);
  void UseBoosters(const nlohmann::json& s);
  void LevelStarted(const nlohmann::json& s);
  void LevelFinished(const nlohmann::json& s, bool won);

  Session& session_;
  std::ostream& out_;
  bool inLevel_ = false;
  int64_t levelNumber_ = 0;  // one-based, as the HUD shows it: one past the highest saved level too
  double levelStart_ = 0;
  int waves_ = 0;
  int lastOpenTrays_ = 0;
  int finished_ = 0;
  int lastEarned_ = 0;
  std::set<int> missed_;  // items a touch just failed to lift
};

}  // namespace Ostrel::Trivane::App
