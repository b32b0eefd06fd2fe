// The 3D passes: instanced draw groups, the fitted shadow map, lit meshes and floors, particles and mesh
// icons.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/Window.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererImpl.h"
#include "engine/render/Shaders.h"
#include "engine/render/Transforms.h"

namespace Ostrel::Engine {

using namespace Render;

namespace {

// Widens a box just enough to hold p. The box must already hold a real point, so callers first set
// both corners to the first point they have; starting from zeros would drag the origin into the
// bounds.
void Grow(Vec3& mn, Vec3& mx, Vec3 p) {
  mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
  mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
}

// Bit 0 of the index picks x, bit 1 picks y and bit 2 picks z, so corner 5 (binary 101) is (mx.x,
// mn.y, mx.z).
void Corners(Vec3 mn, Vec3 mx, Vec3 out[8]) {
  for (int i = 0; i < 8; ++i) out[i] = {(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
}

// World-space bounds of model-space bounds under a transform.
void TransformBounds(const Mat4& m, Vec3 mn, Vec3 mx, Vec3& outMin, Vec3& outMax) {
  // All eight corners are needed, since a rotation can make a different one the extreme on each
  // axis. The result encloses the turned box and so may be looser than the mesh itself, but not
  // tighter.
  Vec3 c[8];
  Corners(mn, mx, c);
  outMin = outMax = m.TransformPoint(c[0]);
  for (int i = 1; i < 8; ++i) Grow(outMin, outMax, m.TransformPoint(c[i]));
}

// One instance is 20 floats: 16 of matrix, then 4 of tint. The divisions and multiplications by 20
// elsewhere, which turn buffer sizes into slot numbers and back, depend on this layout.
void PushInstance(std::vector<float>& data, const Mat4& model, Color tint) {
  data.insert(data.end(), model.m, model.m + 16);
  data.insert(data.end(), {tint.r, tint.g, tint.b, tint.a});
}

// Where each mesh's icon sits in the atlas: a near-square grid of equal cells, as large as asked where the
// graphics processor's texture size allows.
struct IconAtlasLayout {
  int cols = 0, rows = 0, cell = 0, width = 0, height = 0;

  // Appends one rectangle per mesh to uvRects without clearing it, so callers clear it first. n
  // must be at least 1, because the row count divides by the columns. For n = 10 the root is 3.16,
  // which gives 4 columns and (10 + 3) / 4 = 3 rows.
  static IconAtlasLayout For(int n, int cellPixels, std::vector<std::pair<Vec2, Vec2>>& uvRects) {
    GLint maxTex = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    const int limit = std::min(static_cast<int>(maxTex), 4096);
    IconAtlasLayout l;
    l.cols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    l.rows = (n + l.cols - 1) / l.cols;
    // The longer side of the grid decides how large a cell may be: with a limit of 4096 and 100
    // meshes in a 10 by 10 grid, a request for 512 pixels becomes 409.
    l.cell = std::clamp(cellPixels, 8, limit / std::max(l.cols, l.rows));
    if (l.cell != cellPixels)
      Log::Warning("icon cells of " + std::to_string(cellPixels) + " pixels made " + std::to_string(l.cell));
    l.width = l.cols * l.cell;
    l.height = l.rows * l.cell;
    for (int i = 0; i < n; ++i) {
      const int col = i % l.cols, row = i / l.cols;
      // Each pair is the lower and the upper uv corner of a cell, counted along rows from v = 0.
      // In a 4 by 3 grid, mesh 5 lies in column 1 of row 1 and gets u from 0.25 to 0.5 and v from
      // 1/3 to 2/3.
      uvRects.push_back(
          {Vec2{static_cast<float>(col * l.cell) / l.width, static_cast<float>(row * l.cell) / l.height},
           Vec2{static_cast<float>((col + 1) * l.cell) / l.width,
                static_cast<float>((row + 1) * l.cell) / l.height}});
    }
    return l;
  }
};

// The atlas's mipmapped texture, bound, so icons stay smooth when drawn smaller than a cell.
GpuTexture NewIconAtlasTexture(int width, int height) {
  GpuTexture atlas;
  atlas.width = width;
  atlas.height = height;
  atlas.premultiplied = true;
  // Counts the levels down to a single pixel: for 512 by 384, log2(512) is 9, so there are 10.
  // Immutable storage fixes that number here, and later uploads can only fill levels that already
  // exist.
  const int levels = 1 + static_cast<int>(std::floor(std::log2(static_cast<float>(std::max(width, height)))));
  glGenTextures(1, &atlas.name);
  glBindTexture(GL_TEXTURE_2D, atlas.name);
  glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, width, height);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return atlas;
}

}  // namespace

// Both sizes must be above zero, as they are used as divisors. The aspect comes from them, so the
// same camera can be viewed at the frame's size, at the scene target's size or in a square icon
// cell.
SceneView Renderer::Impl::MakeView(const CameraDesc& camera, int width, int height) {
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  SceneView v;
  v.view = ViewMatrix(camera);
  v.proj = ProjectionMatrix(camera, aspect);
  v.viewProj = v.proj * v.view;
  v.position = camera.position;
  const Quat q = camera.rotation.Normalized();
  v.forward = q * Vec3{0, 0, 1};
  v.orthographic = camera.orthographic;
  if (camera.orthographic) {
    // An orthographic view maps window pixels to the world with one affine matrix, which UseLit
    // turns into shadow map coordinates. The columns are the world steps for one pixel right, one
    // pixel up and the full depth range, then the lower left corner on the near plane. Pixel
    // (width / 2, height / 2) at depth 0 thus lands on the camera's position moved nearZ forward.
    // A perspective view leaves the matrix unfilled.
    const float hh = camera.orthoHalfHeight, hw = hh * aspect;
    const Vec3 right = q * Vec3{1, 0, 0}, up = q * Vec3{0, 1, 0};
    const Vec3 columns[4] = {right * (2 * hw / static_cast<float>(width)),
                             up * (2 * hh / static_cast<float>(height)),
                             v.forward * (camera.farZ - camera.nearZ),
                             camera.position - right * hw - up * hh + v.forward * camera.nearZ};
    for (int c = 0; c < 4; ++c) {
      v.windowToWorld.At(0, c) = columns[c].x;
      v.windowToWorld.At(1, c) = columns[c].y;
      v.windowToWorld.At(2, c) = columns[c].z;
    }
  }
  return v;
}

// Rebuilds the draw lists, the instance buffer and the scene and caster bounds for one frame. Slot
// k of instanceData always belongs to entry k of slotInstance, so the two must be pushed together.
// Slots run floors, solid, blended, then casters, which means a visible caster holds one slot for
// the main pass and another for the shadow pass. FitShadow and DrawGroups read the results, so
// this has to run before them.
void Renderer::Impl::PrepareInstances(const FrameDesc& frame, const SceneView& view) {
  mainGroups.clear();
  floorGroups.clear();
  shadowGroups.clear();
  instanceData.clear();
  hasCasters = hasScene = false;
  // Rounded up, so that a partial tile at the right or top edge still gets an entry.
  smoothTilesX = (targets.width + SmoothTile - 1) / SmoothTile;
  smoothTilesY = (targets.height + SmoothTile - 1) / SmoothTile;
  smoothTiles.assign(targets.smoothed ? static_cast<size_t>(smoothTilesX * smoothTilesY) : 0, 0);
  slotInstance.clear();
  instanceCover.assign(frame.instances.size(), PixelRect{});
  // Unlike the covers, these are not reset: an instance skipped below leaves its entry as it was,
  // so an entry means something only for instances the loop went on to measure.
  instanceMin.resize(frame.instances.size());
  instanceMax.resize(frame.instances.size());

  for (const FloorDesc& f : frame.floors) {
    if (f.size.x <= 0 || f.size.y <= 0) continue;
    DrawGroup g;
    g.mesh = floorMesh;
    g.first = instanceData.size() / 20;
    g.count = 1;
    g.texture = f.texture;
    float shortSide = std::min(f.size.x, f.size.y);
    float tiles = f.tiles > 0 ? f.tiles : 1;
    // The short side gets the asked number of repeats and the long side proportionally more, which
    // keeps the texture's proportions: a 20 by 10 floor with 2 tiles repeats 4 by 2 times.
    g.uvScale = {f.size.x / shortSide * tiles, f.size.y / shortSide * tiles};
    PushInstance(instanceData, Mat4::TRS(f.center, Quat::Identity(), {f.size.x, 1, f.size.y}), f.tint);
    slotInstance.push_back(FloorSlot);
    floorGroups.push_back(g);
    Vec3 half{f.size.x * 0.5f, 0, f.size.y * 0.5f};
    // The first thing measured seeds the bounds, whether it is a floor here or an instance further
    // down; hasScene tells whether that has happened yet.
    if (!hasScene) sceneMin = sceneMax = f.center;
    hasScene = true;
    Grow(sceneMin, sceneMax, f.center - half);
    Grow(sceneMin, sceneMax, f.center + half);
  }

  using Item = SortItem;
  // Kept between frames so that sorting a frame's instances allocates nothing once they have grown.
  std::vector<Item>& solid = sortSolid;
  std::vector<Item>& blended = sortBlended;
  std::vector<Item>& casters = sortCasters;
  solid.clear();
  blended.clear();
  casters.clear();
  for (size_t i = 0; i < frame.instances.size(); ++i) {
    const DrawInstance& d = frame.instances[i];
    auto it = meshes.find(d.mesh);
    // An instance with an unknown mesh or almost no opacity drops out entirely: it casts no
    // shadow, does not stretch the scene bounds and keeps an empty cover.
    if (it == meshes.end() || d.tint.a <= 0.001f) continue;
    Vec3 mn, mx;
    TransformBounds(d.model, it->second.boundsMin, it->second.boundsMax, mn, mx);
    instanceMin[i] = mn;
    instanceMax[i] = mx;
    instanceCover[i] = CoverOfBox(view, mn, mx, targets.width, targets.height);
    if (!hasScene) sceneMin = sceneMax = mn;
    hasScene = true;
    Grow(sceneMin, sceneMax, mn);
    Grow(sceneMin, sceneMax, mx);
    MarkSmoothTiles(view, mn, mx);
    Vec3 centre = (mn + mx) * 0.5f;
    // A negative determinant means the model mirrors the mesh, which reverses the winding of its
    // triangles, so the draw passes must swap the front face for it. Depth is measured along the
    // view direction to the middle of the bounds.
    Item item{i, d.mesh, Determinant3(d.model) < 0, (centre - view.position).Dot(view.forward)};
    (d.tint.a < 0.999f ? blended : solid).push_back(item);
    // Casting does not depend on opacity: a see-through instance that asks for a shadow goes into
    // both lists.
    if (d.castShadows) {
      if (!hasCasters) casterMin = casterMax = mn;
      hasCasters = true;
      Grow(casterMin, casterMax, mn);
      Grow(casterMin, casterMax, mx);
      casters.push_back(item);
    }
  }
  // Equal meshes side by side let emit pack them into one instanced draw. The sort is stable, so
  // instances of one mesh keep the frame's order.
  std::stable_sort(solid.begin(), solid.end(), [](const Item& a, const Item& b) {
    return a.mesh != b.mesh ? a.mesh < b.mesh : a.mirrored < b.mirrored;
  });
  // See-through instances go far to near; neighbours of one mesh still share a call.
  std::stable_sort(blended.begin(), blended.end(),
                   [](const Item& a, const Item& b) { return a.depth > b.depth; });
  // Mirrored casters are not set apart here: normal, mirrored, normal of one mesh becomes three
  // groups. The stable order also matters to RenderShadowMap, whose key compares the casters'
  // matrices in sequence.
  std::stable_sort(casters.begin(), casters.end(),
                   [](const Item& a, const Item& b) { return a.mesh < b.mesh; });

  // Appends items to the buffer and lengthens the last group while mesh, mirroring and blending
  // stay the same. The test on first + count keeps every group one unbroken range of slots, which
  // a single instanced draw needs. After two floors in slots 0 and 1, three solid instances of one
  // mesh form a group with first 2 and count 3.
  auto emit = [&](const std::vector<Item>& items, bool isBlended, bool splitMirrored,
                  std::vector<DrawGroup>& out) {
    for (const Item& item : items) {
      bool mirrored = splitMirrored && item.mirrored;
      if (out.empty() || out.back().mesh != item.mesh || out.back().mirrored != mirrored ||
          out.back().blended != isBlended || out.back().texture != 0 ||
          out.back().first + out.back().count != instanceData.size() / 20) {
        DrawGroup g;
        g.mesh = item.mesh;
        g.first = instanceData.size() / 20;
        g.mirrored = mirrored;
        g.blended = isBlended;
        out.push_back(g);
      }
      const DrawInstance& d = frame.instances[item.index];
      PushInstance(instanceData, d.model, d.tint);
      slotInstance.push_back(item.index);
      ++out.back().count;
    }
  };
  // Floors first, then solid meshes: the floor costs pixels its items later cover, but with cores to spare
  // its rasterising, on the rasteriser's threads, overlaps with the setting up of the items' triangles, which
  // a software rasteriser does on the calling thread. With few cores the floor goes after them.
  if (floorsFirst) mainGroups.insert(mainGroups.end(), floorGroups.begin(), floorGroups.end());
  emit(solid, false, true, mainGroups);
  if (!floorsFirst) mainGroups.insert(mainGroups.end(), floorGroups.begin(), floorGroups.end());
  emit(blended, true, true, mainGroups);
  emit(casters, false, true, shadowGroups);
  // A separate copy, because DrawGroups still needs the bare covers to decide which instances
  // touch a box.
  instanceReach = instanceCover;

  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  // Allocating with a null pointer first lets the driver hand out fresh storage while earlier
  // draws may still be reading the old one, so the upload need not wait for them.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(float)), nullptr,
               GL_STREAM_DRAW);
  if (!instanceData.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instanceData.size() * sizeof(float)),
                    instanceData.data());
}

