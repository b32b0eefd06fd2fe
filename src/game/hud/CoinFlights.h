// The play screen's coin balance and the coins that fly to it: a closed tray's coins cross the screen to the
// balance, which counts them in as they land and counts up to what the level has earned.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/World.h"

namespace Ostrel::Trivane {

class GameMgr;
class HUD_Play;

class CoinFlights {
 public:
  explicit CoinFlights(HUD_Play& hud) : hud_(hud) {}
  CoinFlights(const CoinFlights&) = delete;
  CoinFlights& operator=(const CoinFlights&) = delete;

  static constexpr float Coin_Flight_Seconds = 0.55f;
  static constexpr float Coin_Flight_Gap = 0.09f;  // between the coins of one tray

  // Shown: listens for the balance and shows it at once, without counting up to it. Hidden: stops listening
  // and drops the coins in the air.
  void OnEnable(GameMgr* game);
  void OnDisable(GameMgr* game);
  // A new level: coins still flying from a level left behind are not this level's.
  void Start_Level();
  // Counts the shown balance towards the one it stands for.
  void Tick_Coin_Now(float dt);

  int Return_Coin_Balance() const;
  void Fly_Coin_Reward(const Engine::ObjectRef& tray);

 private:
  void Event_Coin(int balance);
  void Show_Coin_Now();
  void Cancel_Coin_Flights();
  bool Coin_Target(Engine::Vec2& out) const;

  HUD_Play& hud_;
  int coinShown_ = 0;   // the number the balance shows
  int coinAim_ = 0;     // what it counts up to
  int coinFlying_ = 0;  // coins in the air, not yet counted in
  float coinTick_ = 0;  // fraction of a coin counted so far
  bool coinResync_ = false;
  uint64_t coinSubscription_ = 0;  // the balance's change event, while shown
  std::vector<int32_t> coinTweens_;
};

}  // namespace Ostrel::Trivane
