// The renderer's GPU state, shared by its scene, UI and resource code.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/Gl.h"
#include "engine/render/GlContext.h"
#include "engine/render/Renderer.h"

namespace Ostrel::Engine {

namespace Render {

// Vertices are interleaved position, normal, colour, uv (12 floats).
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  Vec3 boundsMin, boundsMax;
  // The coarse stand-in drawn into the shadow map (positions only); none for meshes already simple.
  GLuint shadowVao = 0, shadowVbo = 0, shadowIbo = 0;
  GLsizei shadowIndexCount = 0;
};

struct GpuTexture {
  GLuint name = 0;
  int width = 0, height = 0;
  bool premultiplied = false;
};

// Colour and depth targets of one size. The scene is drawn into draw, then resolved into resolve, where the
// UI goes on top: multisampled when samples > 1 (resolved by a blit), else, when smoothed, into a texture
// that an edge-smoothing pass copies into resolve; else copied by a blit. Draw keeps the scene untouched by
// the UI.
// A box of whole pixels, origin at the bottom-left of the frame; x1 and y1 are one past its last column and
// row.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  bool Overlaps(const PixelRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

struct Targets {
  int width = 0, height = 0, samples = 1;
  // The scene may be drawn smaller than the frame and stretched onto it: sceneQuarters of its size where that
  // keeps the frame's grid of cells on whole pixels and neither multisampling nor smoothing is on.
  int sceneQuarters = 4;
  int scenePixelBudget = 0;  // scene pixels past which a smaller share is taken; 0 for none
  int sceneWidth = 0, sceneHeight = 0;
  bool smoothed = false;
  GLuint drawFbo = 0, drawColor = 0, drawDepth = 0;  // drawColor is a texture when smoothed
  GLuint resolveFbo = 0, resolveColor = 0;           // resolveColor is a texture
  bool Create(int w, int h, int wantSamples, bool smoothing, std::string& error);
  void Destroy();
  // A box of the frame's pixels in the scene target's (exact: the box's sides lie on the grid of cells or on
  // the frame's edges).
  PixelRect ScenePixels(const PixelRect& box) const;
};

// One view of the 3D scene: matrices plus what the lit shader needs about the eye.
struct SceneView {
  Mat4 view, proj, viewProj;
  Vec3 position, forward;
  bool orthographic = true;
  Mat4 windowToWorld;  // orthographic views: (window x, y in pixels, depth 0..1, 1) to the world point
};

// One variant of the UI shader (see Renderer::Impl::Ui).
struct UiProgram {
  GLuint program = 0;
  GLint screen = -1, image = -1, font = -1;
};

struct LitProgram {
  GLuint program = 0;
  GLint viewProj = -1, lightViewProj = -1, windowToShadow = -1, uvScale = -1, shadowMap = -1, texture = -1,
        shadowStrength = -1, shadowTexel = -1, toLight = -1, lightColor = -1, ambient = -1, cameraPos = -1,
        cameraForward = -1, halfway = -1, specular = -1, fill = -1;
};

// A run of instances of one mesh in the instance buffer, drawn with one instanced call.
struct DrawGroup {
  MeshId mesh = 0;
  size_t first = 0, count = 0;
  bool mirrored = false;  // negative-determinant model matrices: the winding seen on screen flips
  bool blended = false;
  TextureId texture = 0;  // floors
  Vec2 uvScale{1, 1};
};

// One instance as PrepareInstances sorts it into draw groups.
struct SortItem {
  size_t index;  // into the frame's instances
  MeshId mesh;
  bool mirrored;
  float depth;  // along the view, for see-through instances
};

// A run of UI quads drawn with one image bound (0: whichever is bound).
struct UiBatch {
  GLuint texture;
  size_t firstQuad, quads;
};

struct Lighting {
  Vec3 toLight{0.4f, 1, -0.5f};
  Color lightColor{1, 1, 1, 1}, ambient{0.4f, 0.4f, 0.4f, 1}, fill{0, 0, 0, 1};
  float shadowStrength = 0;
};

struct UiVertex {
  float x, y, u, v;
  float color[4];
  float color2[4];
  float shape[4];
  float params[4];
  float params2[4];
  float clip[4];  // x0, y0, x1, y1 in frame pixels
};

// The cells of a frame that must be drawn again, on a grid of Cell pixels a side that starts at the frame's
// bottom-left corner (the edge smoothing's tiles, so a redrawn cell is smoothed as a whole).
class DirtyCells {
 public:
  static constexpr int Cell = 32;
  void Reset(int width, int height);
  void Mark(const PixelRect& r);  // clipped to the frame; an empty box marks nothing
  void Add(const DirtyCells& other);
  bool Any() const { return marked_ > 0; }
  float Share() const;  // of the frame's cells
  // Boxes covering exactly the marked cells: runs of cells along each row, merged with the same run of the
  // rows below.
  void Boxes(std::vector<PixelRect>& out) const;