// Fits the light's box to the part of the scene that the camera can see, working in the light's
// own axes. It returns false when there is nothing to shadow or the view misses the scene, and in
// that case the light matrix and the other shadow fields keep their previous values. It needs the
// bounds and groups that PrepareInstances has just built.
bool Renderer::Impl::FitShadow(const FrameDesc& frame) {
  if (frame.shadowStrength <= 0 || shadowGroups.empty() || !hasCasters || !hasScene) return false;
  const CameraDesc& cam = frame.camera;
  const float aspect = static_cast<float>(targets.width) / static_cast<float>(targets.height);
  Quat q = cam.rotation.Normalized();
  Vec3 right = q * Vec3{1, 0, 0}, up = q * Vec3{0, 1, 0}, fwd = q * Vec3{0, 0, 1};

  // The visible part of the view volume: its depth is limited to where the scene is.
  Vec3 sc[8];
  Corners(sceneMin, sceneMax, sc);
  // The range starts inside out so that the corners can open it. With planes at 0.1 and 100,
  // corners from 5 to 30 give exactly 5 to 30. A scene wholly behind the camera or beyond the far
  // plane collapses to a single depth after the clamps and is turned away below.
  float zNear = cam.farZ, zFar = cam.nearZ;
  for (const Vec3& p : sc) {
    float z = (p - cam.position).Dot(fwd);
    zNear = std::min(zNear, z);
    zFar = std::max(zFar, z);
  }
  zNear = std::clamp(zNear, cam.nearZ, cam.farZ);
  zFar = std::clamp(zFar, cam.nearZ, cam.farZ);
  if (zFar <= zNear) return false;

  Vec3 lr, lu, lf;
  LightAxes(frame.lightDirection, lr, lu, lf);
  auto toLight = [&](Vec3 p) { return Vec3{p.Dot(lr), p.Dot(lu), p.Dot(lf)}; };
  Vec3 fMin, fMax;
  bool first = true;
  for (int i = 0; i < 8; ++i) {
    float z = (i & 4) ? zFar : zNear;
    // In perspective the half height grows with distance: at 60 degrees and z = 10 it is 10 *
    // tan(30°), about 5.77. An orthographic view has the same half height at both ends.
    float hh = cam.orthographic ? cam.orthoHalfHeight : z * std::tan(cam.fovYDegrees * Deg2Rad * 0.5f);
    float hw = hh * aspect;
    Vec3 p = cam.position + right * ((i & 1) ? hw : -hw) + up * ((i & 2) ? hh : -hh) + fwd * z;
    Vec3 l = toLight(p);
    if (first) fMin = fMax = l;
    first = false;
    Grow(fMin, fMax, l);
  }
  Vec3 sMin, sMax;
  for (int i = 0; i < 8; ++i) {
    Vec3 l = toLight(sc[i]);
    if (i == 0) sMin = sMax = l;
    Grow(sMin, sMax, l);
  }
  // Across the light only the overlap of view and scene needs texels. This loses no caster that
  // matters, because a caster and the point it shades share the same x and y in the light's axes.
  float minX = std::max(fMin.x, sMin.x), maxX = std::min(fMax.x, sMax.x);
  float minY = std::max(fMin.y, sMin.y), maxY = std::min(fMax.y, sMax.y);
  if (maxX <= minX || maxY <= minY) return false;
  // A little margin so PCF taps at the edge still land inside, then snap to texels against shimmering.
  float pad = std::max(maxX - minX, maxY - minY) * 0.02f + 0.05f;
  minX -= pad;
  maxX += pad;
  minY -= pad;
  maxY += pad;
  // The edges move outward to multiples of the texel size, so the fitted box never shrinks. A
  // padded width of 40.96 on a 2048 map makes texels of 0.02, and an edge at -3.013 moves to
  // -3.02.
  float texelX = (maxX - minX) / static_cast<float>(shadowSize);
  float texelY = (maxY - minY) / static_cast<float>(shadowSize);
  minX = std::floor(minX / texelX) * texelX;
  maxX = std::ceil(maxX / texelX) * texelX;
  minY = std::floor(minY / texelY) * texelY;
  maxY = std::ceil(maxY / texelY) * texelY;
  // Depth takes in the whole scene rather than the visible slice, since something outside the view
  // can stand between the light and a visible surface. The extra unit at each end keeps geometry
  // off the clip planes.
  float minZ = sMin.z - 1.0f, maxZ = sMax.z + 1.0f;

  // The light's view is placed at the origin, because the bounds above are plain dot products with
  // its axes and carry no offset.
  lightViewProj = OrthoBox(minX, maxX, minY, maxY, minZ, maxZ) * BasisView(lr, lu, lf, Vec3{});
  shadowTexel = 1.0f / static_cast<float>(shadowSize);
  lightRight = lr;
  lightUp = lu;
  lightForward = lf;
  lightMinZ = minZ;
  lightMaxZ = maxZ;
  lightTexelX = texelX;
  lightTexelY = texelY;
  return true;
}

