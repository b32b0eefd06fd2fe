// Fits walls, lid and tray row to the screen once, then answers where items spawn and may be dragged.
#pragma once

#include <functional>

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/playfield/PhysicsLayers.h"

namespace Ostrel::Trivane {

class TrayController;

class ReScaleSize : public Engine::Component {
 public:
  Engine::ObjectRef m_Col_Top;
  Engine::ObjectRef m_Col_Bot;
  Engine::ObjectRef m_Col_Right;
  Engine::ObjectRef m_Col_Left;
  Engine::ObjectRef m_Col_Height;
  uint32_t _layerCheck = Engine::LayerBit(LayerFloor);
  Engine::Ref<TrayController> _trayController;
  float _DefaultWidth = 1.0f;
  // Half the widest item's extent: how far spawn points stay from the walls.
  static constexpr float Spawn_Clearance = 0.7f;
  // Pixels at the top of the screen that the interface covers with buttons: the far wall stays below them, so
  // no item can come to rest where a touch would land on a button instead. Empty: the screen's top edge.
  std::function<float()> m_TopMargin;
  Engine::Vec3 bottom_Left;
  Engine::Vec3 top_Right;
  float zAxis = 0;
  float _distance = 0;

  // A margin beyond the walls' inner faces inside which an item still counts as on the playfield.
  static constexpr float Lost_Margin = 0.5f;
  // Below this world height an item has fallen through the floor.
  static constexpr float Lost_Height = -1.0f;

  void Func_Init(Engine::Camera* _mainCamera, float heightBanner);
  void Func_Get_Position(Engine::Camera* _mainCamera, float heightBanner);
  void Func_Change_Pos();
  Engine::Vec3 Return_Position_Object_Spawn(int numberIndex);
  Engine::Vec3 Return_Pos_Move(Engine::Vec3 posInput) const;

  // Whether the fitting has run (the corners span a rectangle).
  bool Return_Is_Fitted() const;
  // Whether an item at that position is still inside the walls and above the floor.
  bool Return_Is_In_Playfield(Engine::Vec3 pos) const;
};

}  // namespace Ostrel::Trivane
