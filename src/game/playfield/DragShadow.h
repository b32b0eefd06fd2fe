// A soft dark patch under the held item, on whatever it would fall onto: the item reads as lifted, and the
// patch shows where it will land.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "game/playfield/PhysicsLayers.h"

namespace Ostrel::Trivane {

class GamePlayMgr;

class DragShadow : public Engine::Component {
 public:
  Engine::Ref<GamePlayMgr> _gamePlayMgr;
  // A flat disc of radius 1 whose colour fades out towards its rim; drawn only while an item is held.
  Engine::Ref<Engine::MeshRenderer> m_Shadow;
  uint32_t _layerGround = Engine::LayerBit(LayerFloor) | Engine::LayerBit(LayerTrays);
  float _alpha = 0.4f;

  void Update() override;
};

}  // namespace Ostrel::Trivane