void Renderer::Impl::RenderShadowMap() {
  // Settled items cast the same shadow frame after frame: the map is redrawn only when a caster or the light
  // moved.
  shadowKeyScratch.assign(lightViewProj.m, lightViewProj.m + 16);
  // The key is the light matrix, then mesh and count for each group, then every caster's 16 matrix
  // floats. Tint is left out, as it does not change depth. One group of three casters makes 16 + 2
  // + 48 = 66 floats.
  for (const DrawGroup& g : shadowGroups) {
    shadowKeyScratch.insert(shadowKeyScratch.end(),
                            {static_cast<float>(g.mesh), static_cast<float>(g.count)});
    for (size_t i = g.first; i < g.first + g.count; ++i)
      shadowKeyScratch.insert(shadowKeyScratch.end(), &instanceData[i * 20], &instanceData[i * 20 + 16]);
  }
  if (shadowValid && shadowKeyScratch == shadowKey) return;
  // Swapping keeps both buffers' storage for later frames. From here on the key describes the map
  // about to be drawn, so nothing below may leave early without drawing it.
  shadowKey.swap(shadowKeyScratch);
  shadowValid = true;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, shadowSize, shadowSize);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Depth writes must be on before the clear, because glClear leaves the depth buffer untouched
  // while they are masked off.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Only faces turned away from the light cast (meshes are closed), which halves the triangles the pass sets
  // up and keeps lit faces from shadowing themselves even where a coarse proxy bulges out of its mesh; the
  // offsets cover the faces that graze the light.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  glUseProgram(depthProgram);
  glUniformMatrix4fv(depthLightViewProj, 1, GL_FALSE, lightViewProj.m);
  for (const DrawGroup& g : shadowGroups) {
    const GpuMesh& m = meshes.at(g.mesh);
    // A mesh with its own shadow geometry casts with that instead. The vertex array and the index
    // count must come from the same choice, or the draw would read past or stop short of its
    // indices.
    const bool proxy = m.shadowVao != 0;
    const GLsizei indices = proxy ? m.shadowIndexCount : m.indexCount;
    glFrontFace(g.mirrored ? GL_CCW : GL_CW);
    glBindVertexArray(proxy ? m.shadowVao : m.vao);
    BindInstances(g.first);
    glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(g.count));
    ++drawCalls;
    FlushEvery(static_cast<size_t>(indices / 3) * g.count);
  }
  // Back-face culling without offsets is what the lit passes expect. The front face needs no
  // reset, since DrawGroups sets it for each group.
  glCullFace(GL_BACK);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(0);
}

