// The item's side of a tray contact.
#include "game/playfield/ItemMatch.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "game/Messages.h"
#include "game/playfield/GamePlayMgr.h"
#include "game/state/GameMgr.h"

namespace Ostrel::Trivane {

using Engine::GameObject;
using Engine::Vec3;

namespace {
// Acts on a tray's verdict about an item. A refusal tosses the item up and along +z; an acceptance
// marks it as on the tray and slides it to a landing point there. The mark blocks further verdicts
// until OnDisable clears it for the item's next use.
float Limit(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}
}  // namespace

ItemMatch::ItemMatch() { _EaseType = Engine::Ease::Linear; }

Engine::HandlerList ItemMatch::Message_Handlers() {
  return {On<&ItemMatch::Func_Tray_Action>(Msg::Func_Tray_Action)};
}

void ItemMatch::Measure() {
  if (measured_) return;
  measured_ = true;
  if (!_rigidAttack) _rigidAttack = Owner().GetComponent<Engine::Rigidbody>();
  if (auto* r = Owner().GetComponent<Engine::MeshRenderer>()) {
    Vec3 lo, hi;
    r->Bounds(lo, hi);
    sizeItemX = 0.5f * (hi.x - lo.x);
    sizeItemZ = 0.5f * (hi.z - lo.z);
  }
}

void ItemMatch::Start() { Measure(); }

void ItemMatch::OnDisable() { isOnTray = false; }

bool ItemMatch::Is_Held() const {
  GameMgr* game = GameMgr::Instance(GetWorld());
  GamePlayMgr* play = game ? game->_gamePlayMgr.Get() : nullptr;
  return play && play->Return_Held() == &Owner();
}

void ItemMatch::Spring_Back(const Engine::ObjectRef& tray) {
  Engine::Rigidbody* body = _rigidAttack.Get();
  GameObject* t = tray.Get();
  auto* look = Owner().GetComponent<Engine::MeshRenderer>();
  auto* trayLook = t ? t->GetComponent<Engine::MeshRenderer>() : nullptr;
  if (!body || !look || !trayLook) {
    if (body) body->SetVelocity({0, 1.5f, 4.0f});
    return;
  }
  // A quick hop out of the tray's mouth onto the field just beyond the row, where it is at rest at once:
  // the answer reads in a glance and the item is back under the finger.
  // Measured as it will land: standing as it lay before it was picked and turned.
  const Engine::Quat turned = Owner().Rotation();
  const Engine::Quat upright = Engine::Quat::Euler({0, Owner().EulerAngles().y, 0});
  Owner().SetRotation(upright);
  Vec3 lo, hi, tlo, thi;
  look->Bounds(lo, hi);
  Owner().SetRotation(turned);
  trayLook->Bounds(tlo, thi);
  const Vec3 from = Owner().Position();
  const Vec3 to{Limit(from.x, tlo.x + sizeItemX, thi.x - sizeItemX), from.y - lo.y + 0.02f,
                thi.z + sizeItemZ + Spring_Gap};
  body->SetKinematic(true);
  body->SetVelocity({0, 0, 0});
  body->SetAngularVelocity({0, 0, 0});
  Engine::Ref<Engine::Rigidbody> ref = _rigidAttack;
  GameObject* self = &Owner();
  timePerforme = Spring_Seconds;
  UpdateValue(
      self, 0.0f, 1.0f,
      [this, self, from, to, turned, upright](float k) {
        if (Is_Held()) return;  // picked up mid-hop: the finger has it now
        const float e = 1 - (1 - k) * (1 - k);
        self->SetPosition(from + (to - from) * e + Vec3{0, Spring_Height * 4 * k * (1 - k), 0});
        // It lands standing as it lay before it was picked, so it does not topple once down.
        self->SetRotation(Engine::Quat::Slerp(turned, upright, e));
      },
      [this, ref] {
        if (Engine::Rigidbody* b = ref.Get(); b && b->IsKinematic() && !Is_Held()) {
          b->SetKinematic(false);
          b->SetVelocity({0, 0, 0});
          b->SetAngularVelocity({0, 0, 0});
        }
      });
}

void ItemMatch::Func_Tray_Action(bool refused, const Engine::ObjectRef& tray) {
  if (isOnTray) return;
  Measure();  // a contact in the item's very first physics step comes before its Start
  if (refused) {
    Spring_Back(tray);
    return;
  }
  isOnTray = true;
  GameObject* t = tray.Get();
  if (!t) return;
  Vec3 T = t->Position();
  Vec3 size;
  if (auto* r = t->GetComponent<Engine::MeshRenderer>()) {
    Vec3 lo, hi;
    r->Bounds(lo, hi);
    size = hi - lo;
  }
  Vec3 P = Owner().Position();
  Vec3 landing{Limit(P.x, T.x - size.x / 2 + 2 * sizeItemX / 3, T.x + size.x / 2 - 2 * sizeItemX / 3),
               T.y + size.y,
               Limit(P.z, T.z - size.z / 2 + 2 * sizeItemZ / 3, T.z + size.z / 2 - 2 * sizeItemZ / 3)};
  Engine::Ref<Engine::Rigidbody> ref = _rigidAttack;
  MoveToPos(&Owner(), landing, 0.25f, [ref] {
    if (Engine::Rigidbody* b = ref.Get()) b->SetVelocity({0, 0, 0});
  });
}

}  // namespace Ostrel::Trivane
