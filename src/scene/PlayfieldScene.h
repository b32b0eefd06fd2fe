// The playfield part of the scene: item and tray assets, camera, walls, tray row and managers.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace Ostrel::Engine {
class Runtime;
}

namespace Ostrel::Trivane {

struct PlayfieldDimensions;
class EffectControl;
class GameMgr;
class GamePlayMgr;
class ReScaleSize;
class SpawnTrivaneMgr;
class TrayController;

// The camera looks down at this pitch (degrees) and always shows this many world units across the screen.
constexpr float PlayfieldCameraPitch = 60.0f;
constexpr float PlayfieldViewWidth = 7.6f;
// The tray every wave is made of, in world units: width (x), height, depth (z). Four of them and their gaps
// fit across the view with a margin on each side.
constexpr float TrayWidth = 1.6f;
constexpr float TrayHeight = 0.45f;
constexpr float TrayDepth = 1.45f;

struct PlayfieldRefs {
  Engine::Ref<Engine::Camera> camera;
  Engine::Ref<GamePlayMgr> gamePlayMgr;
  Engine::Ref<SpawnTrivaneMgr> spawnTrivaneMgr;
  Engine::Ref<TrayController> trayController;
  Engine::Ref<ReScaleSize> reScaleSize;
  Engine::Ref<EffectControl> effectControl;
  Engine::ObjectRef root;  // "Playfield": parent of everything below but the camera
  Engine::ObjectRef floor;
  Engine::ObjectRef content3D;                   // parent of every item
  std::shared_ptr<Engine::Material> background;  // drawn on the floor
};

// Half the view height that shows PlayfieldViewWidth across a screen of that size (across its centred
// column, on a screen wider than the playfield may be).
float PlayfieldOrthographicSize(int screenWidth, int screenHeight);

// One mesh "Mesh/<kind>" and one item template "MatchObject/<kind>" per kind of the catalogue; a second call
// adds nothing.
void RegisterPlayfieldAssets(Engine::Runtime& rt);

// The template of every tray: trigger volume, solid body, cover, lid, and the label with icon and counter.
std::shared_ptr<Engine::Prefab> MakeTrayPrefab(const PlayfieldDimensions& dims);

// Registers the assets and builds the playfield into the world, every object active and wired, to the
// runtime's playfield dimensions (InstallPlayfieldDimensions; the built-in ones when none were installed).
// The camera's projection is fitted to the runtime's screen size at this moment. With no material given, one
// is made.
PlayfieldRefs BuildPlayfield(Engine::World& world, std::shared_ptr<Engine::Material> background = nullptr);

// Reads the assets folder's playfield file into the runtime, for BuildPlayfield; on a fault, false with the
// file's one-line message and the runtime's dimensions as they were.
bool InstallPlayfieldDimensions(Engine::Runtime& runtime, const std::string& assetsDir, std::string& error);

// Points the game manager at the playfield's components and background material.
void ConnectPlayfield(GameMgr& gameMgr, const PlayfieldRefs& refs);

}  // namespace Ostrel::Trivane
