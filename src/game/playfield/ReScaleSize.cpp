// The screen fitting of the walls, lid and tray row, and the spawn and drag areas derived from it.
#include "game/playfield/ReScaleSize.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/MeshRenderer.h"
#include "game/playfield/GamePlayMgr.h"
#include "game/playfield/TrayController.h"
#include "game/state/GameMgr.h"

namespace Ostrel::Trivane {

using Engine::Vec3;

namespace {

// Fits the playfield to the screen and answers where items may be. Func_Init casts rays through
// two screen corners to find the floor rectangle, sets the walls, lid and tray row around it, then
// works out how far short of the far edge a drag must stop. The spawn, drag and lost-item queries
// read those stored corners, so the fit has to come first.
float Clamp(float v, float a, float b) {
  if (v < a) return a;
  if (v > b) return b;
  return v;
}

// World size of an object as drawn; an undrawn object (the invisible near wall) is measured by its box
// shapes.
Vec3 SizeOf(const Engine::GameObject* obj) {
  if (!obj) return {};
  if (auto* r = obj->GetComponent<Engine::MeshRenderer>(); r && r->mesh) {
    Vec3 lo, hi;
    r->Bounds(lo, hi);
    return hi - lo;
  }
  if (auto* c = obj->GetComponent<Engine::Collider>()) {
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    bool any = false;
    for (const auto& s : c->shapes) {
      if (s.kind != Engine::ShapeKind::Box) continue;
      lo = {std::min(lo.x, s.center.x - s.halfExtents.x), std::min(lo.y, s.center.y - s.halfExtents.y),
            std::min(lo.z, s.center.z - s.halfExtents.z)};
      hi = {std::max(hi.x, s.center.x + s.halfExtents.x), std::max(hi.y, s.center.y + s.halfExtents.y),
            std::max(hi.z, s.center.z + s.halfExtents.z)};
      any = true;
    }
    if (any) {
      Vec3 sc = obj->LossyScale();
      // Shape extents are local, so the object's scale turns them into a world size; a mirrored
      // scale of -4 would otherwise make that size negative.
      return (hi - lo).Scale({std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)});
    }
  }
  return {};
}

float HeightMove(const Engine::World& world) {
  GameMgr* game = GameMgr::Instance(world);
  if (game && game->_gamePlayMgr) return game->_gamePlayMgr->_gamePlayConfig._heightMove;
  return GamePlayConfig{}._heightMove;
}

}  // namespace

void ReScaleSize::Update() {
  const auto& t = GetRuntime().Clock();
  if (t.screenWidth == fittedWidth_ && t.screenHeight == fittedHeight_) return;
  if (!fitted_) {
    Fit_Camera();  // the start panel: the playfield is fitted when the first level starts
    return;
  }
  // A turned phone or a resized window: laid out as a start at this size would be. Items the far side no
  // longer holds are dropped back in by the spawner's check for lost items, which a new fit sets off.
  Func_Init(m_Camera.Get(), banner_);
}

void ReScaleSize::Return_Column(int screenWidth, int screenHeight, float& left, float& width) {
  const float w = float(std::max(1, screenWidth)), h = float(std::max(1, screenHeight));
  width = std::min(w, h * Max_Aspect);
  left = (w - width) / 2;
}

bool ReScaleSize::Floor_Point(Engine::Vec2 screen, Vec3& out) const {
  Engine::Camera* camera = m_Camera.Get();
  if (!camera) return false;
  Engine::RaycastResult hit;
  if (!GetRuntime().Physics().Raycast(camera->ScreenPointToRay(screen), 100.0f, _layerCheck, hit))
    return false;
  out = hit.point;
  return true;
}

void ReScaleSize::Fit_Camera() {
  Engine::Camera* camera = m_Camera.Get();
  if (!camera) return;
  const auto& t = GetRuntime().Clock();
  fittedWidth_ = t.screenWidth;
  fittedHeight_ = t.screenHeight;
  if (m_CameraSize) camera->orthographicSize = m_CameraSize(t.screenWidth, t.screenHeight);
  Engine::GameObject& eye = camera->Owner();
  if (!homeKnown_) {
    cameraHome_ = eye.Position();
    homeKnown_ = true;
  }
  eye.SetPosition(cameraHome_);
  if (!fitted_) return;
  float left = 0, width = 0;
  Return_Column(t.screenWidth, t.screenHeight, left, width);
  Vec3 nearEdge;
  if (Floor_Point({left, banner_}, nearEdge)) eye.SetPosition(cameraHome_ + Vec3{0, 0, nearZ_ - nearEdge.z});
}

void ReScaleSize::Func_Init(Engine::Camera* _mainCamera, float heightBanner) {
  if (_mainCamera) m_Camera = _mainCamera;
  banner_ = heightBanner;
  Fit_Camera();
  Func_Get_Position(m_Camera.Get(), heightBanner);
  if (!fitted_) nearZ_ = bottom_Left.z;
  Func_Change_Pos();
  fitted_ = true;
  Engine::Camera* camera = m_Camera.Get();
  float pitch = camera ? camera->Owner().EulerAngles().x : 90.0f;
  _distance = std::tan((90.0f - pitch) * Engine::Pi / 180.0f) * HeightMove(GetWorld()) + 0.5f;
}

