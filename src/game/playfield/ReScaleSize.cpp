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

void ReScaleSize::Func_Init(Engine::Camera* _mainCamera, float heightBanner) {
  Func_Get_Position(_mainCamera, heightBanner);
  Func_Change_Pos();
  float pitch = _mainCamera ? _mainCamera->Owner().EulerAngles().x : 90.0f;
  // Seen by a tilted camera, a lifted item appears further up the field by its height times this
  // tangent. At pitch 60 and height 3 that is 1.73, so _distance becomes 2.23; looking straight
  // down leaves just 0.5.
  _distance = std::tan((90.0f - pitch) * Engine::Pi / 180.0f) * HeightMove(GetWorld()) + 0.5f;
}

// The top-right corner is lowered by the button margin and the bottom-left one raised by
// heightBanner. A ray that misses, or a null camera, leaves the corner at its earlier value.
void ReScaleSize::Func_Get_Position(Engine::Camera* _mainCamera, float heightBanner) {
  if (!_mainCamera) return;
  auto& rt = GetRuntime();
  Engine::RaycastResult hit;
  float topMargin = m_TopMargin ? std::max(0.0f, m_TopMargin()) : 0.0f;
  Engine::Ray top = _mainCamera->ScreenPointToRay(
      {float(_mainCamera->ScreenWidth()), float(_mainCamera->ScreenHeight()) - topMargin});
  if (rt.physics->Raycast(top, 100.0f, _layerCheck, hit)) top_Right = hit.point;
  Engine::Ray bottom = _mainCamera->ScreenPointToRay({0.0f, heightBanner});
  if (rt.physics->Raycast(bottom, 100.0f, _layerCheck, hit)) bottom_Left = hit.point;
}

void ReScaleSize::Func_Change_Pos() {
  const Vec3 L = bottom_Left, R = top_Right;
  const float w = _DefaultWidth;

  if (Engine::GameObject* top = m_Col_Top.Get()) {
    Vec3 size = SizeOf(top), p = top->Position();
    // Heights are raised from where the walls stand, so a second call would lift them by 2 again.
    // The far wall's inner face ends up w / 2 inside R.z.
    top->SetPosition({(R.x + L.x) / 2, p.y + 2, R.z + size.z / 2 - w / 2});
  }
  Engine::GameObject* bot = m_Col_Bot.Get();
  if (bot) {
    Vec3 size = SizeOf(bot), p = bot->Position();
    bot->SetPosition({(R.x + L.x) / 2, p.y + 2, L.z - size.z / 2});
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
    // wallY is the far wall's height after the move above, so the lid has to be placed after that
    // wall.
    lid->SetPosition({(R.x + L.x) / 2, wallY + wallHeight / 2, (R.z + L.z) / 2});
  }
  if (Engine::GameObject* right = m_Col_Right.Get()) {
    Vec3 size = SizeOf(right), p = right->Position();
    right->SetPosition({R.x + size.x / 2, p.y + 2, (R.z + L.z) / 2});
  }
  if (Engine::GameObject* left = m_Col_Left.Get()) {
    Vec3 size = SizeOf(left), p = left->Position();
    left->SetPosition({L.x - size.x / 2, p.y + 2, (R.z + L.z) / 2});
  }

  Vec3 botPos = bot ? bot->Position() : Vec3{(R.x + L.x) / 2, 0, L.z};
  float botDepth = bot ? SizeOf(bot).z : 0.0f;
  // The near wall still has its inner face on L.z here, which puts the row's centre w / 2 inside
  // the field. With L.z at -5 and w at 1 that is z -4.5.
  Vec3 posTray{botPos.x, 0, botPos.z + botDepth / 2 + w / 2};
  Vec3 left{L.x, 0, posTray.z};
  Vec3 right{R.x, 0, posTray.z};
  if (TrayController* row = _trayController.Get()) {
    row->Func_Init(posTray, left, right);
    zAxis = SizeOf(&row->Owner()).z;
  }
  if (bot) {
    Vec3 p = bot->Position();
    // Shifted only now, because the row's place was worked out from the wall's earlier position.
    bot->SetPosition({p.x, p.y, p.z + w / 2});
  }
}

Vec3 ReScaleSize::Return_Position_Object_Spawn(int /*numberIndex*/) {
  auto& random = GetRuntime().random;
  // Spawn points keep an item's half-size off the walls' faces: an item made inside a wall is flung out of
  // it, across the field and into the trays.
  const float c = Spawn_Clearance;
  const float xMin = bottom_Left.x + c, xMax = std::max(xMin, top_Right.x - c);
  // The tray row lies along the near edge, so spawning starts 4 units in from it. On a field too
  // short for that, the max collapses the range to zMin instead of reversing it.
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

bool ReScaleSize::Return_Is_In_Playfield(Vec3 pos) const {
  // Before the fit there are no walls to judge by, so no item is reported lost.
  if (!Return_Is_Fitted()) return true;
  // NaN would fail the comparisons below anyway, but a y of +infinity would pass them, since
  // height has no upper limit.
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z)) return false;
  return pos.y >= Lost_Height && pos.x >= bottom_Left.x - Lost_Margin && pos.x <= top_Right.x + Lost_Margin &&
         pos.z >= bottom_Left.z - Lost_Margin && pos.z <= top_Right.z + Lost_Margin;
}

}  // namespace Ostrel::Trivane
