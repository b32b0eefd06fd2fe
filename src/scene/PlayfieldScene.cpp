// Builds the playfield's assets, camera, floor, walls, lid, tray row and managers, wired together.
#include "scene/PlayfieldScene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldLabel.h"
#include "game/playfield/DragShadow.h"
#include "game/playfield/GamePlayMgr.h"
#include "game/playfield/ItemMatch.h"
#include "game/playfield/PhysicsLayers.h"
#include "game/playfield/ReScaleSize.h"
#include "game/playfield/SpawnTrivaneMgr.h"
#include "game/playfield/TrayController.h"
#include "game/playfield/TrayItemCheck.h"
#include "game/state/EffectControl.h"
#include "game/state/GameMgr.h"
#include "scene/ItemCatalogue.h"
#include "scene/PlayfieldDimensions.h"

namespace Ostrel::Trivane {

using namespace Engine;

namespace {

// Objects are built inactive, so that colliders make their bodies only once their shapes are set; the
// children of an inactive object are made with plain CreateObject and wake with it.
GameObject& MakeObject(World& w, const std::string& name, GameObject* parent) {
  GameObject& o = w.CreateObject(name, parent);
  o.SetActive(false);
  return o;
}

// boundsOf: the model whose bounds the mesh reports, when not its own data.
std::shared_ptr<const Mesh> MakeMesh(MeshData data, const std::string& name,
                                     const MeshData* boundsOf = nullptr) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  data.name = name;
  (boundsOf ? *boundsOf : data).Bounds(mesh->boundsMin, mesh->boundsMax);
  mesh->data = std::move(data);
  return mesh;
}

ShapeDesc Box(Vec3 center, Vec3 size) {
  ShapeDesc s;
  s.kind = ShapeKind::Box;
  s.center = center;
  s.halfExtents = size * 0.5f;
  return s;
}

MeshRenderer& AddRenderer(GameObject& o, std::shared_ptr<const Mesh> mesh, Color tint = {1, 1, 1, 1}) {
  auto& r = o.AddComponent<MeshRenderer>();
  r.mesh = std::move(mesh);
  r.tint = tint;
  return r;
}

Collider& AddStaticBox(GameObject& o, Vec3 size, int layer) {
  o.SetLayer(layer);
  auto& c = o.AddComponent<Collider>();
  c.shapes = {Box({}, size)};
  return c;
}

// The tray's floor plate and its four rims, as drawn and as collided with.
std::vector<std::pair<Vec3, Vec3>> TrayParts(const PlayfieldDimensions& dims) {
  const float w = TrayWidth, h = TrayHeight, d = TrayDepth, t = dims.rimThickness;
  return {
      {{0, -h / 2 + t / 2, 0}, {w, t, d}},          // floor plate
      {{0, 0, -d / 2 + t / 2}, {w, h, t}},          // near rim
      {{0, 0, d / 2 - t / 2}, {w, h, t}},           // far rim
      {{-w / 2 + t / 2, 0, 0}, {t, h, d - 2 * t}},  // left rim
      {{w / 2 - t / 2, 0, 0}, {t, h, d - 2 * t}},   // right rim
  };
}

GameObject& BuildItem(World& w, GameObject* parent, const ItemKind& kind,
                      const std::shared_ptr<const Mesh>& mesh) {
  GameObject& item = MakeObject(w, kind.name, parent);
  item.SetTag("3D");
  item.SetLayer(LayerItems);
  AddRenderer(item, mesh);
  item.AddComponent<Rigidbody>();
  auto& collider = item.AddComponent<Collider>();
  collider.shapes = kind.collider;
  auto& match = item.AddComponent<ItemMatch>();
  match.m_SpriteOffItem.name = kind.name;
  match.m_SpriteOffItem.texture = nullptr;  // the renderer makes the icon from the kind's mesh
  return item;
}

}  // namespace

float PlayfieldOrthographicSize(int screenWidth, int screenHeight) {
  float aspect =
      screenWidth > 0 && screenHeight > 0 ? float(screenWidth) / float(screenHeight) : 9.0f / 16.0f;
  // Wider than the playfield's column, the screen shows floor beside it rather than a shallower field.
  return PlayfieldViewWidth * 0.5f / std::min(aspect, ReScaleSize::Max_Aspect);
}