// Loads the uniforms for a whole pass and must run before DrawGroups, which picks its programs
// from litVariant. Shadows add 1, perspective adds 4 and a texture adds 2. Both texture choices
// are filled because groups in one pass may differ: perspective with shadows prepares programs 5
// and 7, orthographic without shadows 0 and 2.
void Renderer::Impl::UseLit(const SceneView& view, const Lighting& light, bool withShadows) {
  litVariant = (withShadows ? 1 : 0) + (view.orthographic ? 0 : 4);
  const Vec3 l = light.toLight.Normalized();
  // The direction to the eye is taken as the reverse of the view direction. That is the same at
  // every pixel only for an orthographic camera.
  const Vec3 halfway = (l - view.forward).Normalized();
  for (int textured = 0; textured < 2; ++textured) {
    const LitProgram& p = Lit(litVariant + 2 * textured);
    glUseProgram(p.program);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, view.viewProj.m);
    glUniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, lightViewProj.m);
    // Window point to the shadow map's 0..1 texture and depth coordinates.
    Mat4 toTexture;
    // Clip coordinates run from -1 to 1 while texture and depth lookups want 0 to 1, so each axis
    // is halved and shifted: -1 becomes 0, 0 becomes 0.5 and 1 stays 1.
    for (int k = 0; k < 3; ++k) {
      toTexture.At(k, k) = 0.5f;
      toTexture.At(k, 3) = 0.5f;
    }
    const Mat4 windowToShadow = toTexture * lightViewProj * view.windowToWorld;
    glUniformMatrix4fv(p.windowToShadow, 1, GL_FALSE, windowToShadow.m);
    glUniform1i(p.shadowMap, 1);
    glUniform1i(p.texture, 0);
    glUniform1f(p.shadowStrength, std::clamp(light.shadowStrength, 0.0f, 1.0f));
    glUniform2f(p.shadowTexel, shadowTexel, shadowTexel);
    glUniform3f(p.toLight, l.x, l.y, l.z);
    glUniform3f(p.lightColor, light.lightColor.r, light.lightColor.g, light.lightColor.b);
    glUniform3f(p.ambient, light.ambient.r, light.ambient.g, light.ambient.b);
    glUniform3f(p.fill, light.fill.r, light.fill.g, light.fill.b);
    glUniform3f(p.cameraPos, view.position.x, view.position.y, view.position.z);
    glUniform3f(p.cameraForward, view.forward.x, view.forward.y, view.forward.z);
    glUniform3f(p.halfway, halfway.x, halfway.y, halfway.z);
    glUniform1f(p.specular, 0.22f);
  }
  // The shadow map stays on unit 1 for the whole pass. Unit 0 must be the active one afterwards,
  // because DrawGroups binds its textures without choosing a unit.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
}

// Submits the queued commands once enough triangles have gathered, so drawing can start while the
// calling thread prepares more. glFlush does not wait for them to finish. The count carries across
// passes and Render resets it at the start of a frame.
void Renderer::Impl::FlushEvery(size_t triangles) {
  unflushedTriangles += triangles;
  if (unflushedTriangles < FlushTriangles) return;
  glFlush();
  unflushedTriangles = 0;
}

