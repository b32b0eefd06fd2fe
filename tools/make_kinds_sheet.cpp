// Draws every item kind of an assets folder in a named grid on the wooden floor, from the playfield's tilted
// camera and at the size a 540-pixel-wide phone shows them, so look-alike kinds can be spotted at a glance;
// and the same sheet as players with each kind of dichromacy see it, beside it (OUT-deuteranopia.png, ...).
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>

#include "engine/Runtime.h"
#include "engine/present/SceneRenderer.h"
#include "engine/render/ImageIO.h"
#include "engine/render/Renderer.h"
#include "game/state/GameConfigMgr.h"
#include "scene/BackgroundTextures.h"
#include "scene/ColourVision.h"
#include "scene/ItemCatalogue.h"
#include "scene/PlayfieldScene.h"

using namespace Ostrel::Engine;
using namespace Ostrel::Trivane;

namespace {

constexpr int Columns = 10;
constexpr float CellUnits = 0.55f;  // model units of floor per kind, a little over the largest model
// Pixels per model unit on a 540-pixel-wide screen: the view's width in world units, items' spawn scale.
constexpr float PixelsPerUnit = 540.0f / PlayfieldViewWidth * GameConfigMgr::_ScaleSpawnDefault;
constexpr float UnitsPerPlank = 1.08f;  // the floor's texture repeats about this often under the items

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_kinds_sheet ASSETS OUT.png\n";
    return 2;
  }
  std::string error;
  std::shared_ptr<const ItemKinds> kinds;
  Runtime rt(1);  // whose cache keeps the models and whose atlas draws any text
  if (!LoadItemCatalogue(argv[1], rt.Cache(), kinds, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  const int count = static_cast<int>(kinds->size());
  const int rows = (count + Columns - 1) / Columns;
  const float cellPx = PixelsPerUnit * CellUnits;
  // The tilted camera foreshortens the floor, so a row needs less height than a column's width.
  const float rowPx = cellPx * 0.95f;
  const int width = static_cast<int>(Columns * cellPx), height = static_cast<int>(rows * rowPx + 10);
  auto renderer = Renderer::CreateOffscreen(width, height, rt.Fonts(), error);
  if (!renderer) {
    std::cerr << error << "\n";
    return 1;
  }
  renderer->SetQuality(4, 2048);

  FrameDesc frame;
  SceneRenderer::SetLight(frame);  // the playfield's light
  const Quat tilt = Quat::Euler({PlayfieldCameraPitch, 0, 0});
  const Vec3 forward = tilt * Vec3{0, 0, 1}, right = tilt * Vec3{1, 0, 0}, up = tilt * Vec3{0, 1, 0};
  frame.camera.rotation = tilt;
  frame.camera.position = Vec3{0, 0, 0} - forward * 20.0f;
  frame.camera.orthoHalfHeight = height / PixelsPerUnit * 0.5f;

  const ImageData wood = MakeBackgroundTexture(BackgroundNames().front());
  FloorDesc floor;
  floor.size = {40, 40};
  floor.texture = renderer->UploadTexture(wood, true, true);
  floor.tiles = floor.size.x / UnitsPerPlank;
  frame.floors.push_back(floor);

  const float halfWidth = frame.camera.orthoHalfHeight * width / height;
  for (int i = 0; i < count; ++i) {
    const ItemKind& kind = (*kinds)[i];
    const float sx = (i % Columns + 0.5f) * cellPx, sy = height - (i / Columns + 0.55f) * rowPx;
    // The floor point seen at that pixel: along the view ray from the camera's plane down to y = 0.
    const Vec3 eye = frame.camera.position + right * ((sx / width * 2 - 1) * halfWidth) +
                     up * ((sy / height * 2 - 1) * frame.camera.orthoHalfHeight);
    const Vec3 ground = eye + forward * (-eye.y / forward.y);
    float lowest = 0;
    for (const auto& v : kind.mesh.vertices) lowest = std::min(lowest, v.position.y);
    DrawInstance item;
    item.mesh = renderer->UploadMesh(kind.mesh);
    item.model = Mat4::TRS(ground + Vec3{0, -lowest, 0}, Quat::Identity(), {1, 1, 1});
    frame.instances.push_back(item);

    UiDrawCommand label;
    label.kind = UiDrawKind::Text;
    label.text = kind.name;
    label.fontSize = 11;
    label.bold = true;
    label.x = sx - cellPx * 0.5f;
    label.y = sy - cellPx * 0.5f;
    label.w = cellPx;
    label.h = 14;
    label.outline = {0.1f, 0.1f, 0.15f, 0.9f};
    label.outlineWidth = 1.5f;
    frame.ui.push_back(label);
  }
  renderer->Render(frame);
  ImageData sheet;
  if (!renderer->ReadPixels(sheet)) {
    std::cerr << "could not read the sheet back\n";
    return 1;
  }
  const std::string out = argv[2];
  const std::string stem = out.size() > 4 && out.ends_with(".png") ? out.substr(0, out.size() - 4) : out;
  for (Scene::Vision vision : Scene::Visions) {
    ImageData seen = sheet;
    if (vision != Scene::Vision::Normal)
      for (std::size_t i = 0; i + 3 < seen.rgba.size(); i += 4) {
        uint8_t* px = &seen.rgba[i];
        const Color c = Scene::Simulate(vision, {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1});
        const float rgb[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k) px[k] = uint8_t(std::lround(std::clamp(rgb[k], 0.0f, 1.0f) * 255));
      }
    const std::string path =
        vision == Scene::Vision::Normal ? out : stem + "-" + std::string(Scene::VisionName(vision)) + ".png";
    if (!WritePng(seen, path, error)) {
      std::cerr << error << "\n";
      return 1;
    }
  }
  return 0;
}
