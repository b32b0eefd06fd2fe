// Component state changes, handler tables and the delayed-call front end.
#include "engine/core/Component.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Ostrel::Engine {

// Without an owner this gives an empty handle; the two getters below go through the owner
// unchecked and need one.
ObjectHandle Component::OwnerHandle() const { return owner_ ? owner_->Handle() : ObjectHandle{}; }
World& Component::GetWorld() const { return owner_->GetWorld(); }
Runtime& Component::GetRuntime() const { return owner_->GetWorld().GetRuntime(); }

// enabled_ is the wish, enabledCalled_ whether OnEnable's side has taken effect. On a dead or
// inactive owner only the wish is stored, and no hook runs.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!owner_ || !owner_->ActiveInHierarchy() || !owner_->IsAlive()) return;
  if (enabled && !enabledCalled_) {
    if (!awoken_) {
      // Set before the call, so that Awake can come back into SetEnabled without being run a
      // second time.
      awoken_ = true;
      Awake();
    }
    // The world's list is updated before the hook in both directions, so OnEnable runs already
    // enlisted and OnDisable already delisted.
    MarkEnabled();
    OnEnable();
  } else if (!enabled && enabledCalled_) {
    MarkDisabled();
    OnDisable();
  }
}

void Component::MarkEnabled() {
  enabledCalled_ = true;
  owner_->GetWorld().Enlist(*this);
}

void Component::MarkDisabled() {
  enabledCalled_ = false;
  owner_->GetWorld().Delist(*this);
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->ActiveInHierarchy() && owner_->IsAlive();
}

// Only the address of base is kept, so it must outlive this table.
HandlerTable::HandlerTable(const HandlerTable& base, std::vector<Entry> entries) : base_(&base) {
  entries_.reserve(entries.size());
  for (const Entry& e : entries) {
    bool seen = false;
    for (const Entry& kept : entries_) seen |= kept.message == e.message;
    if (seen) {
      Log::Error("a handler table lists \"" + std::string(Detail::MessageName(e.message)) +
                 "\" twice; the first one counts");
      continue;
    }
    entries_.push_back(e);
  }
}

const HandlerTable& Component::Handlers() const {
  static const HandlerTable none;
  return none;
}

void Component::Invoke(const Message<>& msg, float delaySeconds) {
  World& w = GetWorld();
  // The world takes an absolute time: at 10 seconds a delay of 0.5 gives 10.5, and a negative one
  // gives 10.
  w.Invoke(*this, msg, w.Now() + (delaySeconds > 0 ? delaySeconds : 0));
}
void Component::CancelInvoke(const Message<>& msg) { GetWorld().CancelInvoke(*this, msg.Id()); }
void Component::CancelInvoke() { GetWorld().CancelInvoke(*this, 0); }
bool Component::IsInvoking(const Message<>& msg) const { return GetWorld().IsInvoking(*this, msg.Id()); }

}  // namespace Ostrel::Engine
