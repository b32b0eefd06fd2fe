// The player's saved progress: level, coins, boosters and backgrounds, with the notifications that persist
// them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Resources.h"

namespace Ostrel::Engine {
class Runtime;
}

namespace Ostrel::Trivane {

class GameDataMgr {
 public:
  static constexpr const char* Key_Data_Game_Level = "Key_Data_Game_Level";
  static constexpr const char* Key_Data_Coin_Now = "Key_Data_Coin_Now";
  static constexpr const char* Key_Data_BG_Now = "Key_Data_BG_Now";
  static constexpr const char* Key_Data_BG_Active = "Key_Data_BG_Active";
  static constexpr const char* Key_Data_Magnet_Number = "Key_Data_Magnet_Number";
  static constexpr const char* Key_Data_Direction_Number = "Key_Data_Direction_Number";
  static constexpr const char* Key_Data_Time_Number = "Key_Data_Time_Number";
  // The coin balance that the reward of the last won level brings, saved at the win and removed once the
  // reward is paid: a game closed before that pays it at the next start.
  static constexpr const char* Key_Data_Coin_Pending = "Key_Data_Coin_Pending";
  // The best stars won at each level index, one digit from 0 to 3 a level, oldest first ("321" for levels 1
  // to 3 won with 3, 2 and 1 stars). Saves from before it have no stars for their earlier levels.
  static constexpr const char* Key_Data_Stars = "Key_Data_Stars";
  // Levels past this many keep no stars: the value stays small however far a player gets.
  static constexpr int Max_Stars_Kept = 100000;

  using TexturePtr = std::shared_ptr<const Engine::Texture>;

  std::vector<TexturePtr> _array_BG;
  Engine::Delegate<int> Event_Coin_Change;
  Engine::Delegate<int> Event_Magnet_Change;
  Engine::Delegate<int> Event_Time_Change;
  Engine::Delegate<int> Event_Direction_Change;
  Engine::Delegate<> Event_Level_Complete;
  Engine::Delegate<const std::string&> Event_BG_Change;
  int m_Number_Level_Now = 0;
  int m_Number_Coin = 0;
  int m_Number_Magnet = 0;
  int m_Number_TimeFrezze = 0;
  int m_Number_Hand_Direction = 0;
  std::string m_Name_BG_now;
  std::vector<std::string> m_Name_BG_Active;
  TexturePtr m_Background_Now;
  std::vector<int> m_Stars;            // best stars won at each level index; 0 for one never won
  bool m_Last_Stars_New_Best = false;  // the last level won beat a record it already had

  // Loads everything from the runtime's store and registers its own persisting handlers first. A saved level,
  // coin balance or booster count below 0 is read as 0 (with a log line); a reward still owed is paid.
  explicit GameDataMgr(Engine::Runtime& runtime);
  GameDataMgr(const GameDataMgr&) = delete;
  GameDataMgr& operator=(const GameDataMgr&) = delete;

  void Event_Coin(int value);
  void Event_Level();
  void Event_BG(const std::string& name);
  void Event_Direction(int value);
  void Event_Magnet(int value);
  void Event_TimeFrezze(int value);
  void Event_Unlock_BG(const std::string& name);

  // The level just won pays `reward` coins on top of the current balance once its popup is left; until then
  // that is saved as owed. Called again with the tripled amount after a rewarded video.
  void Func_Hold_Reward(int reward);
  // The owed reward has been added to the balance.
  void Func_Reward_Paid();

  // Keeps `stars` as the best of level index `level` if it beats the record, and writes the record (call it
  // inside the win's batch, so the stars and the level advance reach the disk together).
  void Func_Record_Stars(int level, int stars);
  // The best stars of a level index; 0 for one never won.
  int Return_Stars(int level) const;

  // The texture of that name (trimmed comparison), or nullptr.
  TexturePtr Find_BG(const std::string& name) const;

 private:
  Engine::Runtime& runtime_;
};

std::string Trim(const std::string& s);

// The nearest 32-bit int: coins, rewards and counts stop at the ends of the range instead of wrapping.
int ClampToInt(int64_t value);

}  // namespace Ostrel::Trivane
