// Component state changes and the delayed-call front end.
#include "engine/core/Component.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Ostrel::Engine {

ObjectHandle Component::OwnerHandle() const { return owner_ ? owner_->Handle() : ObjectHandle{}; }
World& Component::GetWorld() const { return owner_->GetWorld(); }
Runtime& Component::GetRuntime() const { return owner_->GetWorld().GetRuntime(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!owner_ || !owner_->ActiveInHierarchy() || !owner_->IsAlive()) return;
  if (enabled && !enabledCalled_) {
    if (!awoken_) {
      awoken_ = true;
      Awake();
    }
    enabledCalled_ = true;
    OnEnable();
  } else if (!enabled && enabledCalled_) {
    enabledCalled_ = false;
    OnDisable();
  }
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->ActiveInHierarchy() && owner_->IsAlive();
}

bool Component::HandlesMessage(std::string_view name) const {
  for (auto& h : handlers_)
    if (h.name == name) return true;
  return false;
}

void Component::DuplicateHandler(std::string_view name) const {
  Log::Error("handler \"" + std::string(name) + "\" registered twice on " + (owner_ ? owner_->Name() : "?"));
}

void Component::Invoke(const Message<>& msg, float delaySeconds) {
  World& w = GetWorld();
  w.Invoke(*this, msg, w.Now() + (delaySeconds > 0 ? delaySeconds : 0));
}
void Component::CancelInvoke(const Message<>& msg) { GetWorld().CancelInvoke(*this, msg.Name()); }
void Component::CancelInvoke() { GetWorld().CancelInvoke(*this, {}); }
bool Component::IsInvoking(const Message<>& msg) const { return GetWorld().IsInvoking(*this, msg.Name()); }

}  // namespace Ostrel::Engine
