#include "game/hud/CoinFlights.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/core/ObjectTweens.h"
#include "engine/ui/RectTransform.h"
#include "game/hud/HUD_Play.h"
#include "game/state/GameMgr.h"
#include "game/state/SoundMgr.h"

namespace Ostrel::Trivane {

using Engine::GameObject;
using Engine::ObjectRef;
using Engine::Vec3;

void CoinFlights::OnEnable(GameMgr* game) {
  if (game && game->_gameDataMgr)
    coinSubscription_ =
        game->_gameDataMgr->Event_Coin_Change.AddOwnedBy(hud_, [this](int balance) { Event_Coin(balance); });
  // The balance shows at once, without counting up to it.
  coinFlying_ = 0;
  coinAim_ = coinShown_ = Return_Coin_Balance();
  coinResync_ = false;
  Show_Coin_Now();
}

void CoinFlights::OnDisable(GameMgr* game) {
  // At shutdown the game manager may already be gone.
  if (coinSubscription_ && game && game->_gameDataMgr)
    game->_gameDataMgr->Event_Coin_Change.Remove(coinSubscription_);
  coinSubscription_ = 0;
  Cancel_Coin_Flights();
}

void CoinFlights::Start_Level() {
  Cancel_Coin_Flights();
  coinResync_ = true;
}

int CoinFlights::Return_Coin_Balance() const {
  GameMgr* game = GameMgr::Instance(hud_.GetWorld());
  if (!game || !game->_gameDataMgr) return 0;
  int64_t balance = game->_gameDataMgr->m_Number_Coin;
  if (game->isPlay) balance += game->m_Number_Earn_Coin;
  return ClampToInt(balance);
}

void CoinFlights::Event_Coin(int) {
  // Read on the next frame: a payout is followed at once by the next level's start, which clears the earnings
  // that the balance now holds.
  coinResync_ = true;
}

void CoinFlights::Show_Coin_Now() {
  if (hud_.m_Text_Coin_Now) hud_.m_Text_Coin_Now->Localize("coins", {{"n", std::to_string(coinShown_)}});
}

void CoinFlights::Tick_Coin_Now(float dt) {
  if (coinResync_) {
    coinResync_ = false;
    coinAim_ = ClampToInt(int64_t(Return_Coin_Balance()) - coinFlying_);
  }
  if (coinShown_ == coinAim_) return;
  if (coinAim_ < coinShown_) {
    // Spending shows at once.
    coinShown_ = coinAim_;
    coinTick_ = 0;
  } else {
    // Counts up at 12 coins a second, or faster, to be there within half a second.
    const float rate = std::max(12.0f, float(int64_t(coinAim_) - coinShown_) / 0.5f);
    coinTick_ += dt * rate;
    const int64_t step = int64_t(coinTick_);
    if (step <= 0) return;
    coinTick_ -= float(step);
    coinShown_ = int(std::min<int64_t>(coinAim_, int64_t(coinShown_) + step));
    if (coinShown_ == coinAim_) coinTick_ = 0;
  }
  Show_Coin_Now();
}

bool CoinFlights::Coin_Target(Engine::Vec2& out) const {
  const auto& gold = hud_.m_Btn_Gold;
  if (!gold) return false;
  const auto* rect = gold->Owner().GetComponent<Engine::RectTransform>();
  if (!rect || !gold->Owner().ActiveInHierarchy()) return false;
  out = rect->WorldRect().Center();
  return true;
}

void CoinFlights::Cancel_Coin_Flights() {
  for (int32_t id : coinTweens_) hud_.GetRuntime().Tweens().Cancel(id);
  coinTweens_.clear();
  coinFlying_ = 0;
  if (GameObject* flight = hud_.m_Coin_Flight.Get())
    for (std::size_t i = 0; i < flight->ChildCount(); ++i)
      if (GameObject* coin = flight->Child(i)) coin->SetActive(false);
}

void CoinFlights::Fly_Coin_Reward(const ObjectRef& tray) {
  HUD_Play& h = hud_;
  // The coins earned that are neither counted in nor in the air: those of the tray that just closed.
  const int owed = int(std::clamp<int64_t>(int64_t(Return_Coin_Balance()) - coinAim_ - coinFlying_, 0, 1000));
  if (owed <= 0) return;
  if (h.GetRuntime().Clock().reducedMotion) {
    // Under reduced motion nothing crosses the screen: the balance counts the coins in where it stands.
    if (SoundMgr* sound = SoundMgr::Instance(h.GetWorld())) sound->Play(sound->m_ClipEffect_Coin);
    coinAim_ = ClampToInt(int64_t(coinAim_) + owed);
    return;
  }
  GameObject* flight = h.m_Coin_Flight.Get();
  Vec3 from3;
  Engine::Vec2 to;
  std::vector<GameObject*> free;
  if (flight && flight->ActiveInHierarchy())
    for (std::size_t i = 0; i < flight->ChildCount(); ++i)
      if (GameObject* coin = flight->Child(i); coin && !coin->ActiveSelf() && int(free.size()) < owed)
        free.push_back(coin);
  if (free.empty() || !tray || !h.Screen_Point_Of(*tray, from3) || !Coin_Target(to)) {
    // Nothing to fly with: the coins count in straight away.
    coinAim_ = ClampToInt(int64_t(coinAim_) + owed);
    return;
  }
  const Engine::Vec2 from{from3.x, from3.y};
  // A short arc that bows upwards and to the side away from the balance.
  const Engine::Vec2 mid{(from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f};
  const float span = std::hypot(to.x - from.x, to.y - from.y);
  const float side = from.x <= to.x ? -1.0f : 1.0f;
  const Engine::Vec2 bend{mid.x + side * span * 0.18f, mid.y + span * 0.12f};
  coinTweens_.erase(std::remove_if(coinTweens_.begin(), coinTweens_.end(),
                                   [&h](int32_t id) { return !h.GetRuntime().Tweens().IsRunning(id); }),
                    coinTweens_.end());
  const int pieces = int(free.size());
  for (int i = 0; i < pieces; ++i) {
    GameObject* coin = free[std::size_t(i)];
    // The last coin carries whatever the others leave.
    const int value = i + 1 < pieces ? owed / pieces : owed - (owed / pieces) * (pieces - 1);
    coinFlying_ += value;
    coin->SetActive(true);
    coin->SetLocalScale({0, 0, 1});
    auto* rect = coin->GetComponent<Engine::RectTransform>();
    if (rect) rect->SetScreenPosition(from);
    const float delay = float(i) * Coin_Flight_Gap;
    const float length = delay + Coin_Flight_Seconds;
    ObjectRef ref(coin);
    auto apply = [ref, from, bend, to, delay, length](float t) {
      GameObject* c = ref.Get();
      if (!c) return false;
      const float u = std::clamp((t * length - delay) / Coin_Flight_Seconds, 0.0f, 1.0f);
      const float e = Engine::Evaluate(Engine::Ease::InOutSine, u);
      const float a = 1 - e;
      const Engine::Vec2 p{a * a * from.x + 2 * a * e * bend.x + e * e * to.x,
                           a * a * from.y + 2 * a * e * bend.y + e * e * to.y};
      if (auto* r = c->GetComponent<Engine::RectTransform>()) r->SetScreenPosition(p);
      // Pops out of the tray, then shrinks a little into the coin it lands on.
      const float grow = std::min(1.0f, u / 0.2f);
      const float s = Engine::Evaluate(Engine::Ease::OutBack, grow) * (1.0f - 0.3f * e);
      c->SetLocalScale({s, s, 1});
      return true;
    };
    // The tweens belong to the HUD, and these coin flights live as long as it does.
    auto land = [this, ref, value, first = i == 0] {
      HUD_Play& hud = hud_;
      if (GameObject* c = ref.Get()) c->SetActive(false);
      coinFlying_ = std::max(0, coinFlying_ - value);
      coinAim_ = ClampToInt(int64_t(coinAim_) + value);
      if (first)
        if (SoundMgr* sound = SoundMgr::Instance(hud.GetWorld())) sound->Play(sound->m_ClipEffect_Coin);
      if (hud.m_Btn_Gold) {
        // The coin it lands on gives a little bounce.
        GameObject& gold = hud.m_Btn_Gold->Owner();
        gold.SetLocalScale({1.25f, 1.25f, 1});
        Engine::ObjectTweens::Scale(hud, gold, {1, 1, 1}, 0.2f, Engine::Ease::OutQuad, nullptr);
      }
    };
    coinTweens_.push_back(
        h.GetRuntime().Tweens().Start(h, length, Engine::Ease::Linear, apply, land, coin->Handle()));
  }
}

}  // namespace Ostrel::Trivane
