// The item's side of a tray contact.
#include "game/playfield/ItemMatch.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "game/Messages.h"

namespace Ostrel::Trivane {

using Engine::GameObject;
using Engine::Vec3;

namespace {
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

void ItemMatch::Func_Tray_Action(bool refused, const Engine::ObjectRef& tray) {
  if (isOnTray) return;
  Measure();  // a contact in the item's very first physics step comes before its Start
  Engine::Rigidbody* body = _rigidAttack.Get();
  if (refused) {
    if (body) body->SetVelocity({0, 1.5f, 4.0f});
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
