// Places the held item's shadow straight under it on the floor or the tray below.
#include "game/playfield/DragShadow.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "game/playfield/GamePlayMgr.h"
#include "game/state/GameMgr.h"

namespace Ostrel::Trivane {

using Engine::Vec3;

void DragShadow::Update() {
  Engine::MeshRenderer* shadow = m_Shadow.Get();
  if (!shadow) return;
  GameMgr* game = GameMgr::Instance(GetWorld());
  GamePlayMgr* play = _gamePlayMgr.Get();
  const GamePlayConfig* config = game && game->isPlay && play ? &play->_gamePlayConfig : nullptr;
  Engine::GameObject* held = config && config->_isMove ? config->_TransNowSelect.Get() : nullptr;
  auto* look = held ? held->GetComponent<Engine::MeshRenderer>() : nullptr;
  if (!look) {
    shadow->tint.a = 0;
    return;
  }
  Vec3 lo, hi;
  look->Bounds(lo, hi);
  const Vec3 p = held->Position();
  float ground = 0;
  Engine::RaycastResult hit;
  if (GetRuntime().Physics().Raycast(Engine::Ray{p, {0, -1, 0}}, 50.0f, _layerGround, hit))
    ground = hit.point.y;
  // A little above what it lies on, so the surface never shows through it.
  shadow->Owner().SetPosition({p.x, ground + 0.02f, p.z});
  // The item's footprint, a little grown: the soft rim fades out where the item's edge is.
  shadow->Owner().SetLocalScale(
      {std::max(0.1f, 0.6f * (hi.x - lo.x)), 1, std::max(0.1f, 0.6f * (hi.z - lo.z))});
  shadow->tint = {0.06f, 0.05f, 0.12f, _alpha};
}

}  // namespace Ostrel::Trivane
