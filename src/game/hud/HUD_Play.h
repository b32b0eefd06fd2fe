// The in-level screen: start panel with the play button, the play panel with level number, row counter, wave
// clock, coin balance, earned coins and the booster, pause and store buttons. It owns the wave clock, the
// boosters and the coin flights, each in a class of its own; its methods are the entry points that hand on to
// them.
#pragma once

#include <cstdint>

#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/NodeFields.h"
#include "engine/ui/RectTransform.h"
#include "foundation/BehaviourController.h"
#include "game/hud/Boosters.h"
#include "game/hud/CoinFlights.h"
#include "game/hud/WaveClock.h"
#include "game/screens/IPopUp.h"

namespace Ostrel::Trivane {

class GameMgr;
class PopupMgr;
class TrayController;

class HUD_Play : public Engine::Handles<HUD_Play, OstrelBase::Base::Controller::BehaviourController>,
                 public IPopUp {
 public:
  // Its fields, bound to the nodes of its layout that carry their names.
  static const Engine::NodeFields& Fields();
  Engine::ObjectRef m_hud_Main;
  Engine::ObjectRef m_hud_Start;
  Engine::Ref<Engine::Text> m_Text_Level;
  Engine::Ref<Engine::Text> m_Text_Time;
  Engine::Ref<Engine::Text> m_Text_Gold;
  Engine::Ref<Engine::Text> m_Text_Combo;  // a word over the row when trays close within moments of another
  Engine::Ref<Engine::Text> m_Text_Coin_Now;  // the coin balance beside the coin icon
  Engine::Ref<Engine::Text> m_Text_Row;  // "Row 2/5": the level's row of trays in play and how many it has
  Engine::ObjectRef m_Coin_Flight;       // holds the small coins that fly from a closed tray to the balance
  Engine::Ref<Engine::Image> m_Image_Time;
  Engine::Ref<Engine::Image> m_Image_Freeze_Time;
  // The freeze's own countdown by the clock: a ring that empties over the freeze, on a badge shown only while
  // the freeze holds the clock.
  Engine::ObjectRef m_Freeze_Ring;
  Engine::Ref<Engine::Image> m_Image_Freeze_Ring;
  Engine::Ref<Engine::RawImage> m_rawImage_Bg;
  Engine::Ref<Engine::Button> m_Play;
  Engine::Ref<Engine::Button> m_Btn_Hint_Hand;
  Engine::Ref<Engine::Button> m_Btn_Hint_Time;
  Engine::Ref<Engine::Button> m_Btn_Hint_Magnet;
  Engine::Ref<Engine::Button> m_Btn_Gold;
  Engine::Ref<Engine::Button> m_Btn_Pause;
  Engine::Ref<Engine::Button> m_Btn_Shop;
  Engine::Ref<Engine::RectTransform> m_Rect_Hand_Hint_Obj;
  Engine::Ref<Engine::RectTransform> m_Rect_Hand_Hint_Tray;
  Engine::ObjectRef m_Image_HandHelp;
  // The tutorial's caption: how to move an item while the hand shows it, then what a tray takes.
  Engine::ObjectRef m_Tutorial_Caption;
  Engine::Ref<Engine::Text> m_Text_Tutorial;
  static constexpr float Tutorial_Kinds_Seconds = 4.0f;
  bool isShowTimeOut = true;
  bool isUseMagnet = false;
  float m_Time_Turn = 60.0f;
  float m_TimeNext_ShowHint = 0;

  static Engine::HandlerList Message_Handlers();
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // IPopUp: a fresh wave clock and texts.
  void Init() override;
  void Click_Start();
  void Pause_Game();
  void Click_Shop();
  void Open_Start();
  void Revive_Level();
  void Show_Coin_Reward();
  // "Nice!", "Great!" or "Amazing!" over the tray row, by how many trays closed in a quick run (2, 3, 4+).
  void Show_Combo(int trays);
  // Shows the tutorial caption with that text key; an empty key hides it.
  void Show_Tutorial_Caption(const char* key);
  void Event_Change_BG(const std::string& key);
  void Event_Tutorial();
  static std::string Time_Convert(float timeConvert);

  // Rows: the waves of trays a level is played in, each of up to Trays_Per_Row turns.
  static constexpr int Trays_Per_Row = 4;
  struct Row_Count {
    int now = 1;    // the row in play, counted from 1
    int total = 1;  // how many rows the level has
  };
  // From the level's turns and the turns that were still unclaimed when the row in play came in.
  static Row_Count Return_Row(int turnsTotal, int turnsLeftAtRowStart);
  // The row of the level in play, from the spawner's turns, the unclaimed ones and the row's claims.
  Row_Count Return_Row_Now() const;
  static Engine::TextArgs Row_Args(Row_Count row);  // the parts of "hud.row"

  // The balance the coin counter stands for: the saved coins plus, while a level is played, the coins its
  // closed trays have earned (they are paid when the level ends).
  int Return_Coin_Balance() const;
  // Sends the coins of the tray that just closed flying from it to the balance, which counts them in as they
  // land. Only a picture: the coins are already earned.
  void Fly_Coin_Reward(const Engine::ObjectRef& tray);

  // The share of the level's clock still unused (0 to 1): the seconds the clock counted in this level against
  // a minute for each of its rows.
  float Return_Time_Left_Share() const;
  // The clock ran out at least once in this level (a revive kept it going).
  bool Return_Clock_Ran_Out() const { return clock_.Return_Clock_Ran_Out(); }

  // Boosters.
  void Click_Hint_Hand();
  void Click_Hint_Magnet();
  void Click_Hint_Time();
  void Hint_Open_Random();
  void Hint_Hand();
  void CallBack_Hint_Hand();
  void Hint_Time();
  void Continue_Time();
  void Hint_Magnet();
  void Hint_Hand_Tutorial();

  // The freeze stopped the clock and nothing else has taken it over since.
  bool Is_Freeze_Holding_Clock() const { return clock_.Is_Freeze_Holding_Clock(); }

  // The parts it owns.
  WaveClock& Clock() { return clock_; }
  Boosters& Booster_Panel() { return boosters_; }
  CoinFlights& Coins() { return coins_; }

 private:
  // The play button names the level it starts ("Level 12").
  void Show_Start_Level();
  friend class WaveClock;
  friend class Boosters;
  friend class CoinFlights;
  // Shared by the parts.
  static bool Tutorial_On(const GameMgr* game);
  // The tray row in play, the game's own or the playfield's.
  static TrayController* Tray_Row(GameMgr* game);
  static void Show_Button(const Engine::Ref<Engine::Button>& button, bool active);
  void Open_Popup(Engine::ObjectRef PopupMgr::*slot, const char* key) const;
  bool Screen_Point_Of(const Engine::GameObject& object, Engine::Vec3& out) const;

  WaveClock clock_{*this};
  Boosters boosters_{*this};
  CoinFlights coins_{*this};

  Engine::Ref<GameMgr> gameMgr_;
  bool tutorialSubscribed_ = false;
  bool bgSubscribed_ = false;

  void Show_Row();
  // A new level started since the last look: its clock account and the coin counter start afresh.
  void Follow_Level_Start();

  Row_Count rowShown_{0, 0};
  int32_t comboFade_ = 0;  // the combo word's fade under reduced motion, while it runs
  int levelSeen_ = -1;     // GameMgr's count of level starts when this level's account began
};

}  // namespace Ostrel::Trivane
