// Saved progress: every change is written to the store by the model's own handler at once.
#include "game/state/GameDataMgr.h"

#include <algorithm>
#include <climits>

#include "engine/Runtime.h"
#include "engine/core/Log.h"

namespace Ostrel::Trivane {

// Loads the saved progress into memory and writes each later change back to the store. The
// constructor reads the counts, settles a reward still owed, parses the stars and the unlocked
// backgrounds, and only then registers the handlers through which most later changes are saved.
// Stars, unlocked backgrounds and the owed reward are saved by direct calls instead. A win's
// reward is held as a target balance, not as an amount, which is what keeps it from being paid
// twice.
int ClampToInt(int64_t value) { return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : int(value); }

namespace {
// Levels, coins and boosters never go below 0; a saved value that does is read as 0.
int ReadCount(const Engine::KeyValues& store, const char* key) {
  int value = store.GetInt(key, 0);
  if (value >= 0) return value;
  Engine::Log::Warning(std::string("saved ") + key + " of " + std::to_string(value) +
                       " is below 0; read as 0");
  return 0;
}
}  // namespace

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(ws);
  // For " bg2 " b is 1 and e is 3, so three characters are taken from index 1.
  return s.substr(b, e - b + 1);
}

GameDataMgr::GameDataMgr(Engine::Runtime& runtime) : runtime_(runtime) {
  auto store = runtime_.Store();
  m_Number_Level_Now = ReadCount(store, Key_Data_Game_Level);
  m_Number_Coin = ReadCount(store, Key_Data_Coin_Now);
  m_Name_BG_now = store.GetString(Key_Data_BG_Now, "bg1");
  m_Number_Magnet = ReadCount(store, Key_Data_Magnet_Number);
  m_Number_TimeFrezze = ReadCount(store, Key_Data_Time_Number);
  m_Number_Hand_Direction = ReadCount(store, Key_Data_Direction_Number);
  if (store.HasKey(Key_Data_Coin_Pending)) {
    // The last level's result popup was never left: its coins are paid now. A balance already at the owed one
    // means it was paid just before the game ended.
    int owed = store.GetInt(Key_Data_Coin_Pending, 0);
    // With 100 coins and a reward of 40 the key holds 140. A saved balance of 100 is raised to
    // 140; one already at 140 is left alone.
    if (owed > m_Number_Coin) {
      Engine::Log::Info("paid the coins of the last level played: " +
                        std::to_string(int64_t(owed) - m_Number_Coin) + " coins");
      m_Number_Coin = owed;
      // The new balance is stored before the owed key is removed; in the other order, stopping
      // between the two would lose the reward.
      store.SetInt(Key_Data_Coin_Now, owed);
    }
    store.DeleteKey(Key_Data_Coin_Pending);
  }

  const std::string stars = store.GetString(Key_Data_Stars, "");
  // The whole text is checked before any of it is used, so c - '0' below can only give 0 to 3. An
  // empty text passes and yields no stars.
  if (stars.size() <= std::size_t(Max_Stars_Kept) && stars.find_first_not_of("0123") == std::string::npos) {
    m_Stars.reserve(stars.size());
    for (char c : stars) m_Stars.push_back(c - '0');
  } else {
    // A damaged record costs only the stars shown; it is written again whole at the next win.
    Engine::Log::Warning(std::string("saved ") + Key_Data_Stars +
                         " is not a row of digits from 0 to 3; no stars are shown");
  }

  std::string active = store.GetString(Key_Data_BG_Active, "bg1");
  std::size_t start = 0;
  // Splits at commas: "bg1, bg2" gives "bg1" and "bg2", and empty pieces are dropped. The loop
  // ends at the piece that has no comma after it.
  while (start <= active.size()) {
    std::size_t comma = active.find(',', start);
    std::string piece =
        Trim(active.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!piece.empty()) m_Name_BG_Active.push_back(piece);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }

  Event_Coin_Change.Add(this, &GameDataMgr::Event_Coin);
  Event_Level_Complete.Add(this, &GameDataMgr::Event_Level);
  Event_BG_Change.Add(this, &GameDataMgr::Event_BG);
  Event_Direction_Change.Add(this, &GameDataMgr::Event_Direction);
  Event_Magnet_Change.Add(this, &GameDataMgr::Event_Magnet);
  Event_Time_Change.Add(this, &GameDataMgr::Event_TimeFrezze);

  _array_BG = runtime_.Content().LoadAll<const Engine::Texture>("BG");
  // If no texture has the saved name, m_Background_Now stays null here.
  for (auto& t : _array_BG)
    if (t->name == m_Name_BG_now) {
      m_Background_Now = t;
      break;
    }
}