// Draws groups in the order given, which is what keeps blended ones behind nearer ones. With a box
// it skips instances whose cover misses the box, but it does not clip, so the caller must set the
// scissor too. flippedY says that the projection turns the picture upside down.
void Renderer::Impl::DrawGroups(const std::vector<DrawGroup>& groups, bool flippedY, const PixelRect* only) {
  bool blending = false;
  GLuint program = 0;
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const DrawGroup& g : groups) {
    const GpuMesh& m = meshes.at(g.mesh);
    if (g.blended != blending) {
      blending = g.blended;
      if (blending) {
        // Alpha has its own factors so that the target gathers coverage: 0.5 drawn over 0.5 gives
        // 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give only 0.5. Depth writes go
        // off so that a see-through surface does not hide what is drawn after it.
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
    }
    // Outward faces are clockwise on screen; a mirrored model or a flipped projection turns that around.
    glFrontFace((g.mirrored != flippedY) ? GL_CCW : GL_CW);
    // A texture that cannot be found falls back to the untextured program, and the group is still
    // drawn with its tint.
    const GpuTexture* tex = g.texture ? FindTexture(g.texture) : nullptr;
    const LitProgram& p = Lit(litVariant + (tex ? 2 : 0));
    // program starts at 0 so that the first group always selects its own; UseLit leaves the
    // textured variant current, which may be the wrong one.
    if (p.program != program) {
      program = p.program;
      glUseProgram(program);
    }
    if (tex) {
      glUniform2f(p.uvScale, g.uvScale.x, g.uvScale.y);
      glBindTexture(GL_TEXTURE_2D, tex->name);
    }
    // The floor is a single-sided quad the camera may see from below when tilted oddly: draw both faces.
    if (g.mesh == floorMesh)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    glBindVertexArray(m.vao);
    auto draw = [&](size_t first, size_t count) {
      BindInstances(first);
      glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(count));
      ++drawCalls;
      // A floor covers the screen: its pixels are worth a batch of their own.
      FlushEvery(g.mesh == floorMesh ? FlushTriangles : static_cast<size_t>(m.indexCount / 3) * count);
    };
    if (!only) {
      draw(g.first, g.count);
      continue;
    }
    // Runs of the group's instances that reach into the box.
    auto inside = [&](size_t slot) {
      // Floors have no cover of their own and count as inside every box, as does a slot that
      // cannot be traced back to an instance: drawing too much only costs time, while skipping
      // would leave a hole.
      const size_t i = slot < slotInstance.size() ? slotInstance[slot] : FloorSlot;
      return i == FloorSlot || i >= instanceCover.size() || instanceCover[i].Overlaps(*only);
    };
    // Neighbouring hits share a draw. In a group of slots 2 to 6 where 2, 3 and 5 reach into the
    // box, this draws two instances from slot 2 and then one from slot 5.
    for (size_t k = g.first, end = g.first + g.count; k < end;) {
      if (!inside(k)) {
        ++k;
        continue;
      }
      size_t run = k;
      while (run < end && inside(run)) ++run;
      draw(k, run - k);
      k = run;
    }
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glFrontFace(GL_CCW);
}

// Draws over the finished meshes: particles are tested against their depth but write none, so they
// do not cut into each other. There is no box to filter by, so in a partial redraw the scissor
// does the limiting, and the sort and upload are repeated for each box.
void Renderer::Impl::DrawParticles(const FrameDesc& frame, const SceneView& view) {
  if (frame.particles.empty()) return;
  std::vector<size_t>& order = particleOrder;
  order.resize(frame.particles.size());
  std::iota(order.begin(), order.end(), size_t{0});
  auto depth = [&](size_t i) { return (frame.particles[i].position - view.position).Dot(view.forward); };
  // Alpha-blended sprites far to near, then the additive ones (whose order does not matter).
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    bool addA = frame.particles[a].additive, addB = frame.particles[b].additive;
    // Additive particles compare as equal to one another, which keeps the ordering consistent and
    // leaves them in the frame's order after all the alpha-blended ones. alphaCount then marks the
    // split between the two draws.
    if (addA != addB) return !addA;
    return !addA && depth(a) > depth(b);
  });
  particleData.clear();
  size_t alphaCount = 0;
  for (size_t i : order) {
    const Particle& p = frame.particles[i];
    if (!p.additive) ++alphaCount;
    particleData.insert(particleData.end(), {p.position.x, p.position.y, p.position.z, p.size, p.color.r,
                                             p.color.g, p.color.b, p.color.a});
  }
  // This buffer has to stay bound until the draws below, because glVertexAttribPointer records
  // whichever array buffer is bound when it is called.
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleData.size() * sizeof(float)),
               particleData.data(), GL_STREAM_DRAW);
  glUseProgram(particleProgram);
  glUniformMatrix4fv(particleView, 1, GL_FALSE, view.view.m);
  glUniformMatrix4fv(particleProj, 1, GL_FALSE, view.proj.m);
  glBindVertexArray(particleVao);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  auto draw = [&](size_t first, size_t count, bool additive) {
    if (!count) return;
    // Additive sprites add their colour and leave the target's alpha alone. The others use a
    // source factor of one, which takes their colour as already multiplied by alpha.
    if (additive)
      glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    else
      glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The start of a range is set by moving the attribute pointers. Each particle is 8 floats:
    // position and size, then colour. For first = 3, attribute 2 starts at (24 + 4) * 4 = 112
    // bytes.
    for (GLuint a = 1; a <= 2; ++a)
      glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                            reinterpret_cast<const void*>((first * 8 + (a - 1) * 4) * sizeof(float)));
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(count));
    ++drawCalls;
  };
  draw(0, alphaCount, false);
  draw(alphaCount, order.size() - alphaCount, true);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