void RegisterPlayfieldAssets(Runtime& rt) {
  Resources& resources = rt.Content();
  const auto catalogue = SharedItemCatalogue(rt);
  if (catalogue->empty() ||
      resources.Load<Prefab>(std::string(SpawnTrivaneMgr::Path_Match_Object) + "/" + catalogue->front().name))
    return;
  for (const ItemKind& kind : *catalogue) {
    // Drawn coarse, bounded by the fine model so that whatever measures the mesh sees the collider's size.
    auto mesh = MakeMesh(kind.drawnMesh, kind.name, &kind.mesh);
    resources.Add<Mesh>("Mesh/" + kind.name, std::const_pointer_cast<Mesh>(mesh));
    auto prefab = std::make_shared<Prefab>();
    prefab->name = kind.name;
    // The template keeps the catalogue it came from alive, whatever is installed after it.
    prefab->build = [catalogue, &kind, mesh](World& w, GameObject* parent) -> GameObject& {
      return BuildItem(w, parent, kind, mesh);
    };
    const std::string path = std::string(SpawnTrivaneMgr::Path_Match_Object) + "/" + kind.name;
    resources.Add<Prefab>(path, prefab);
    if (kind.firstLevel > 1)
      resources.Add<MatchObjectLevels>(
          path, std::make_shared<MatchObjectLevels>(MatchObjectLevels{kind.firstLevel}));
  }
}

