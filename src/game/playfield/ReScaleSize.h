// Fits camera, walls, lid and tray row to the screen, again whenever the screen changes size, and answers
// where items spawn and may be dragged.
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
  // The camera the playfield is fitted through, and its half height for a screen of that size (empty: the
  // camera keeps its own).
  Engine::Ref<Engine::Camera> m_Camera;
  std::function<float(int, int)> m_CameraSize;
  // The playfield is at most this wide for its height: a wider screen shows it as a centred column, so that
  // a landscape window or a turned phone keeps room for the items between the trays and the far wall.
  static constexpr float Max_Aspect = 0.75f;

  // A margin beyond the walls' inner faces inside which an item still counts as on the playfield.
  static constexpr float Lost_Margin = 0.5f;
  // Below this world height an item has fallen through the floor.
  static constexpr float Lost_Height = -1.0f;

  void Update() override;

  void Func_Init(Engine::Camera* _mainCamera, float heightBanner);
  void Func_Get_Position(Engine::Camera* _mainCamera, float heightBanner);
  void Func_Change_Pos();
  Engine::Vec3 Return_Position_Object_Spawn(int numberIndex);
  Engine::Vec3 Return_Pos_Move(Engine::Vec3 posInput) const;

  // Whether the fitting has run (the corners span a rectangle).
  bool Return_Is_Fitted() const;
  // Whether an item at that position is still inside the walls (give or take the margin) and above the floor.
  bool Return_Is_In_Playfield(Engine::Vec3 pos, float margin = Lost_Margin) const;
  // The screen's left edge and width of the column the playfield fills, in pixels.
  static void Return_Column(int screenWidth, int screenHeight, float& left, float& width);

 private:
  // Sets the camera's size for the screen; once the playfield has been fitted, it also slides the camera
  // along the floor so that the near edge (and with it the tray row and whatever is in the trays) stays where
  // it is in the world, and only the far side follows the new shape.
  void Fit_Camera();
  // Where the ray through that screen point meets the floor; false when it misses.
  bool Floor_Point(Engine::Vec2 screen, Engine::Vec3& out) const;

  float banner_ = 0;
  bool homeKnown_ = false;
  int fittedWidth_ = 0, fittedHeight_ = 0;  // the screen the camera and playfield were fitted to
  bool fitted_ = false;                     // the walls have been raised and the near edge anchored
  Engine::Vec3 cameraHome_;                 // the camera's position before any slide
  float nearZ_ = 0;                         // the near edge's world depth, kept through refits
};

}  // namespace Ostrel::Trivane