 private:
  int width_ = 0, height_ = 0, cols_ = 0, rows_ = 0, marked_ = 0;
  std::vector<uint8_t> cells_;
};

struct SceneView;
// Exact comparisons (a value that is not a number differs from itself, so it always counts as a change).
bool SameMatrix(const Mat4& a, const Mat4& b);
bool SameInstances(const std::vector<DrawInstance>& a, const std::vector<DrawInstance>& b);
bool SameParticles(const std::vector<Particle>& a, const std::vector<Particle>& b);
// The frame pixels a world box covers in the view, with a margin of a few pixels for rounding, antialiased
// edges and edge smoothing; the whole frame when part of it lies behind a perspective eye.
PixelRect CoverOfBox(const SceneView& view, Vec3 mn, Vec3 mx, int width, int height);

// Fills mip levels 1 and down of the bound 2D texture from its level 0 pixels (RGBA8, in upload order), each
// texel the mean of the 2x2 above it. Made here rather than by glGenerateMipmap because a software rasteriser
// compiles a shader for that, which costs more at start-up than the whole chain does on the processor.
// allocated: the texture's levels were made by glTexStorage2D, else each level is given here.
void UploadMipChain(const std::vector<uint8_t>& level0, int width, int height, bool allocated);

}  // namespace Render

struct Renderer::Impl {
  std::unique_ptr<Render::GlContext> context;
  Render::Targets targets;
  // Chosen at start by ChooseQuality, unless SetQuality says otherwise.
  int wantSamples = 1;
  bool wantSmoothing = true;
  bool software = false;    // the GL is a software rasteriser
  bool floorsFirst = true;  // floors before the solid meshes (else after them)
  // Above this share of its cells redrawn, a frame is cheaper drawn whole: each redrawn box sends every draw
  // that reaches it again, which costs the calling thread more than the pixels it saves once many cores
  // share the pixels.
  float wholeFrameShare = 0.6f;
  void ChooseQuality();

  // Indexed by (shadowed ? 1 : 0) + (textured ? 2 : 0) + (perspective ? 4 : 0). Each is built on first use
  // (a run needs only some of them, and each costs a compile and its memory); Lit() gives it.
  Render::LitProgram lit[8];
  bool litTried[8] = {};
  const Render::LitProgram& Lit(int variant);
  bool BuildLit(int variant, std::string& error);
  int litVariant = 0;  // shadowed and perspective bits UseLit chose for the current pass
  GLuint depthProgram = 0, particleProgram = 0, smoothProgram = 0;
  // Indexed by the quad's mode (0 rect, 1 image, 2 text, 3 shadow) + 4 when its shape is filled in part;
  // each built on first use, as the lit variants are.
  Render::UiProgram ui[8];
  bool uiTried[8] = {};
  const Render::UiProgram& Ui(int variant);
  bool BuildUiProgram(int variant, std::string& error);
  GLint smoothTexel = -1, smoothScene = -1, smoothMax = -1;
  GLuint smoothVao = 0, smoothVbo = 0;
  // Edge smoothing runs only over tiles of this many pixels a side that small instances cover: the edges of
  // big slabs (floors, walls, shelves) run along the screen's axes and need none.
  static constexpr int SmoothTile = 32;
  int smoothTilesX = 0, smoothTilesY = 0;
  std::vector<uint8_t> smoothTiles;
  std::vector<float> smoothQuads;
  GLint depthLightViewProj = -1;
  GLint particleView = -1, particleProj = -1;