GameDataMgr::TexturePtr GameDataMgr::Find_BG(const std::string& name) const {
  std::string want = Trim(name);
  for (auto& t : _array_BG)
    if (Trim(t->name) == want) return t;
  return nullptr;
}

// Only saves: whoever raises the event must already have changed m_Number_Coin, unlike the booster
// handlers below, which assign their count themselves.
void GameDataMgr::Event_Coin(int value) { runtime_.Store().SetInt(Key_Data_Coin_Now, value); }

void GameDataMgr::Event_Level() {
  if (m_Number_Level_Now < INT_MAX) m_Number_Level_Now += 1;
  runtime_.Store().SetInt(Key_Data_Game_Level, m_Number_Level_Now);
}

void GameDataMgr::Event_BG(const std::string& name) {
  // An unknown name keeps the texture already shown. GameMgr's own handler for this event reads
  // m_Background_Now, so it has to be set here first.
  if (auto t = Find_BG(name)) m_Background_Now = t;
  runtime_.Store().SetString(Key_Data_BG_Now, name);
}

void GameDataMgr::Event_Direction(int value) {
  m_Number_Hand_Direction = value;
  runtime_.Store().SetInt(Key_Data_Direction_Number, value);
}

void GameDataMgr::Event_Magnet(int value) {
  m_Number_Magnet = value;
  runtime_.Store().SetInt(Key_Data_Magnet_Number, value);
}

void GameDataMgr::Event_TimeFrezze(int value) {
  m_Number_TimeFrezze = value;
  Engine::Log::Info(std::to_string(value));
  runtime_.Store().SetInt(Key_Data_Time_Number, value);
}

void GameDataMgr::Event_Unlock_BG(const std::string& name) {
  // Duplicates are not filtered, and a name must not contain a comma, since the constructor splits
  // the saved list there.
  m_Name_BG_Active.push_back(Trim(name));
  std::string joined;
  for (std::size_t i = 0; i < m_Name_BG_Active.size(); ++i) {
    if (i) joined += ",";
    joined += m_Name_BG_Active[i];
  }
  runtime_.Store().SetString(Key_Data_BG_Active, joined);
}

int GameDataMgr::Return_Stars(int level) const {
  return level >= 0 && std::size_t(level) < m_Stars.size() ? m_Stars[std::size_t(level)] : 0;
}

void GameDataMgr::Func_Record_Stars(int level, int stars) {
  stars = std::clamp(stars, 0, 3);
  const int before = Return_Stars(level);
  // Set before the early return, so a win that beats nothing clears the mark of an earlier one.
  // Going from 2 stars to 3 counts as a new best; a first win, from 0, does not.
  m_Last_Stars_New_Best = before > 0 && stars > before;
  if (level < 0 || level >= Max_Stars_Kept || stars <= before) return;
  // Levels skipped on the way are filled with 0: recording index 4 in a list of 2 makes it 5 long,
  // with 0 at indexes 2 and 3.
  if (std::size_t(level) >= m_Stars.size()) m_Stars.resize(std::size_t(level) + 1, 0);
  m_Stars[std::size_t(level)] = stars;
  std::string text(m_Stars.size(), '0');
  for (std::size_t i = 0; i < m_Stars.size(); ++i) text[i] = char('0' + m_Stars[i]);
  runtime_.Store().SetString(Key_Data_Stars, text);
}

void GameDataMgr::Func_Hold_Reward(int reward) {
  // The sum is made in 64 bits and then clamped, so it cannot wrap. It starts from the unpaid
  // balance and overwrites the key: with 100 coins, holding 40 and then 120 leaves 220, not 260.
  runtime_.Store().SetInt(Key_Data_Coin_Pending,
                          ClampToInt(int64_t(m_Number_Coin) + (reward > 0 ? reward : 0)));
}

void GameDataMgr::Func_Reward_Paid() { runtime_.Store().DeleteKey(Key_Data_Coin_Pending); }

}  // namespace Ostrel::Trivane