// Marks the tiles under an instance's box on screen, so that ResolveScene smooths only there. The
// box is projected corner by corner, and rows count from the bottom as window coordinates do.
void Renderer::Impl::MarkSmoothTiles(const SceneView& view, Vec3 worldMin, Vec3 worldMax) {
  if (!targets.smoothed || smoothTiles.empty()) return;
  Vec3 c[8];
  Corners(worldMin, worldMax, c);
  const float w = static_cast<float>(targets.width), h = static_cast<float>(targets.height);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vec3& p : c) {
    const float* m = view.viewProj.m;
    // The matrix is stored by columns, so its fourth row, which yields the divisor w, is elements
    // 3, 7, 11 and 15.
    const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (cw <= 1e-6f) return;  // behind a perspective eye: leave it unsmoothed
    const float nx = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / cw;
    const float ny = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / cw;
    const float px = (nx + 1) * 0.5f * w, py = (ny + 1) * 0.5f * h;
    x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
  }
  // Anything whose box covers more than an eighth of the frame is left unsmoothed. At 1920 by 1080
  // the limit is 259200 pixels: a box of 600 by 400 is marked, one of 600 by 450 is not.
  if ((x1 - x0) * (y1 - y0) > w * h * 0.125f) return;
  // Two pixels of margin: the smoothing reads one pixel round the edge it changes.
  const auto tile = [](float v, int n) {
    return std::clamp(static_cast<int>(std::floor(v / SmoothTile)), 0, n - 1);
  };
  // This has to come before the tile lookup, whose clamp would otherwise pull an off-screen box
  // onto the tiles along the edge.
  if (x1 < -2 || y1 < -2 || x0 > w + 2 || y0 > h + 2) return;
  const int tx0 = tile(x0 - 2, smoothTilesX), tx1 = tile(x1 + 2, smoothTilesX);
  const int ty0 = tile(y0 - 2, smoothTilesY), ty1 = tile(y1 + 2, smoothTilesY);
  for (int ty = ty0; ty <= ty1; ++ty)
    std::fill_n(&smoothTiles[static_cast<size_t>(ty * smoothTilesX + tx0)], tx1 - tx0 + 1, uint8_t{1});
}

// Copies the scene into the resolve target and then smooths the marked tiles over it. The
// smoothing pass reads the draw target's colour and writes the resolve target, so it does not
// sample what it is writing. Every way out leaves the resolve target bound, ready for DrawUi. The
// box is in the frame's pixels and is converted only to address the scene's.
void Renderer::Impl::ResolveScene(const PixelRect* only) {
  const PixelRect all{0, 0, targets.width, targets.height};
  const PixelRect& box = only ? *only : all;
  const PixelRect from = targets.ScenePixels(box);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, targets.drawFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets.resolveFbo);
  glBlitFramebuffer(from.x0, from.y0, from.x1, from.y1, box.x0, box.y0, box.x1, box.y1, GL_COLOR_BUFFER_BIT,
                    targets.sceneWidth == targets.width ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, targets.resolveFbo);
  if (!targets.smoothed) return;
  // One quad per run of marked tiles along each row of tiles.
  smoothQuads.clear();
  const float w = static_cast<float>(targets.width), h = static_cast<float>(targets.height);
  for (int ty = 0; ty < smoothTilesY; ++ty)
    for (int tx = 0; tx < smoothTilesX;) {
      // Each run becomes two triangles, clipped where the last tile overhangs the frame. A row
      // marked 0 1 1 0 1 gives two quads, over tiles 1 to 2 and over tile 4.
      if (!smoothTiles[static_cast<size_t>(ty * smoothTilesX + tx)]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < smoothTilesX && smoothTiles[static_cast<size_t>(ty * smoothTilesX + end)]) ++end;
      const float x0 = static_cast<float>(tx * SmoothTile),
                  x1 = std::min(w, static_cast<float>(end * SmoothTile));
      const float y0 = static_cast<float>(ty * SmoothTile),
                  y1 = std::min(h, static_cast<float>((ty + 1) * SmoothTile));
      smoothQuads.insert(smoothQuads.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
      tx = end;
    }
  if (smoothQuads.empty()) return;
  glViewport(0, 0, targets.width, targets.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glUseProgram(smoothProgram);
  glUniform1i(smoothScene, 0);
  glUniform2f(smoothTexel, 1.0f / w, 1.0f / h);
  glUniform2i(smoothMax, targets.width - 1, targets.height - 1);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, targets.drawColor);
  glBindVertexArray(smoothVao);
  glBindBuffer(GL_ARRAY_BUFFER, smoothVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(smoothQuads.size() * sizeof(float)),
               smoothQuads.data(), GL_STREAM_DRAW);
  // The quads cover marked tiles all over the frame. Without the scissor they would paint bare
  // scene over interface pixels outside the box, which are not drawn again this frame.
  if (only) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
  }
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(smoothQuads.size() / 2));
  ++drawCalls;
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
}

namespace {

// Compared exactly, with no tolerance: the smallest camera movement shifts every pixel and so
// calls for a full redraw.
bool SameCamera(const CameraDesc& a, const CameraDesc& b) {
  return a.position == b.position && a.rotation == b.rotation && a.orthographic == b.orthographic &&
         a.orthoHalfHeight == b.orthoHalfHeight && a.fovYDegrees == b.fovYDegrees && a.nearZ == b.nearZ &&
         a.farZ == b.farZ;
}

// Floors are compared position by position, so the same floors in another order count as a change.
bool SameFloors(const std::vector<FloorDesc>& a, const std::vector<FloorDesc>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i].center == b[i].center && a[i].size == b[i].size && a[i].texture == b[i].texture &&
          a[i].tiles == b[i].tiles && a[i].tint == b[i].tint))
      return false;
  return true;
}

// Everything of the scene but its instances and particles: a change here changes every pixel.
bool SameSetting(const FrameDesc& a, const FrameDesc& b) {
  return SameCamera(a.camera, b.camera) && a.clearColor == b.clearColor &&
         a.lightDirection == b.lightDirection && a.lightColor == b.lightColor &&
         a.ambientColor == b.ambientColor && a.fillColor == b.fillColor &&
         a.shadowStrength == b.shadowStrength && SameFloors(a.floors, b.floors);
}

}  // namespace

