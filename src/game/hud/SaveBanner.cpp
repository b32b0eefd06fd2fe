// Follows the store's save state each frame; only a change of the reason (or of the language) touches the
// interface.
#include "game/hud/SaveBanner.h"

#include "engine/Runtime.h"
#include "engine/core/GameObject.h"

namespace Ostrel::Trivane {

namespace {
// The store's reasons that have words in every language; others (the database's own) are shown as they are.
const char* ReasonKey(const std::string& reason) {
  if (reason == "the disk is full") return "save.diskFull";
  if (reason == "the saved data is read-only") return "save.readOnly";
  if (reason == "the file size limit is reached") return "save.sizeLimit";
  return nullptr;
}
}  // namespace

void SaveBanner::Show(Engine::Text& text, const std::string& reason) {
  const char* key = ReasonKey(reason);
  text.Localize("save.banner", {{"reason", key ? Engine::Tr(text.GetRuntime(), key) : reason}});
}

void SaveBanner::Update() {
  const std::string& reason = GetRuntime().Store().SaveError();
  if (reason.empty() && shown_.empty()) return;  // nothing to show, as nearly always
  static const std::string noLanguage;
  const Engine::Strings* strings = Engine::Strings::Of(GetRuntime());
  const std::string& language = strings ? strings->Language() : noLanguage;
  if (reason == shown_ && (reason.empty() || language == language_)) return;
  shown_ = reason;
  language_ = language;
  if (m_Text_Reason && !reason.empty()) Show(*m_Text_Reason, reason);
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
