// The in-level screen: start panel with the play button, the play panel with level number, wave clock, earned
// coins and the booster, pause and store buttons; it owns the wave clock and the boosters.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/NodeFields.h"
#include "engine/ui/RectTransform.h"
#include "foundation/BehaviourController.h"
#include "game/screens/IPopUp.h"

namespace Ostrel::Trivane {

class GameMgr;

class HUD_Play : public OstrelBase::Base::Controller::BehaviourController, public IPopUp {
 public:
  // Its fields, bound to the nodes of its layout that carry their names.
  static const Engine::NodeFields& Fields();
  Engine::ObjectRef m_hud_Main;
  Engine::ObjectRef m_hud_Start;
  Engine::Ref<Engine::Text> m_Text_Level;
  Engine::Ref<Engine::Text> m_Text_Time;
  Engine::Ref<Engine::Text> m_Text_Gold;
  Engine::Ref<Engine::Image> m_Image_Time;
  Engine::Ref<Engine::Image> m_Image_Freeze_Time;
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
  bool isShowTimeOut = true;
  // The clock bar's colour by the time left: the normal one, amber from 15 s, red from 10 s.
  Engine::Color m_Color_Time = Engine::Color::Hex(0x34C27A);
  Engine::Color m_Color_Time_Low = Engine::Color::Hex(0xF5A524);
  Engine::Color m_Color_Time_Critical = Engine::Color::Hex(0xE5484D);
  static constexpr float Time_Low = 15.0f, Time_Critical = 10.0f, Time_Pulse = 5.0f;
  // Colours the bar and, in the last five seconds, beats the digits once a second.
  void Show_Clock();
  bool isUseMagnet = false;
  float m_Time_Turn = 60.0f;
  float m_TimeNext_ShowHint = 0;

  const Engine::HandlerTable& Handlers() const override;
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
  void Event_Change_BG(const std::string& key);
  void Event_Tutorial();
  static std::string Time_Convert(float timeConvert);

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
  void Move_Magnet_Object(std::vector<Engine::ObjectRef> listMove, Engine::Vec3 posMoveTo,
                          Engine::ObjectRef trayContent);
  void Hint_Hand_Tutorial();
  void Hand_Event_Move(Engine::Vec3 posMoveTo, Engine::Vec3 posStart);

  // The freeze stopped the clock and nothing else has taken it over since.
  bool Is_Freeze_Holding_Clock() const { return freezeHoldsClock_; }
  // Whether a booster can be offered now: it has stock, or a rewarded video is ready to pay for it.
  static bool Return_Booster_Available(const Engine::World& world, int stock);

 private:
  using Stock = int;
  void Use_Booster(Stock stock, Engine::Delegate<int>& change, const Engine::Ref<Engine::Button>& button,
                   void (HUD_Play::*effect)());
  // Something other than the freeze keeps the clock stopped now: a popup over the play screen, the start
  // panel, the end of the wave or of the level.
  bool Return_Clock_Held_Elsewhere() const;
  Engine::GameObject* Hint_Overlay() const;
  bool Screen_Point_Of(const Engine::GameObject& object, Engine::Vec3& out) const;

  Engine::Ref<GameMgr> gameMgr_;
  bool tutorialSubscribed_ = false;
  bool bgSubscribed_ = false;
  bool hintSubscribed_ = false;
  bool freezeHoldsClock_ = false;
  int32_t handTween_ = 0;  // the tutorial hand's current sweep
};

}  // namespace Ostrel::Trivane