namespace {

// The tray as drawn: the collider's plate and rims with rounded edges. It fills exactly the tray's box, which
// the row measures.
MeshData TrayBody(const PlayfieldDimensions& dims) {
  MeshData body;
  const auto parts = TrayParts(dims);
  for (size_t i = 0; i < parts.size(); ++i) {
    auto [center, size] = parts[i];
    const bool plate = i == 0;
    // One bevel segment with smooth normals reads as rounded at this size, for a third of the triangles.
    MeshBuilder::Append(
        body,
        plate ? MeshBuilder::Box(size, dims.trayInside, MeshTransform{center, {}, {1, 1, 1}})
              : MeshBuilder::RoundedBox(size, 0.045f, dims.trayRim, 1, MeshTransform{center, {}, {1, 1, 1}}));
  }
  return body;
}

// The lid that closes a full tray: a rounded slab with a lighter raised panel.
MeshData LidMesh(const PlayfieldDimensions& dims) {
  MeshData lid =
      MeshBuilder::RoundedBox({TrayWidth + 0.06f, 0.08f, TrayDepth + 0.06f}, 0.04f, dims.trayLid, 1);
  MeshBuilder::Append(
      lid, MeshBuilder::RoundedBox({TrayWidth - 0.3f, 0.05f, TrayDepth - 0.3f}, 0.025f, dims.trayLidTop, 1,
                                   MeshTransform{{0, 0.04f, 0}, {}, {1, 1, 1}}));
  return lid;
}

// The shelf under the tray row: a dark panel, flush with the floor, with a lighter stripe along its far edge.
// Its depth is the row's (which the drag limits are measured from), moved within the row towards the far
// side so that the trays, which stand from the row's base point farther, sit wholly on it.
MeshData ShelfMesh(const PlayfieldDimensions& dims) {
  const float width = PlayfieldViewWidth + 4, edge = 0.09f;
  const float rowDepth = TrayDepth + dims.rowDepthBeyondTray;
  const float shift = TrayDepth + dims.shelfMargin - rowDepth / 2;
  MeshData shelf = MeshBuilder::Box({width, dims.rowHeight, rowDepth - edge}, dims.shelf,
                                    MeshTransform{{0, 0, shift - edge / 2}, {}, {1, 1, 1}});
  MeshBuilder::Append(
      shelf, MeshBuilder::Box({width, dims.rowHeight, edge}, dims.shelfEdge,
                              MeshTransform{{0, 0, shift + rowDepth / 2 - edge / 2}, {}, {1, 1, 1}}));
  return shelf;
}

// A rectangular frame lying on the tray's rims: bars of the given width and height whose outer edge is the
// tray's outline grown by `out` on every side.
MeshData FrameMesh(float width, float height, float out, float bevel) {
  MeshData frame;
  const float w = TrayWidth + 2 * out, d = TrayDepth + 2 * out, y = TrayHeight / 2 + height / 2;
  const Color white{1, 1, 1, 1};
  auto bar = [&](Vec3 center, Vec3 size) {
    MeshBuilder::Append(frame,
                        MeshBuilder::RoundedBox(size, bevel, white, 1, MeshTransform{center, {}, {1, 1, 1}}));
  };
  bar({0, y, -d / 2 + width / 2}, {w, height, width});
  bar({0, y, d / 2 - width / 2}, {w, height, width});
  bar({-w / 2 + width / 2, y, 0}, {width, height, d - 2 * width});
  bar({w / 2 - width / 2, y, 0}, {width, height, d - 2 * width});
  return frame;
}

// The badge at a tray's far corner that says its answer in shape as well as colour: a white tick on a green
// disc, or a white cross on a red one.
MeshData AnswerBadge(bool accept) {
  const float radius = 0.27f, thick = 0.06f, bar = 0.075f;
  MeshData badge =
      MeshBuilder::Cylinder(radius, radius, thick, accept ? Color::Hex(0x1FB856) : Color::Hex(0xE5383B), 24);
  MeshBuilder::Append(
      badge, MeshBuilder::Cylinder(radius + 0.035f, radius + 0.035f, thick * 0.8f, Color{1, 1, 1, 1}, 24,
                                   true, MeshTransform{{0, -thick * 0.15f, 0}, {}, {1, 1, 1}}));
  auto stroke = [&](Vec2 from, Vec2 to) {
    const Vec2 mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    const float turn = -std::atan2(to.y - from.y, to.x - from.x) * 180.0f / Pi;
    MeshBuilder::Append(
        badge, MeshBuilder::RoundedBox(
                   {length + bar, 0.03f, bar}, 0.012f, Color{1, 1, 1, 1}, 1,
                   MeshTransform{{mid.x, thick / 2 + 0.01f, mid.y}, Quat::Euler({0, turn, 0}), {1, 1, 1}}));
  };
  if (accept) {
    stroke({-0.12f, 0.0f}, {-0.035f, -0.09f});
    stroke({-0.035f, -0.09f}, {0.13f, 0.1f});
  } else {
    stroke({-0.1f, -0.1f}, {0.1f, 0.1f});
    stroke({-0.1f, 0.1f}, {0.1f, -0.1f});
  }
  return badge;
}

// A flat disc of radius 1 facing up, opaque at its centre and fading to nothing at its rim: a soft shadow.
MeshData SoftDisc() {
  constexpr int Segments = 28;
  const float radii[] = {0.5f, 0.78f, 1.0f};
  const float alphas[] = {0.9f, 0.45f, 0.0f};
  MeshData disc;
  disc.vertices.push_back({{0, 0, 0}, {0, 1, 0}, {1, 1, 1, 1}});
  for (int ring = 0; ring < 3; ++ring)
    for (int i = 0; i < Segments; ++i) {
      const float a = 2 * Pi * float(i) / Segments;
      disc.vertices.push_back(
          {{radii[ring] * std::cos(a), 0, radii[ring] * std::sin(a)}, {0, 1, 0}, {1, 1, 1, alphas[ring]}});
    }
  auto at = [](int ring, int i) { return uint32_t(1 + ring * Segments + (i % Segments)); };
  for (int i = 0; i < Segments; ++i) {
    disc.indices.insert(disc.indices.end(), {0, at(0, i + 1), at(0, i)});
    for (int ring = 1; ring < 3; ++ring)
      disc.indices.insert(disc.indices.end(), {at(ring - 1, i), at(ring - 1, i + 1), at(ring, i + 1),
                                               at(ring - 1, i), at(ring, i + 1), at(ring, i)});
  }
  return disc;
}

}  // namespace

