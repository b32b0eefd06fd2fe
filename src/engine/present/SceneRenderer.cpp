// Scene-to-frame translation; it reuses its buffers so a frame allocates nothing once warmed up.
#include "engine/present/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/WorldLabel.h"
#include "engine/store/DiskCache.h"
#include "engine/ui/UiSystem.h"

namespace Ostrel::Engine {

namespace {

float Determinant3(const Mat4& m) {
  return m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
         m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
         m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
}

// What the icon atlas is rendered from besides this build: the meshes, in order, and the device.
std::string IconRecipe(const std::vector<std::shared_ptr<const Mesh>>& meshes, const std::string& device,
                       int cell) {
  uint64_t h = 1469598103934665603ull;
  auto add = [&h](const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  for (const auto& m : meshes) {
    add(m->name.data(), m->name.size());
    for (const MeshVertex& v : m->data.vertices)
      for (float f : {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.color.r,
                      v.color.g, v.color.b, v.color.a})
        add(&f, sizeof f);
    add(m->data.indices.data(), m->data.indices.size() * sizeof(uint32_t));
  }
  return "item icons 1, " + std::to_string(cell) + " px cells, " + device + ", meshes " + std::to_string(h);
}

}  // namespace

void SceneRenderer::Prepare(Runtime& rt, bool iconsLater) {
  iconMeshes_ = rt.Content().LoadAll<const Mesh>("Mesh");
  for (auto& m : iconMeshes_) Upload(m);
  if (UiSystem* ui = UiSystem::Of(rt))
    ui->measureText = [this](std::string_view text, float px, bool bold) {
      return renderer_.MeasureText(text, px, bold);
    };
  if (!iconsLater) PrepareIcons();
}

void SceneRenderer::PrepareIcons() {
  if (iconMeshes_.empty()) return;
  const auto meshes = std::move(iconMeshes_);
  iconMeshes_.clear();
  std::vector<MeshId> ids;
  std::vector<std::string> names;
  for (auto& m : meshes) {
    if (m->gpuId) {
      ids.push_back(m->gpuId);
      names.push_back(m->name);
    }
  }
  if (!ids.empty()) {
    // Rendering the icons is slow on a software rasteriser: keep their pixels for the next run with the same
    // meshes on the same device.
    constexpr int Cell = 128;
    std::vector<std::pair<Vec2, Vec2>> uv;
    bool rendered = false;
    ImageData pixels = cache_.Image("item-icons", IconRecipe(meshes, renderer_.DeviceName(), Cell), [&] {
      ImageData made;
      iconAtlas_ = renderer_.BuildIconAtlas(ids, Cell, uv, &made);
      rendered = true;
      return made;
    });
    if (!rendered) iconAtlas_ = renderer_.UploadIconAtlas(pixels, int(ids.size()), Cell, uv);
    if (!iconAtlas_ && !rendered) iconAtlas_ = renderer_.BuildIconAtlas(ids, Cell, uv);
    for (std::size_t i = 0; i < names.size() && i < uv.size(); ++i) iconUv_[names[i]] = uv[i];
  }
}

void SceneRenderer::Upload(const std::shared_ptr<const Mesh>& mesh) {
  if (mesh->gpuId) return;
  mesh->gpuId = renderer_.UploadMesh(mesh->data);
  if (mesh->gpuId) uploadedMeshes_.push_back(mesh);
}

void SceneRenderer::UploadAgain(Runtime& rt) {
  for (auto& weak : uploadedMeshes_)
    if (auto mesh = weak.lock()) mesh->gpuId = 0;
  uploadedMeshes_.clear();
  for (auto& texture : keepAlive_) texture->gpuId = 0;
  keepAlive_.clear();
  textures_.clear();
  failedMeshes_.clear();
  iconAtlas_ = 0;
  iconUv_.clear();
  // The icons come back with the first picture that shows one; the rest as each is drawn.
  Prepare(rt, true);
}

TextureId SceneRenderer::TextureOf(const std::shared_ptr<const Texture>& t) {
  if (!t) return 0;
  if (t->gpuId) return t->gpuId;
  auto it = textures_.find(t.get());
  if (it != textures_.end()) return it->second;
  TextureId id = renderer_.UploadTexture(t->Pixels(), true, true);
  t->gpuId = id;
  textures_[t.get()] = id;
  keepAlive_.push_back(t);
  return id;
}

void SceneRenderer::ResolveImages(std::size_t from) {
  std::size_t keep = from;
  for (std::size_t i = from; i < frame_.ui.size(); ++i) {
    UiDrawCommand& d = frame_.ui[i];
    if (d.kind == UiDrawKind::Image) {
      if (d.texture) {
        d.textureId = TextureOf(d.texture);
      } else {
        PrepareIcons();  // icons left for later are made for the first picture that shows one
        auto it = iconUv_.find(d.spriteName);
        if (it == iconUv_.end()) continue;  // an icon of nothing known: draw nothing rather than a white box
        // The command's uv (0..1, trimmed by clipping) maps into the icon's cell of the atlas.
        Vec2 a = it->second.first, b = it->second.second;
        d.textureId = iconAtlas_;
        d.uvMin = {a.x + (b.x - a.x) * d.uvMin.x, a.y + (b.y - a.y) * d.uvMin.y};
        d.uvMax = {a.x + (b.x - a.x) * d.uvMax.x, a.y + (b.y - a.y) * d.uvMax.y};
      }
    }
    if (keep != i) frame_.ui[keep] = std::move(d);
    ++keep;
  }
  frame_.ui.resize(keep);
}

void SceneRenderer::AddLabels(Runtime& rt) {
  Camera* cam = rt.Scene().FindComponent<Camera>();
  if (!cam) return;
  float pxPerUnit = float(rt.AppClock().screenHeight) / (2.0f * cam->orthographicSize);
  for (WorldLabel* label : rt.Scene().Active<WorldLabel>()) {
    const GameObject& o = label->Owner();
    Vec3 s = cam->WorldToScreenPoint(o.Position());
    float size = label->worldSize * pxPerUnit * std::max(o.LossyScale().x, 0.0f);
    if (size < 2) continue;
    auto icon = label->icon.empty() ? iconUv_.end() : iconUv_.find(label->icon);
    const bool hasIcon = icon != iconUv_.end();
    // A pill centred on the point: the icon on its left, the text on its right.
    const float height = size * 1.3f, pad = size * 0.2f, fontPx = size * 0.74f;
    const float textW = label->text.empty() ? 0 : renderer_.MeasureText(label->text, fontPx, true).x;
    const float iconW = hasIcon ? size : 0;
    const float gap = hasIcon && textW > 0 ? pad * 0.6f : 0;
    const float width = std::max(height, pad * 1.6f + iconW + gap + textW);
    const float left = s.x - width * 0.5f, bottom = s.y - height * 0.5f;
    const bool onPanel = label->background.a > 0.5f;
    if (label->background.a > 0) {
      UiDrawCommand bg;
      bg.kind = UiDrawKind::Rect;
      bg.x = left;
      bg.y = bottom;
      bg.w = width;
      bg.h = height;
      bg.cornerRadius = height * 0.5f;
      bg.color = label->background;
      bg.shadow = {0.05f, 0.06f, 0.15f, 0.35f};
      bg.shadowOffset = {0, -size * 0.1f};
      bg.shadowBlur = size * 0.22f;
      frame_.ui.push_back(bg);
    }
    float x = left + pad * 0.8f;
    if (hasIcon) {
      UiDrawCommand d;
      d.kind = UiDrawKind::Image;
      d.x = x;
      d.y = s.y - size * 0.5f;
      d.w = d.h = size;
      d.textureId = iconAtlas_;
      d.uvMin = icon->second.first;
      d.uvMax = icon->second.second;
      frame_.ui.push_back(d);
      x += size + gap;
    }
    if (textW > 0) {
      UiDrawCommand t;
      t.kind = UiDrawKind::Text;
      t.x = hasIcon ? x : s.x - textW * 0.5f;
      t.y = bottom;
      t.w = textW + 1;
      t.h = height;
      t.align = 0;
      t.text = label->text;
      t.fontSize = fontPx;
      t.bold = true;
      t.color = label->textColor;
      // Text on the scene itself needs an outline to read over any colour; on the pill it does not.
      if (!onPanel) {
        t.outline = {0.1f, 0.1f, 0.15f, 0.9f};
        t.outlineWidth = std::max(1.5f, size * 0.06f);
      }
      frame_.ui.push_back(t);
    }
  }
}

void SceneRenderer::SetLight(FrameDesc& frame) {
  frame.clearColor = Color::Hex(0x2b3a55);
  // A warm key light from the upper left of the screen (over the far left of the playfield), so shadows fall
  // towards the lower right where the pile in front shows them; cool, soft fill from the sky.
  frame.lightDirection = Vec3{0.5f, -1.0f, -0.32f};
  frame.lightColor = {0.9f, 0.8f, 0.66f, 1};
  frame.ambientColor = {0.42f, 0.45f, 0.53f, 1};
  frame.fillColor = {0.26f, 0.26f, 0.28f, 1};
  frame.shadowStrength = 0.72f;
}

void SceneRenderer::Render(Runtime& rt) {
  frame_.instances.clear();
  frame_.floors.clear();
  frame_.particles.clear();
  frame_.ui.clear();
  SetLight(frame_);

  if (Camera* cam = rt.Scene().FindComponent<Camera>()) {
    frame_.camera.position = cam->Owner().Position();
    frame_.camera.rotation = cam->Owner().Rotation();
    frame_.camera.orthographic = cam->orthographic;
    frame_.camera.orthoHalfHeight = cam->orthographicSize;
    frame_.camera.fovYDegrees = cam->fieldOfView;
    frame_.camera.nearZ = cam->nearClip;
    frame_.camera.farZ = cam->farClip;
  }

  const bool floorsOut = floorsOutFor_ > 0;
  if (floorsOut) --floorsOutFor_;
  for (MeshRenderer* mr : rt.Scene().Active<MeshRenderer>()) {
    if (mr->material && mr->material->mainTexture) {
      if (floorsOut) continue;
      // A textured surface is the playfield's floor: its top face shows the background.
      Vec3 mn, mx;
      mr->Bounds(mn, mx);
      FloorDesc f;
      f.center = {(mn.x + mx.x) * 0.5f, mx.y + 0.001f, (mn.z + mx.z) * 0.5f};
      f.size = {mx.x - mn.x, mx.z - mn.z};
      f.texture = TextureOf(mr->material->mainTexture);
      f.tiles = std::max(1.0f, mr->material->tiling);
      f.tint = mr->material->color;
      frame_.floors.push_back(f);
    } else if (mr->mesh && mr->tint.a > 0.001f && !failedMeshes_.count(mr->mesh.get())) {
      Upload(mr->mesh);
      if (!mr->mesh->gpuId) {
        failedMeshes_.insert(mr->mesh.get());  // refused once (and logged): not again every frame
        continue;
      }
      DrawInstance d;
      d.model = mr->Owner().LocalToWorld();
      d.mesh = mr->mesh->gpuId;
      d.tint = mr->tint;
      d.castShadows = mr->castShadows;
      // Shrunk to nothing (a lid while its tray is open), it would cost the whole mesh and show no pixel.
      if (std::fabs(Determinant3(d.model)) > 1e-12f) frame_.instances.push_back(d);
    }
  }
  // Bursts show while their object is active, whether or not the emitter is enabled.
  for (ParticleSystem* ps : rt.Scene().All<ParticleSystem>()) {
    if (!ps->Owner().ActiveInHierarchy()) continue;
    for (auto& p : ps->Particles()) frame_.particles.push_back({p.position, p.size, ps->ColorOf(p), true});
  }

  AddLabels(rt);
  if (UiSystem* ui = UiSystem::Of(rt)) {
    const std::size_t from = frame_.ui.size();
    ui->CollectDraws(frame_.ui);
    ResolveImages(from);
  }
  renderer_.Render(frame_);
}

void SceneRenderer::WarmUp() {
  MeshId mesh = 0;
  for (auto& weak : uploadedMeshes_)
    if (auto m = weak.lock(); m && m->gpuId) {
      mesh = m->gpuId;
      break;
    }
  if (!mesh) return;
  FrameDesc f = frame_;  // the last frame's camera, light, floors and canvas
  const CameraDesc& cam = f.camera;
  const Vec3 at = f.floors.empty()
                      ? cam.position + cam.rotation * Vec3{0, 0, 1} * ((cam.nearZ + cam.farZ) * 0.5f)
                      : f.floors.front().center;
  DrawInstance solid;
  solid.mesh = mesh;
  solid.model = Mat4::TRS(at, {}, {1, 1, 1});
  DrawInstance seeThrough = solid;
  seeThrough.tint.a = 0.5f;
  f.instances = {solid, seeThrough};
  f.particles = {{at, 0.3f, Color{1, 1, 1, 1}, true}, {at, 0.3f, Color{1, 1, 1, 1}, false}};
  renderer_.Render(f);
  // The last picture again, where a page would show whatever was drawn last: only what the throwaway
  // frame's additions reached is drawn again.
  renderer_.Render(frame_);
}

}  // namespace Ostrel::Engine