  GLuint shadowFbo = 0, shadowTexture = 0;
  int shadowSize = 1024;

  GLuint instanceVbo = 0;
  GLuint particleVao = 0, particleQuadVbo = 0, particleVbo = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  size_t uiIndexQuads = 0;
  GLuint fontTexture = 0;
  const Render::Fonts* fonts = nullptr;  // the run's glyph atlas, which outlives the renderer
  bool fontTried = false;
  GLuint whiteTexture = 0;

  std::unordered_map<MeshId, Render::GpuMesh> meshes;
  std::unordered_map<TextureId, Render::GpuTexture> textures;
  MeshId nextMesh = 1;
  TextureId nextTexture = 1;
  MeshId floorMesh = 0;

  std::vector<Render::DrawGroup> mainGroups, floorGroups, shadowGroups;
  std::vector<Render::SortItem> sortSolid, sortBlended, sortCasters;
  Vec3 casterMin, casterMax, sceneMin, sceneMax;
  bool hasCasters = false, hasScene = false;
  Mat4 lightViewProj;
  std::vector<float> shadowKey,
      shadowKeyScratch;  // what the shadow map holds: light matrix and caster transforms
  bool shadowValid = false;
  float shadowTexel = 0;

  int drawCalls = 0;
  bool hasFrame = false;

  // Frame reuse: the draw target keeps the last frame's scene and the resolve target its picture, so a frame
  // draws again only the cells where its scene or its UI differs from the last one's.
  bool reuseFrames = true;
  bool kept = false;    // both targets hold the last frame
  FrameDesc keptScene;  // its camera, lights, floors, instances and particles (its UI is in keptUi)
  bool shadowsOn = false, keptShadowsOn = false;
  Mat4 keptLightViewProj;
  // Per instance of the frame: the pixels it covers, and those its drawing can change (its shadow's too).
  std::vector<Render::PixelRect> instanceCover, instanceReach, keptInstanceReach;
  std::vector<Render::PixelRect> particleReach, keptParticleReach;
  static constexpr size_t FloorSlot = ~size_t{0};
  std::vector<size_t> slotInstance;  // the frame instance each instance-buffer slot holds (floors: FloorSlot)
  std::vector<Vec3> instanceMin, instanceMax;  // world bounds of each instance drawn
  // The UI's quads as last drawn, with the image each was drawn with, to find the quads that changed.
  std::vector<Render::UiVertex> keptUi;
  std::vector<GLuint> uiQuadTexture, keptUiQuadTexture;
  std::vector<Render::PixelRect> uiQuadCover, keptUiQuadCover;
  Render::DirtyCells dirtyScene, dirtyPicture;
  std::vector<Render::PixelRect> sceneBoxes, pictureBoxes;
  float redrawnShare = 1;
  // The shadow fit's light axes, depth range and texel, for the pixels a moved caster's shadow reaches.
  Vec3 lightRight, lightUp, lightForward;
  float lightMinZ = 0, lightMaxZ = 0, lightTexelX = 0, lightTexelY = 0;
  void ForgetFrame() { kept = false; }