std::shared_ptr<Prefab> MakeTrayPrefab(const PlayfieldDimensions& dims) {
  auto trayMesh = MakeMesh(TrayBody(dims), "Tray_Item");
  auto lidMesh = MakeMesh(LidMesh(dims), "Tray_Lid");
  auto outlineMesh = MakeMesh(FrameMesh(0.13f, 0.05f, 0.035f, 0.02f), "Tray_Outline");
  auto glowMesh = MakeMesh(FrameMesh(0.32f, 0.02f, 0.16f, 0.008f), "Tray_Outline_Glow");
  auto tickMesh = MakeMesh(AnswerBadge(true), "Tray_Badge_Accept");
  auto crossMesh = MakeMesh(AnswerBadge(false), "Tray_Badge_Refuse");

  auto prefab = std::make_shared<Prefab>();
  prefab->name = "Tray_Item";
  prefab->build = [trayMesh, lidMesh, outlineMesh, glowMesh, tickMesh, crossMesh, parts = TrayParts(dims)](
                      World& w, GameObject* parent) -> GameObject& {
    const float h = TrayHeight;
    GameObject& tray = MakeObject(w, "Tray_Item", parent);
    tray.SetLayer(LayerTrays);
    // Measured, not drawn: the child "Visual" draws the same mesh where a refusal can shake it.
    AddRenderer(tray, trayMesh, {1, 1, 1, 0});
    // The trigger reaches from the tray's floor up to below the drag height, so a released item enters it as
    // it falls, never while it is carried.
    auto& trigger = tray.AddComponent<Collider>();
    trigger.isTrigger = true;
    trigger.collidesWith = LayerBit(LayerItems);
    trigger.shapes = {Box({0, 0.625f, 0}, {TrayWidth, 1.75f, TrayDepth})};
    auto& check = tray.AddComponent<TrayItemCheck>();
    check.m_DefaultPos = {0, h / 2 + 0.04f, 0};
    check.m_OpenPos = {0, 1.4f, 0.5f};

    // The label sits on the shelf just in front of the tray, above the bottom margin: a white pill with the
    // kind's icon and the counter.
    GameObject& label = w.CreateObject("Label", &tray);
    label.SetLocalPosition({0, -h / 2, -TrayDepth / 2 - 0.2f});
    label.SetLocalScale({0, 0, 0});
    auto& text = label.AddComponent<WorldLabel>();
    text.worldSize = 0.36f / TrayItemCheck::Label_Scale;  // the icon's edge in world units at the shown scale
    text.textColor = Color::Hex(0x2A3150);
    text.background = Color(1, 1, 1, 0.97f);

    GameObject& lid = w.CreateObject("Lid", &tray);
    lid.SetLocalPosition(check.m_DefaultPos);
    AddRenderer(lid, lidMesh).castShadows = false;

    GameObject& solid = w.CreateObject("Body", &tray);
    solid.SetLayer(LayerTrays);
    auto& solidCollider = solid.AddComponent<Collider>();
    for (auto& [center, size] : parts) solidCollider.shapes.push_back(Box(center, size));

    // Closes the tray's top once it is complete, keeping further items out.
    GameObject& cover = w.CreateObject("Cover", &tray);
    cover.SetLayer(LayerTrays);
    auto& coverCollider = cover.AddComponent<Collider>();
    coverCollider.shapes = {Box({0, h / 2 + 0.05f, 0}, {TrayWidth, 0.1f, TrayDepth})};
    coverCollider.SetEnabled(false);

    GameObject& visual = w.CreateObject("Visual", &tray);
    check.m_Body = &AddRenderer(visual, trayMesh);
    GameObject& outline = w.CreateObject("Outline", &visual);
    auto& frame = AddRenderer(outline, outlineMesh, {0, 0, 0, 0});
    frame.castShadows = false;
    check.m_Outline = &frame;
    GameObject& glowObject = w.CreateObject("Glow", &outline);
    auto& glow = AddRenderer(glowObject, glowMesh, {0, 0, 0, 0});
    glow.castShadows = false;
    glow.receiveShadows = false;
    check.m_Outline_Glow = &glow;
    for (bool accept : {true, false}) {
      GameObject& badge = w.CreateObject(accept ? "Badge_Accept" : "Badge_Refuse", &visual);
      badge.SetLocalPosition({TrayWidth / 2 - 0.04f, TrayHeight / 2 + 0.12f, TrayDepth / 2 - 0.04f});
      AddRenderer(badge, accept ? tickMesh : crossMesh).castShadows = false;
      badge.SetActive(false);
      (accept ? check.m_Badge_Accept : check.m_Badge_Refuse) = &badge;
    }

    check.m_Number_Text = &text;
    check.m_Icon_Image = &text;
    check._meshCollider = &coverCollider;
    return tray;
  };
  return prefab;
}

