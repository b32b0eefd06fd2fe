// Opens every screen by key: creates it from its asset on first use, keeps it in a slot, prepares and shows
// it.
#pragma once

#include <functional>
#include <string>

#include "engine/core/World.h"
#include "foundation/SingletonBehaviour.h"

namespace Ostrel::Trivane {

class PopupMgr : public OstrelBase::Base::DesignPattern::SingletonBehaviour<PopupMgr> {
 public:
  static constexpr const char* Key_Pop_Up_End = "Popup_End";
  static constexpr const char* Key_Pop_Up_Complete = "Popup_Complete";
  static constexpr const char* Key_Pop_Up_Rate = "Popup_Rate";
  static constexpr const char* Key_Pop_Up_Hint = "Popup_Hint";
  static constexpr const char* Key_Pop_Up_Splash = "Popup_Splash";
  static constexpr const char* Key_Pop_Up_Pause = "Popup_Pause";
  static constexpr const char* Key_Pop_Up_TimeOut = "Popup_TimeOut";
  static constexpr const char* Key_Hud_PLay = "Hud_Play";
  static constexpr const char* Key_Hud_Shop = "Hud_Store";
  static constexpr const char* Key_Hud_Main = "";

  Engine::ObjectRef _Popup_Complete;
  Engine::ObjectRef _Popup_End;
  Engine::ObjectRef _Popup_Splash;
  Engine::ObjectRef _Popup_TimeOut;
  Engine::ObjectRef _Popup_Rate;
  Engine::ObjectRef _Popup_Pause;
  Engine::ObjectRef _Popup_Hint;
  Engine::ObjectRef _Hud_Play;
  Engine::ObjectRef _Hud_Store;
  Engine::ObjectRef m_Canvas_Contain;

  void Func_Open_Popup(Engine::ObjectRef& slot, const std::string& key, std::function<void()> callback);

  // Every screen opened so far, in the order of first opening (for the state snapshot).
  const std::vector<std::pair<std::string, Engine::ObjectRef>>& Screens() const { return screens_; }

 private:
  std::vector<std::pair<std::string, Engine::ObjectRef>> screens_;
};

}  // namespace Ostrel::Trivane
