// Follows the store's save state each frame; only a change of the reason touches the interface.
#include "game/hud/SaveBanner.h"

#include "engine/Runtime.h"
#include "engine/core/GameObject.h"

namespace Ostrel::Trivane {

std::string SaveBanner::Message(const std::string& reason) { return "Progress cannot be saved: " + reason; }

void SaveBanner::Update() {
  const std::string& reason = GetRuntime().store.SaveError();
  if (reason == shown_) return;
  shown_ = reason;
  if (m_Text_Reason && !reason.empty()) m_Text_Reason->SetText(Message(reason));
  if (m_Banner) m_Banner->SetActive(!reason.empty());
}

const Engine::NodeFields& SaveBanner::Fields() {
  static const Engine::NodeFields fields = [] {
    Engine::NodeFields f;
    f.Node("m_Banner", &SaveBanner::m_Banner);
    f.Node("m_Text_Reason", &SaveBanner::m_Text_Reason);
    return f;
  }();
  return fields;
}

}  // namespace Ostrel::Trivane