  // Scratch buffers kept between frames to avoid reallocating.
  std::vector<float> instanceData;
  std::vector<float> particleData;
  std::vector<Render::UiVertex> uiVertices;
  // Scratch kept between frames so the UI and particle passes allocate nothing once grown.
  std::vector<Render::UiBatch> uiBatches;
  std::vector<Render::PlacedGlyph> uiGlyphs;
  std::vector<float> uiLineWidths;
  std::vector<int> uiGlyphLine;
  std::vector<size_t> particleOrder;

  bool Init(std::string& error);
  bool CreateShadowMap(std::string& error);
  void Release();
  // Deletes every GL object, keeping the context.
  void ReleaseGl();
  void EnsureWindowSize();

  MeshId AddMesh(const MeshData& mesh, const std::vector<Vec2>* uvs);
  void DeleteMesh(Render::GpuMesh& mesh);
  // Makes the bound VAO read the model matrix and tint per instance.
  void EnableInstanceAttributes();
  // Meshes above this many triangles cast their shadow through a proxy clustered on cells of this edge (model
  // units; items are shown at about twice that, a few shadow-map texels).
  static constexpr size_t ShadowProxyMinTriangles = 96;
  static constexpr float ShadowProxyCell = 0.06f;
  // Points the instance attributes of the bound VAO at the instance buffer, starting at the given instance.
  void BindInstances(size_t firstInstance);
  static Render::SceneView MakeView(const CameraDesc& camera, int width, int height);
  const Render::GpuTexture* FindTexture(TextureId id) const;

  // Scene passes (RendererScene.cpp).
  // Sorts the frame's floors and instances into draw groups and uploads the instance buffer.
  void PrepareInstances(const FrameDesc& frame, const Render::SceneView& view);
  // Fits the shadow map's light volume to the visible scene; false when nothing casts a shadow.
  bool FitShadow(const FrameDesc& frame);
  // Draws the shadow casters into the fitted shadow map, unless it already holds them.
  void RenderShadowMap();
  // Widens each caster's reach by the pixels its shadow can fall on: whatever the fitted light volume holds
  // along the light through the caster's bounds.
  void AddShadowReach(const FrameDesc& frame, const Render::SceneView& view);
  void UseLit(const Render::SceneView& view, const Render::Lighting& light, bool withShadows);
  // Draws the groups; with `only`, just their instances that cover pixels of that box.
  void DrawGroups(const std::vector<Render::DrawGroup>& groups, bool flippedY,
                  const Render::PixelRect* only = nullptr);
  // Marks the cells of the instances and particles that differ from the kept frame's.
  void MarkSceneChanges(const FrameDesc& frame);
  // A software rasteriser bins a frame's triangles on the calling thread and rasterises them on its own
  // threads only once flushed: flushing every few thousand triangles lets both run at once.
  void FlushEvery(size_t triangles);
  static constexpr size_t FlushTriangles = 6000;
  size_t unflushedTriangles = 0;
  void DrawParticles(const FrameDesc& frame, const Render::SceneView& view);
  void FindParticleReach(const FrameDesc& frame, const Render::SceneView& view);
  // Marks the smoothing tiles under an instance's world bounds, unless it covers much of the frame.
  void MarkSmoothTiles(const Render::SceneView& view, Vec3 worldMin, Vec3 worldMax);
  // Brings the drawn scene into the resolve target (blit or edge smoothing), all of it or one box, and
  // leaves that target bound.
  void ResolveScene(const Render::PixelRect* only = nullptr);
  // UI pass (RendererUi.cpp).
  bool EnsureFont();
  // Lays the UI out into quads, batches and each quad's image and pixels.
  void BuildUi(const std::vector<UiDrawCommand>& ui);
  // Marks the cells of the quads that differ from the kept frame's.
  void MarkUiChanges();
  // Draws the built quads over the resolved scene; with `only`, just those covering pixels of that box.
  void DrawUi(int width, int height, const Render::PixelRect* only = nullptr);
  bool uiUploaded = false;
};

}  // namespace Ostrel::Engine
