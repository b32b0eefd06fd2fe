// Settings of the playfield controller (camera, drag height, pick ray, tray row, effect) and the drag state.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/playfield/PhysicsLayers.h"

namespace Ostrel::Trivane {

class TrayController;
class EffectControl;

// What the last pick ray hit; kept by reference so it reads as empty once the object is gone.
struct PickRaycastHit {
  Engine::ObjectRef object;
  Engine::Vec3 point;
  float distance = 0;
};

class GamePlayConfig {
 public:
  // Scene settings.
  Engine::Ref<Engine::Camera> _mainCamera;
  float _heightMove = 2.5f;
  uint32_t _layerCheck = Engine::LayerBit(LayerItems);
  float _rangeCheck = 100.0f;
  Engine::Ref<TrayController> _trayController;
  Engine::Ref<EffectControl> _effectControl;

  // Drag state.
  bool _isMove = false;
  Engine::ObjectRef _TransNowSelect;
  Engine::Ref<Engine::Rigidbody> _RigidNow;
  Engine::Ray _ray;
  PickRaycastHit _raycasthit;
};

}  // namespace Ostrel::Trivane
