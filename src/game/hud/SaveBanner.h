// A strip over every screen that says progress cannot be saved, and why, for as long as the store says so.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/NodeFields.h"

namespace Ostrel::Trivane {

class SaveBanner : public Engine::Component {
 public:
  // Its fields, bound to the nodes of its layout that carry their names.
  static const Engine::NodeFields& Fields();
  Engine::ObjectRef m_Banner;  // shown while saving fails
  Engine::Ref<Engine::Text> m_Text_Reason;

  void Update() override;
  // Puts the banner's words for a store failure ("the disk is full") on the text, in the language shown.
  static void Show(Engine::Text& text, const std::string& reason);

 private:
  std::string shown_;     // the reason on show; empty while hidden
  std::string language_;  // the language it is shown in
};

}  // namespace Ostrel::Trivane
