// Forwarding of every ad operation to the adapter.
#include "platform/AdsControl.h"

#include "engine/core/Log.h"
#include "platform/Admob.h"

namespace Ostrel::Trivane {

// Owns the adapter and passes the ad calls on to it, with an answer for each while _ads is still
// null: a reward is not paid, an interstitial lets the game go on, and no video is ready.
void AdsControl::Init() {
  _ads = std::make_unique<Admob>(*this);
  _ads->Init();
}
void AdsControl::Show_Reward(const Engine::Receiver& receiver, std::function<void()> actionCallback) {
  if (_ads) _ads->Show_Reward(receiver, std::move(actionCallback));
}
void AdsControl::Show_Interstitial(const Engine::Receiver& receiver, std::function<void()> actionCallback) {
  Engine::Log::Info("Show Inter");
  if (_ads)
    _ads->Show_Interstitial(receiver, std::move(actionCallback));
  else if (actionCallback && receiver.Alive())
    actionCallback();
}
bool AdsControl::Is_Reward_Ready() { return _ads && _ads->Is_Reward_Ready(); }
// The fallback equals Admob's own height, so the margin is the same either way.
float AdsControl::Return_Height_Banner_OnGame() { return _ads ? _ads->Return_Height_Banner_OnGame() : 50.0f; }

}  // namespace Ostrel::Trivane