void ReScaleSize::Func_Get_Position(Engine::Camera* _mainCamera, float heightBanner) {
  if (!_mainCamera) return;
  const float topMargin = m_TopMargin ? std::max(0.0f, m_TopMargin()) : 0.0f;
  float left = 0, width = 0;
  Return_Column(_mainCamera->ScreenWidth(), _mainCamera->ScreenHeight(), left, width);
  Vec3 p;
  if (Floor_Point({left + width, float(_mainCamera->ScreenHeight()) - topMargin}, p)) top_Right = p;
  if (Floor_Point({left, heightBanner}, p)) bottom_Left = p;
}

void ReScaleSize::Func_Change_Pos() {
  const Vec3 L = bottom_Left, R = top_Right;
  const float w = _DefaultWidth;
  const float raise = fitted_ ? 0.0f : 2.0f;  // the walls are lifted onto the floor at the first fitting only

  if (Engine::GameObject* top = m_Col_Top.Get()) {
    Vec3 size = SizeOf(top), p = top->Position();
    top->SetPosition({(R.x + L.x) / 2, p.y + raise, R.z + size.z / 2 - w / 2});
  }
  Engine::GameObject* bot = m_Col_Bot.Get();
  if (bot) {
    Vec3 size = SizeOf(bot), p = bot->Position();
    bot->SetPosition({(R.x + L.x) / 2, p.y + raise, L.z - size.z / 2});
  }
  if (Engine::GameObject* lid = m_Col_Height.Get()) {
    lid->SetLocalScale({R.x - L.x, 1, R.z - L.z});
    float wallY = 0, wallHeight = 0;
    if (Engine::GameObject* top = m_Col_Top.Get()) {
      wallY = top->Position().y;
      if (auto* c = top->GetComponent<Engine::Collider>()) {
        Vec3 lo, hi;
        c->Bounds(lo, hi);
        wallHeight = hi.y - lo.y;
      }
    }
    lid->SetPosition({(R.x + L.x) / 2, wallY + wallHeight / 2, (R.z + L.z) / 2});
  }
  // Beside a column narrower than the screen, the side walls reach the screen's edges and frame it.
  float sideWidth = 1.0f;
  if (Engine::Camera* camera = m_Camera.Get()) {
    const float halfView =
        camera->orthographicSize * float(camera->ScreenWidth()) / float(camera->ScreenHeight());
    sideWidth = std::max(1.0f, halfView - (R.x - L.x) / 2 + 0.5f);
  }
  for (Engine::GameObject* side : {m_Col_Right.Get(), m_Col_Left.Get()}) {
    if (!side) continue;
    const float base = SizeOf(side).x / std::max(1e-6f, std::fabs(side->LocalScale().x));
    side->SetLocalScale({sideWidth / std::max(1e-6f, base), 1, 1});
    const float x = side == m_Col_Right.Get() ? R.x + sideWidth / 2 : L.x - sideWidth / 2;
    side->SetPosition({x, side->Position().y + raise, (R.z + L.z) / 2});
  }

  Vec3 botPos = bot ? bot->Position() : Vec3{(R.x + L.x) / 2, 0, L.z};
  float botDepth = bot ? SizeOf(bot).z : 0.0f;
  Vec3 posTray{botPos.x, 0, botPos.z + botDepth / 2 + w / 2};
  Vec3 left{L.x, 0, posTray.z};
  Vec3 right{R.x, 0, posTray.z};
  if (TrayController* row = _trayController.Get()) {
    row->Func_Init(posTray, left, right);
    zAxis = SizeOf(&row->Owner()).z;
  }
  if (bot) {
    Vec3 p = bot->Position();
    bot->SetPosition({p.x, p.y, p.z + w / 2});
  }
}

Vec3 ReScaleSize::Return_Position_Object_Spawn(int /*numberIndex*/) {
  auto& random = GetRuntime().Rng();
  // Spawn points keep an item's half-size off the walls' faces: an item made inside a wall is flung out of
  // it, across the field and into the trays.
  const float c = Spawn_Clearance;
  const float xMin = bottom_Left.x + c, xMax = std::max(xMin, top_Right.x - c);
  const float zMin = bottom_Left.z + 4.0f, zMax = std::max(zMin, top_Right.z - 0.5f - c);
  float x = random.Range(xMin, xMax);
  float y = random.Range(3.0f, 6.0f);
  float z = random.Range(zMin, zMax);
  return {x, y, z};
}

Vec3 ReScaleSize::Return_Pos_Move(Vec3 posInput) const {
  return {Clamp(posInput.x, bottom_Left.x, top_Right.x), posInput.y,
          Clamp(posInput.z, bottom_Left.z + zAxis / 2, top_Right.z - _distance)};
}

bool ReScaleSize::Return_Is_Fitted() const {
  return top_Right.x > bottom_Left.x && top_Right.z > bottom_Left.z;
}

bool ReScaleSize::Return_Is_In_Playfield(Vec3 pos, float margin) const {
  if (!Return_Is_Fitted()) return true;
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z)) return false;
  return pos.y >= Lost_Height && pos.x >= bottom_Left.x - margin && pos.x <= top_Right.x + margin &&
         pos.z >= bottom_Left.z - margin && pos.z <= top_Right.z + margin;
}

}  // namespace Ostrel::Trivane