// Draws the scene into its target, resolves it, lays the interface on top and copies the picture
// to the window if there is one. The targets keep their contents between calls, so a partial
// redraw is only correct while the kept fields describe exactly what those targets hold.
void Renderer::Render(const FrameDesc& frame) {
  Impl& r = *impl_;
  r.context->MakeCurrent();
  r.EnsureWindowSize();
  r.drawCalls = 0;
  r.unflushedTriangles = 0;
  // Without a target nothing is drawn, and the kept state stays as it was.
  if (!r.targets.drawFbo) return;
  const int w = r.targets.width, h = r.targets.height;
  SceneView view = Impl::MakeView(frame.camera, w, h);

  // A frame like the last one in its setting redraws only the cells its changes reach; anything else, or a
  // change that reaches most of the frame, redraws it all.
  bool whole = !r.reuseFrames || !r.kept || !SameSetting(frame, r.keptScene);
  r.dirtyScene.Reset(w, h);
  r.dirtyPicture.Reset(w, h);
  // When true, the scene target is reused as it stands: no lists are built, no shadow map is
  // drawn, and only interface changes can dirty the picture.
  const bool sameScene = !whole && SameInstances(frame.instances, r.keptScene.instances) &&
                         SameParticles(frame.particles, r.keptScene.particles);
  if (!sameScene) {
    // The order matters: FitShadow reads the groups and bounds made by PrepareInstances, and the
    // test for a moved light needs the matrix FitShadow has just written.
    r.PrepareInstances(frame, view);
    r.shadowsOn = r.FitShadow(frame);
    r.FindParticleReach(frame, view);
    r.AddShadowReach(frame, view);
    // A new light volume moves every shadow.
    if (!whole && (r.shadowsOn != r.keptShadowsOn ||
                   (r.shadowsOn && !SameMatrix(r.lightViewProj, r.keptLightViewProj))))
      whole = true;
    // Cells are marked only while a partial redraw is still possible. If they add up to more than
    // wholeFrameShare, one full pass replaces the many boxes.
    if (!whole) r.MarkSceneChanges(frame);
    if (!whole && r.dirtyScene.Share() > r.wholeFrameShare) whole = true;
    if (r.shadowsOn) r.RenderShadowMap();
  }

  Lighting light;
  // The frame gives the direction in which light travels, while shading wants the direction
  // towards the light.
  light.toLight = -frame.lightDirection;
  light.lightColor = frame.lightColor;
  light.ambient = frame.ambientColor;
  light.fill = frame.fillColor;
  light.shadowStrength = frame.shadowStrength;
  // The scene's own target may be smaller than the frame: the same view, on its pixels. Boxes stay in the
  // frame's pixels (where the instances' reach is), scaled only where the scene's pixels are addressed.
  const int sw = r.targets.sceneWidth, sh = r.targets.sceneHeight;
  const SceneView sceneView = sw == w && sh == h ? view : Impl::MakeView(frame.camera, sw, sh);
  auto drawPass = [&](const PixelRect* box) {
    // Clears obey both the depth mask and the scissor: the mask must be on for depth to be
    // cleared, and in a partial redraw only the current box is wiped.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!r.mainGroups.empty()) {
      r.UseLit(sceneView, light, r.shadowsOn);
      r.DrawGroups(r.mainGroups, false, box);
    }
    r.DrawParticles(frame, sceneView);
  };
  if (!sameScene) {
    glBindFramebuffer(GL_FRAMEBUFFER, r.targets.drawFbo);
    glViewport(0, 0, sw, sh);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, frame.clearColor.a);
    if (whole) {
      drawPass(nullptr);
    } else {
      r.dirtyScene.Boxes(r.sceneBoxes);
      // Every instance reaching into a box is drawn again, changed or not, because the clear has
      // removed all of them there.
      for (const PixelRect& box : r.sceneBoxes) {
        const PixelRect s = r.targets.ScenePixels(box);
        glEnable(GL_SCISSOR_TEST);
        glScissor(s.x0, s.y0, s.x1 - s.x0, s.y1 - s.y0);
        drawPass(&box);
      }
      glDisable(GL_SCISSOR_TEST);
    }
  }

  r.BuildUi(frame.ui);
  glViewport(0, 0, w, h);  // the UI covers the frame, whatever size the scene was drawn at
  if (whole) {
    r.ResolveScene();
    r.DrawUi(w, h);
    r.redrawnShare = 1;
  } else {
    // Resolving a scene cell overwrites the interface above it, so each dirty scene cell is dirty
    // in the picture as well. Interface changes then add cells of their own.
    r.dirtyPicture.Add(r.dirtyScene);
    r.MarkUiChanges();
    r.dirtyPicture.Boxes(r.pictureBoxes);
    // Within each box the resolve comes first: it puts bare scene over the old interface, and the
    // new one is then drawn on top. Without it, see-through interface parts would build up on
    // themselves.
    for (const PixelRect& box : r.pictureBoxes) {
      r.ResolveScene(&box);
      r.DrawUi(w, h, &box);
    }
    r.redrawnShare = r.dirtyPicture.Share();
  }

  // The whole picture is copied even if little was redrawn, since a window's back buffer need not
  // still hold the previous frame after a swap.
  if (r.context->TargetWindow()) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.targets.resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  r.hasFrame = true;

  // What the targets now hold, for the next frame to compare with.
  r.keptUi.swap(r.uiVertices);
  r.keptUiQuadTexture.swap(r.uiQuadTexture);
  r.keptUiQuadCover.swap(r.uiQuadCover);
  r.kept = true;
  // With an unchanged scene the reach arrays were not rebuilt either, and swapping them now would
  // bring back those of an older frame. The kept scene already equals this one.
  if (sameScene) return;
  // Whatever the scene comparisons look at has to be stored here. A new scene field needs both a
  // comparison and a copy, or changes to it would go unnoticed.
  r.keptScene.camera = frame.camera;
  r.keptScene.clearColor = frame.clearColor;
  r.keptScene.lightDirection = frame.lightDirection;
  r.keptScene.lightColor = frame.lightColor;
  r.keptScene.ambientColor = frame.ambientColor;
  r.keptScene.fillColor = frame.fillColor;
  r.keptScene.shadowStrength = frame.shadowStrength;
  r.keptScene.floors = frame.floors;
  r.keptScene.instances = frame.instances;
  r.keptScene.particles = frame.particles;
  r.keptInstanceReach.swap(r.instanceReach);
  r.keptParticleReach.swap(r.particleReach);
  r.keptShadowsOn = r.shadowsOn;
  r.keptLightViewProj = r.lightViewProj;
}

