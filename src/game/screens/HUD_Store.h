// The background store: every background as an entry (current, unlocked, or for sale at 500 coins), the coin
// balance, a preview, free coins for a rewarded video, and the home button.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/NodeFields.h"
#include "engine/ui/RectTransform.h"
#include "foundation/BehaviourController.h"
#include "game/screens/ClockHold.h"
#include "game/screens/IPopUp.h"

namespace Ostrel::Trivane {

class GameDataMgr;

class HUD_Store : public OstrelBase::Base::Controller::BehaviourController, public IPopUp {
 public:
  // Its fields, bound to the nodes of its layout that carry their names.
  static const Engine::NodeFields& Fields();
  static constexpr const char* Default_BG = "bg1";

  int32_t Number_Coin_Add = 100;
  Engine::Ref<Engine::Text> m_Text_Coin;
  Engine::Ref<Engine::Text> m_Text_Coin_Effect;
  Engine::Ref<Engine::RawImage> m_BG_Image;
  Engine::Sprite m_Sprite_Active;
  Engine::Sprite m_Sprite_Enable;
  Engine::Sprite m_Sprite_Unlock;
  std::vector<Engine::Sprite> _list_Sprite_BG;
  Engine::Ref<Engine::RectTransform> m_Content_Item_BG;
  Engine::ObjectRef Item_BG_Default;
  // Makes a copy of the entry template (the engine copies scene objects through their asset).
  std::shared_ptr<Engine::Prefab> m_Prefab_Item_BG;
  Engine::Ref<Engine::Button> m_Btn_Get_Coin;
  Engine::Ref<Engine::Button> m_Btn_Home;
  Engine::ObjectRef m_nowItemBg;

  void Init() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Update_Coin(int number);
  void Create_BG_Item_Menu();
  void Setup_Item_BG(const std::shared_ptr<const Engine::Texture>& texture2D,
                     Engine::GameObject& objInstance);
  const Engine::Sprite* Return_Sprite_With_Name(const std::string& name) const;
  void Btn_Buy_Item(const std::string& bgUnlock, Engine::ObjectRef objNow);
  void Click_Get_Coin();
  void Effect_Earn_Coin();
  void Click_Home();

  // The status label and the plate image of an entry (nullptr when the entry is not laid out as one).
  static Engine::Text* Return_Label(Engine::GameObject& entry);
  static Engine::Image* Return_Plate(Engine::GameObject& entry);

  // A saved current background that names no texture or is not unlocked is replaced by "bg1" (saved, with a
  // log line). True when the saved one was kept.
  static bool Func_Check_Background(GameDataMgr& data);

 private:
  // An entry's status is its label's key: the current background, an unlocked one, or its price.
  static constexpr const char* Status_Current = "store.current";
  static constexpr const char* Status_Active = "store.active";
  static constexpr const char* Status_Price = "coins";
  static constexpr int Price_BG = 500;
  void Set_Status(Engine::GameObject& entry, const Engine::Sprite& plate, const std::string& status,
                  Engine::TextArgs args = {});
  void Bounce(Engine::GameObject* target);
  // The store hides the playfield: the wave clock stands still behind it.
  ClockHold clockHold_;
  bool coinSubscribed_ = false;
  bool built_ = false;
};

}  // namespace Ostrel::Trivane
