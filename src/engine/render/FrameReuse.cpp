// What changed since the last frame: the cells of the frame that its moved instances, their shadows,
// particles and changed UI quads can reach, so that only those are drawn again.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/RendererImpl.h"

namespace Ostrel::Engine {

using namespace Render;

namespace {

// Pixels of margin round what a box of points covers: rounding, the antialiased edges of the UI, and the
// pixels whose edge smoothing reads the changed ones.
constexpr int Margin = 3;

bool Same(const Mat4& a, const Mat4& b) {
  for (int i = 0; i < 16; ++i)
    if (!(a.m[i] == b.m[i])) return false;
  return true;
}
bool Same(const DrawInstance& a, const DrawInstance& b) {
  return a.mesh == b.mesh && Same(a.model, b.model) && a.tint == b.tint && a.castShadows == b.castShadows;
}
bool Same(const Particle& a, const Particle& b) {
  return a.position == b.position && a.size == b.size && a.color == b.color && a.additive == b.additive;
}

// The frame pixels that points seen by the view cover, with the margin; the whole frame when one lies
// behind a perspective eye.
PixelRect Cover(const SceneView& view, const Vec3* points, int count, int width, int height) {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  const float* m = view.viewProj.m;
  for (int i = 0; i < count; ++i) {
    const Vec3& p = points[i];
    const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (!(cw > 1e-6f)) return {0, 0, width, height};
    const float nx = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / cw;
    const float ny = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / cw;
    const float px = (nx + 1) * 0.5f * static_cast<float>(width),
                py = (ny + 1) * 0.5f * static_cast<float>(height);
    x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
  }
  if (!(x1 >= x0) || !(y1 >= y0)) return {0, 0, width, height};  // not a number somewhere
  const float fw = static_cast<float>(width), fh = static_cast<float>(height);
  auto low = [](float v, float size) {
    return static_cast<int>(std::floor(std::clamp(v, -1.0f, size + 1))) - Margin;
  };
  auto high = [](float v, float size) {
    return static_cast<int>(std::ceil(std::clamp(v, -1.0f, size + 1))) + Margin;
  };
  return {std::max(low(x0, fw), 0), std::max(low(y0, fh), 0), std::min(high(x1, fw), width),
          std::min(high(y1, fh), height)};
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

namespace Render {

bool SameMatrix(const Mat4& a, const Mat4& b) { return Same(a, b); }

bool SameInstances(const std::vector<DrawInstance>& a, const std::vector<DrawInstance>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!Same(a[i], b[i])) return false;
  return true;
}

bool SameParticles(const std::vector<Particle>& a, const std::vector<Particle>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!Same(a[i], b[i])) return false;
  return true;
}

PixelRect CoverOfBox(const SceneView& view, Vec3 mn, Vec3 mx, int width, int height) {
  Vec3 c[8];
  for (int i = 0; i < 8; ++i) c[i] = {(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
  return Cover(view, c, 8, width, height);
}

void DirtyCells::Reset(int width, int height) {
  width_ = width;
  height_ = height;
  cols_ = (width + Cell - 1) / Cell;
  rows_ = (height + Cell - 1) / Cell;
  cells_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), 0);
  marked_ = 0;
}

void DirtyCells::Mark(const PixelRect& r) {
  const int x0 = std::max(r.x0, 0), y0 = std::max(r.y0, 0);
  const int x1 = std::min(r.x1, width_), y1 = std::min(r.y1, height_);
  if (x1 <= x0 || y1 <= y0) return;
  for (int cy = y0 / Cell; cy <= (y1 - 1) / Cell; ++cy)
    for (int cx = x0 / Cell; cx <= (x1 - 1) / Cell; ++cx) {
      uint8_t& c = cells_[static_cast<size_t>(cy * cols_ + cx)];
      marked_ += c ? 0 : 1;
      c = 1;
    }
}

void DirtyCells::Add(const DirtyCells& other) {
  if (other.cells_.size() != cells_.size()) return;
  for (size_t i = 0; i < cells_.size(); ++i)
    if (other.cells_[i] && !cells_[i]) {
      cells_[i] = 1;
      ++marked_;
    }
}

float DirtyCells::Share() const {
  return cells_.empty() ? 0.0f : static_cast<float>(marked_) / static_cast<float>(cells_.size());
}

void DirtyCells::Boxes(std::vector<PixelRect>& out) const {
  out.clear();
  // Boxes still open at the row below, in cell units: merged upwards while a row has the same run.
  size_t open = 0;
  for (int cy = 0; cy < rows_; ++cy) {
    const size_t openBefore = open;
    open = out.size();
    for (int cx = 0; cx < cols_;) {
      if (!cells_[static_cast<size_t>(cy * cols_ + cx)]) {
        ++cx;
        continue;
      }
      int end = cx;
      while (end < cols_ && cells_[static_cast<size_t>(cy * cols_ + end)]) ++end;
      bool merged = false;
      for (size_t i = openBefore; i < open && !merged; ++i)
        if (out[i].x0 == cx && out[i].x1 == end && out[i].y1 == cy) {
          out[i].y1 = cy + 1;
          // Keep it among the boxes open at this row.
          std::swap(out[i], out[open - 1]);
          --open;
          merged = true;
        }
      if (!merged) out.push_back({cx, cy, end, cy + 1});
      cx = end;
    }
  }
  for (PixelRect& r : out)
    r = {r.x0 * Cell, r.y0 * Cell, std::min(r.x1 * Cell, width_), std::min(r.y1 * Cell, height_)};
}

}  // namespace Render

void Renderer::Impl::AddShadowReach(const FrameDesc& frame, const SceneView& view) {
  if (!shadowsOn) return;
  // A changed shadow map texel is read by the pixels whose light-space point lies within the taps' reach of
  // it (two taps 0.6 texels off, each filtered over 2x2 texels), at any depth of the fitted volume.
  const float padX = 3 * lightTexelX, padY = 3 * lightTexelY;
  for (size_t i = 0; i < instanceReach.size() && i < frame.instances.size(); ++i) {
    if (instanceCover[i].Empty() || !frame.instances[i].castShadows) continue;
    const Vec3 mn = instanceMin[i], mx = instanceMax[i];
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f, nearest = 1e30f;
    for (int c = 0; c < 8; ++c) {
      const Vec3 p{(c & 1) ? mx.x : mn.x, (c & 2) ? mx.y : mn.y, (c & 4) ? mx.z : mn.z};
      const float lx = p.Dot(lightRight), ly = p.Dot(lightUp);
      x0 = std::min(x0, lx), x1 = std::max(x1, lx), y0 = std::min(y0, ly), y1 = std::max(y1, ly);
      nearest = std::min(nearest, p.Dot(lightForward));
    }
    // A texel the caster enters or leaves changes between its depth there and whatever lies behind it, so a
    // point nearer the light than the caster's nearest is lit either way.
    const float from = std::max(lightMinZ, nearest - 0.01f);
    x0 -= padX, x1 += padX, y0 -= padY, y1 += padY;
    // The column of those points along the light from there, cut to the heights where anything is drawn.
    Vec3 column[8];
    for (int c = 0; c < 4; ++c) {
      const float lx = (c & 1) ? x1 : x0, ly = (c & 2) ? y1 : y0;
      float t0 = from, t1 = lightMaxZ;
      if (std::fabs(lightForward.y) > 1e-3f) {
        const float base = lightRight.y * lx + lightUp.y * ly;
        float a = (sceneMin.y - base) / lightForward.y, b = (sceneMax.y - base) / lightForward.y;
        if (a > b) std::swap(a, b);
        t0 = std::clamp(a, from, lightMaxZ);
        t1 = std::clamp(b, from, lightMaxZ);
      }
      const Vec3 across = lightRight * lx + lightUp * ly;
      column[c] = across + lightForward * t0;
      column[c + 4] = across + lightForward * t1;
    }
    instanceReach[i] = Union(instanceReach[i], Cover(view, column, 8, targets.width, targets.height));
  }
}

void Renderer::Impl::FindParticleReach(const FrameDesc& frame, const SceneView& view) {
  particleReach.resize(frame.particles.size());
  for (size_t i = 0; i < frame.particles.size(); ++i) {
    const Particle& p = frame.particles[i];
    // A camera-facing square of that size stays within this box whichever way the camera looks.
    const float r = std::fabs(p.size) * 0.71f;
    particleReach[i] = CoverOfBox(view, p.position - Vec3{r, r, r}, p.position + Vec3{r, r, r}, targets.width,
                                  targets.height);
  }
}

void Renderer::Impl::MarkSceneChanges(const FrameDesc& frame) {
  const std::vector<DrawInstance>& now = frame.instances;
  const std::vector<DrawInstance>& before = keptScene.instances;
  for (size_t i = 0; i < std::max(now.size(), before.size()); ++i) {
    if (i < now.size() && i < before.size() && Same(now[i], before[i])) continue;
    if (i < before.size() && i < keptInstanceReach.size()) dirtyScene.Mark(keptInstanceReach[i]);
    if (i < now.size()) dirtyScene.Mark(instanceReach[i]);
  }
  const std::vector<Particle>& sprites = frame.particles;
  const std::vector<Particle>& spritesBefore = keptScene.particles;
  for (size_t i = 0; i < std::max(sprites.size(), spritesBefore.size()); ++i) {
    if (i < sprites.size() && i < spritesBefore.size() && Same(sprites[i], spritesBefore[i])) continue;
    if (i < spritesBefore.size() && i < keptParticleReach.size()) dirtyScene.Mark(keptParticleReach[i]);
    if (i < sprites.size()) dirtyScene.Mark(particleReach[i]);
  }
}

void Renderer::Impl::MarkUiChanges() {
  const size_t quads = uiVertices.size() / 4, before = keptUi.size() / 4;
  for (size_t q = 0; q < std::max(quads, before); ++q) {
    if (q < quads && q < before && uiQuadTexture[q] == keptUiQuadTexture[q] &&
        std::memcmp(&uiVertices[q * 4], &keptUi[q * 4], 4 * sizeof(UiVertex)) == 0)
      continue;
    if (q < before) dirtyPicture.Mark(keptUiQuadCover[q]);
    if (q < quads) dirtyPicture.Mark(uiQuadCover[q]);
  }
}

}  // namespace Ostrel::Engine
