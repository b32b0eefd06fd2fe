// The player's saved progress: level, coins, boosters and backgrounds, with the notifications that persist them.
#pragma once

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

  // Loads everything from the runtime's store and registers its own persisting handlers first.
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

  // The texture of that name (trimmed comparison), or nullptr.
  TexturePtr Find_BG(const std::string& name) const;

 private:
  Engine::Runtime& runtime_;
};

std::string Trim(const std::string& s);

}  // namespace Ostrel::Trivane