bool InstallPlayfieldDimensions(Runtime& runtime, const std::string& assetsDir, std::string& error) {
  return LoadPlayfieldDimensions(assetsDir, runtime.Local<PlayfieldDimensions>(), error);
}

PlayfieldRefs BuildPlayfield(World& w, std::shared_ptr<Material> background) {
  Runtime& rt = w.GetRuntime();
  const PlayfieldDimensions& dims = rt.Local<PlayfieldDimensions>();
  const float FloorSize = dims.floorSize, WallHeight = dims.wallHeight, WallStartY = dims.wallStartY;
  RegisterPlayfieldAssets(rt);
  PlayfieldRefs refs;
  if (!background) {
    background = std::make_shared<Material>();
    background->name = "BG";
  }
  refs.background = background;

  // Camera: tilted, orthographic, centred on the world origin of the floor.
  GameObject& camObj = MakeObject(w, "Main Camera", nullptr);
  camObj.SetEulerAngles({PlayfieldCameraPitch, 0, 0});
  camObj.SetPosition(Vec3{0, 0, 0} - camObj.Forward() * dims.cameraDistance);
  auto& camera = camObj.AddComponent<Camera>();
  camera.orthographic = true;
  camera.orthographicSize = PlayfieldOrthographicSize(rt.Clock().screenWidth, rt.Clock().screenHeight);
  camera.nearClip = 0.3f;
  camera.farClip = 100.0f;
  refs.camera = &camera;

  GameObject& root = MakeObject(w, "Playfield", nullptr);
  refs.root = &root;

  GameObject& floor = w.CreateObject("Floor", &root);
  floor.SetPosition({0, -0.5f, 0});
  auto& floorRenderer =
      AddRenderer(floor, MakeMesh(MeshBuilder::Box({FloorSize, 1, FloorSize}, {1, 1, 1}), "Floor"));
  floorRenderer.material = background;
  floorRenderer.castShadows = false;
  background->tiling = FloorSize / PlayfieldViewWidth * dims.floorRepeatsAcross;
  AddStaticBox(floor, {FloorSize, 1, FloorSize}, LayerFloor);
  refs.floor = &floor;

  auto longWall = MakeMesh(MeshBuilder::Box({16, WallHeight, 1}, dims.wall), "Wall_Long");
  auto sideWall = MakeMesh(MeshBuilder::Box({1, WallHeight, FloorSize}, dims.wall), "Wall_Side");
  GameObject& top = w.CreateObject("m_Col_Top", &root);
  top.SetPosition({0, WallStartY, FloorSize / 4});
  AddRenderer(top, longWall).castShadows = false;
  AddStaticBox(top, {16, WallHeight, 1}, LayerWalls);
  // The near wall stands between the camera and the trays, so it is never drawn: it has a collider only.
  GameObject& bot = w.CreateObject("m_Col_Bot", &root);
  bot.SetPosition({0, WallStartY, -FloorSize / 4});
  AddStaticBox(bot, {16, WallHeight, 1}, LayerWalls);
  GameObject& right = w.CreateObject("m_Col_Right", &root);
  right.SetPosition({PlayfieldViewWidth, WallStartY, 0});
  AddRenderer(right, sideWall).castShadows = false;
  AddStaticBox(right, {1, WallHeight, FloorSize}, LayerWalls);
  GameObject& left = w.CreateObject("m_Col_Left", &root);
  left.SetPosition({-PlayfieldViewWidth, WallStartY, 0});
  AddRenderer(left, sideWall).castShadows = false;
  AddStaticBox(left, {1, WallHeight, FloorSize}, LayerWalls);
  // The lid keeps items from leaving over the walls; undrawn, so it never hides the playfield.
  GameObject& lid = w.CreateObject("m_Col_Height", &root);
  lid.SetPosition({0, WallHeight + WallStartY, 0});
  AddStaticBox(lid, {1, 1, 1}, LayerWalls);

  // The tray row with its base and the template tray.
  GameObject& rowObj = w.CreateObject("TrayController", &root);
  AddRenderer(rowObj, MakeMesh(ShelfMesh(dims), "Tray_Row")).castShadows = false;
  auto& row = rowObj.AddComponent<TrayController>();
  row._distance = dims.trayGap;
  row.m_Prefab_Tray_Item = MakeTrayPrefab(dims);
  rt.Content().Add<Prefab>("Playfield/Tray_Item", row.m_Prefab_Tray_Item);
  GameObject& templ = row.m_Prefab_Tray_Item->build(w, &rowObj);
  row.m_Defaut_Tray_Item = &templ;
  refs.trayController = &row;

  GameObject& content = w.CreateObject("Content_3D", &root);
  refs.content3D = &content;

  GameObject& effectObj = w.CreateObject("EffectControl", &root);
  auto& effect = effectObj.AddComponent<EffectControl>();
  GameObject& par1 = w.CreateObject("Particle_1", &effectObj);
  auto& confetti = par1.AddComponent<ParticleSystem>();
  confetti.burstCount = 28;
  confetti.startSpeed = 5.0f;
  confetti.spread = 0.6f;
  confetti.palette = {Color::Hex(0xFF5A5F), Color::Hex(0xFFC93F), Color::Hex(0x4DC3FF), Color::Hex(0x7ED957),
                      Color::Hex(0xC77DFF)};
  GameObject& par2 = w.CreateObject("Particle_2", &effectObj);
  par2.SetLocalPosition({0, 0.3f, 0});
  auto& sparkle = par2.AddComponent<ParticleSystem>();
  sparkle.burstCount = 16;
  sparkle.startSpeed = 2.5f;
  sparkle.startSize = 0.15f;
  sparkle.lifetime = 0.6f;
  sparkle.gravity = -2.0f;
  sparkle.startColor = Color(1, 1, 0.85f, 1);
  sparkle.endColor = Color(1, 0.9f, 0.5f, 0);
  effect._par_1 = &confetti;
  effect._par_2 = &sparkle;
  refs.effectControl = &effect;

  GameObject& managerObj = w.CreateObject("GamePlayMgr", &root);
  auto& layout = managerObj.AddComponent<ReScaleSize>();
  layout.m_Col_Top = &top;
  layout.m_Col_Bot = &bot;
  layout.m_Col_Right = &right;
  layout.m_Col_Left = &left;
  layout.m_Col_Height = &lid;
  layout._layerCheck = LayerBit(LayerFloor);
  layout._trayController = &row;
  layout._DefaultWidth = 1.0f;
  layout.m_Camera = &camera;
  layout.m_CameraSize = PlayfieldOrthographicSize;
  refs.reScaleSize = &layout;

  auto& play = managerObj.AddComponent<GamePlayMgr>();
  play._gamePlayConfig._mainCamera = &camera;
  play._gamePlayConfig._heightMove = 2.5f;
  play._gamePlayConfig._layerCheck = LayerBit(LayerItems);
  play._gamePlayConfig._rangeCheck = 100.0f;
  play._gamePlayConfig._trayController = &row;
  play._gamePlayConfig._effectControl = &effect;
  play._reScaleSize = &layout;
  refs.gamePlayMgr = &play;

  GameObject& shadowObj = w.CreateObject("Drag_Shadow", &root);
  auto& shadowDisc = AddRenderer(shadowObj, MakeMesh(SoftDisc(), "Drag_Shadow"), {0, 0, 0, 0});
  shadowDisc.castShadows = false;
  shadowDisc.receiveShadows = false;
  auto& dragShadow = managerObj.AddComponent<DragShadow>();
  dragShadow._gamePlayMgr = &play;
  dragShadow.m_Shadow = &shadowDisc;

  auto& spawner = managerObj.AddComponent<SpawnTrivaneMgr>();
  spawner.m_Trans_Content_3D = &content;
  spawner._gamePlayMgr = &play;
  refs.spawnTrivaneMgr = &spawner;

  camObj.SetActive(true);
  root.SetActive(true);
  return refs;
}

void ConnectPlayfield(GameMgr& gameMgr, const PlayfieldRefs& refs) {
  gameMgr._gamePlayMgr = refs.gamePlayMgr;
  gameMgr._spawnTrivaneMgr = refs.spawnTrivaneMgr;
  gameMgr._trayController = refs.trayController;
  gameMgr.m_maBG = refs.background;
  if (gameMgr.m_maBG && gameMgr._gameDataMgr)
    gameMgr.m_maBG->mainTexture = gameMgr._gameDataMgr->m_Background_Now;
}

}  // namespace Ostrel::Trivane