// Renders each mesh into its own cell and returns the atlas, or 0 with uvRects empty when there
// are no meshes or the target cannot be made. An unknown mesh keeps its rectangle, so indices
// still match meshIds, but its cell stays transparent.
TextureId Renderer::BuildIconAtlas(const std::vector<MeshId>& meshIds, int cellPixels,
                                   std::vector<std::pair<Vec2, Vec2>>& uvRects, ImageData* pixels) {
  Impl& r = *impl_;
  uvRects.clear();
  if (meshIds.empty()) return 0;
  r.context->MakeCurrent();
  const int n = static_cast<int>(meshIds.size());
  const IconAtlasLayout layout = IconAtlasLayout::For(n, cellPixels, uvRects);
  const int cols = layout.cols, cell = layout.cell, width = layout.width, height = layout.height;

  Targets target;
  std::string error;
  if (!target.Create(width, height, 4, false, error)) {
    Log::Error("icon atlas: " + error);
    uvRects.clear();
    return 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target.drawFbo);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  Lighting light;
  light.toLight = -Vec3{-0.4f, -1.0f, 0.5f};
  light.lightColor = {1, 0.97f, 0.92f, 1};
  light.ambient = {0.52f, 0.54f, 0.6f, 1};
  // A three-quarter view from above, the way items are seen on the playfield.
  const Quat view = Quat::Euler({22, -28, 0});
  const Vec3 right = view * Vec3{1, 0, 0}, up = view * Vec3{0, 1, 0}, fwd = view * Vec3{0, 0, 1};
  // Rendered upside down so the texture's first row is the top of the picture, like an uploaded image.
  Mat4 flip;
  // Negating y in clip space also reverses the winding on screen, which is why DrawGroups is told
  // of the flip below.
  flip.At(1, 1) = -1;

  for (int i = 0; i < n; ++i) {
    const int col = i % cols, row = i / cols;
    auto it = r.meshes.find(meshIds[i]);
    if (it == r.meshes.end()) continue;
    const GpuMesh& m = it->second;
    Vec3 centre = (m.boundsMin + m.boundsMax) * 0.5f;
    Vec3 c[8];
    Corners(m.boundsMin, m.boundsMax, c);
    float extent = 0, depth = 0;
    for (const Vec3& p : c) {
      Vec3 d = p - centre;
      extent = std::max({extent, std::fabs(d.Dot(right)), std::fabs(d.Dot(up))});
      depth = std::max(depth, std::fabs(d.Dot(fwd)));
    }
    // Leaves a tenth of room around the mesh, so an extent of 2 becomes 2.2. The lower bound keeps
    // a mesh without any size from giving a view of zero height.
    extent = std::max(extent * 1.1f, 1e-3f);
    CameraDesc cam;
    cam.rotation = view;
    // The camera stands one unit in front of the bounds, and the planes leave half a unit at
    // either end. With depth 2 it is 3 from the centre, the mesh lies between 1 and 5, and the
    // planes are at 0.5 and 5.5.
    cam.position = centre - fwd * (depth + 1.0f);
    cam.orthographic = true;
    cam.orthoHalfHeight = extent;
    cam.nearZ = 0.5f;
    cam.farZ = 2.0f * depth + 1.5f;
    SceneView sv = Impl::MakeView(cam, cell, cell);
    sv.proj = flip * sv.proj;
    // Must be formed again after the flip, because UseLit uploads this product and not the
    // projection alone.
    sv.viewProj = sv.proj * sv.view;

    // Borrows the frame's instance buffer for a single untinted instance in slot 0;
    // PrepareInstances refills both the array and the buffer before the frame's groups are drawn.
    r.instanceData.clear();
    PushInstance(r.instanceData, Mat4{}, Color{1, 1, 1, 1});
    glBindBuffer(GL_ARRAY_BUFFER, r.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.instanceData.size() * sizeof(float)),
                 r.instanceData.data(), GL_STREAM_DRAW);
    // The viewport maps the square view onto this one cell, and clipping to the view volume keeps
    // the mesh out of its neighbours.
    glViewport(col * cell, row * cell, cell, cell);
    r.UseLit(sv, light, false);
    DrawGroup g;
    g.mesh = meshIds[i];
    g.count = 1;
    r.DrawGroups({g}, true);
  }

  // Copy into a mipmapped texture so icons stay smooth when drawn smaller than a cell.
  GpuTexture atlas = NewIconAtlasTexture(width, height);
  GLuint copyFbo = 0;
  glGenFramebuffers(1, &copyFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFbo);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, atlas.name, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.drawFbo);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Read back for the smaller levels (and for the caller to keep).
  ImageData texels;
  texels.name = "item icons";
  texels.width = width;
  texels.height = height;
  texels.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, copyFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &copyFbo);
  glBindTexture(GL_TEXTURE_2D, atlas.name);
  UploadMipChain(texels.rgba, width, height, true);
  target.Destroy();
  // Moved out only after the smaller levels have been made, since UploadMipChain reads the same
  // bytes.
  if (pixels) *pixels = std::move(texels);

  TextureId id = r.nextTexture++;
  r.textures[id] = atlas;
  return id;
}

// Recreates an atlas from the pixels BuildIconAtlas handed out, without rendering. Only the mesh
// count and cell size are passed, so the caller must keep the meshes in the same order for the
// rectangles to match.
TextureId Renderer::UploadIconAtlas(const ImageData& pixels, int meshCount, int cellPixels,
                                    std::vector<std::pair<Vec2, Vec2>>& uvRects) {
  Impl& r = *impl_;
  uvRects.clear();
  if (meshCount <= 0) return 0;
  r.context->MakeCurrent();
  const IconAtlasLayout layout = IconAtlasLayout::For(meshCount, cellPixels, uvRects);
  // The layout also depends on the texture size limit, so pixels saved under another limit, count
  // or cell size may not fit. The caller then gets 0 and no rectangles, and no texture has been
  // created yet.
  if (pixels.width != layout.width || pixels.height != layout.height ||
      pixels.rgba.size() != static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height) * 4) {
    uvRects.clear();
    return 0;
  }
  GpuTexture atlas = NewIconAtlasTexture(layout.width, layout.height);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Writes to the texture that NewIconAtlasTexture left bound; another bind in between would send
  // the pixels elsewhere.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, layout.width, layout.height, GL_RGBA, GL_UNSIGNED_BYTE,
                  pixels.rgba.data());
  UploadMipChain(pixels.rgba, layout.width, layout.height, true);
  TextureId id = r.nextTexture++;
  r.textures[id] = atlas;
  return id;
}

}  // namespace Ostrel::Engine
