// Draws one frame of the game: the lit, shadowed 3D scene, particles and the pixel-space UI, on screen or
// offscreen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"
#include "engine/render/GpuIds.h"
#include "engine/render/UiDraw.h"

namespace Ostrel::Engine {

class Window;
namespace Render {
class Fonts;
}

// A point w is seen at l = inverse(rotation) * (w - position): l.x right, l.y up, l.z forward (depth).
// Orthographic: ndc.x = l.x / (orthoHalfHeight * aspect), ndc.y = l.y / orthoHalfHeight, aspect = width /
// height.
struct CameraDesc {
  Vec3 position;
  Quat rotation;
  bool orthographic = true;
  float orthoHalfHeight = 9;
  float fovYDegrees = 60;
  float nearZ = 0.3f, farZ = 100;
};

// Mesh triangles are wound so that (b - a) x (c - a) points out of the surface.
struct DrawInstance {
  MeshId mesh = 0;
  Mat4 model;              // column-major, e.g. Mat4::TRS
  Color tint{1, 1, 1, 1};  // alpha below 1 draws the instance see-through, after the solid ones
  bool castShadows = true;
};

// Textured horizontal quad at y = center.y, spanning size.x along x and size.y along z.
struct FloorDesc {
  Vec3 center;
  Vec2 size{10, 10};
  TextureId texture = 0;  // 0 draws the floor in its tint alone
  float tiles = 1;        // texture repeats over the shorter side
  Color tint{1, 1, 1, 1};
};

// Camera-facing soft round sprite; size is its diameter in world units.
struct Particle {
  Vec3 position;
  float size = 0.2f;
  Color color{1, 1, 1, 1};
  bool additive = false;
};

struct FrameDesc {
  CameraDesc camera;
  Color clearColor{0.1f, 0.1f, 0.12f, 1};
  Vec3 lightDirection{-0.4f, -1.0f, 0.5f};  // direction the light travels
  Color lightColor{1, 0.97f, 0.92f, 1};
  Color ambientColor{0.45f, 0.48f, 0.55f, 1};
  // Unshadowed light from the eye, so faces turned to the camera but away from the key light keep their
  // colour; black for none.
  Color fillColor{0, 0, 0, 1};
  float shadowStrength = 0.75f;  // 0 no shadows, 1 shadowed areas get ambient light only
  std::vector<FloorDesc> floors;
  std::vector<DrawInstance> instances;
  std::vector<Particle> particles;
  std::vector<UiDrawCommand> ui;
};

class Renderer {
 public:
  // Renders into an offscreen framebuffer through a display-less EGL context; nullptr and error when
  // unavailable. Text is drawn with the fonts' atlas; they must outlive the renderer.
  static std::unique_ptr<Renderer> CreateOffscreen(int width, int height, const Render::Fonts& fonts,
                                                   std::string& error);
  // Renders into the window through its GL context; the window (and the fonts) must outlive the renderer.
  static std::unique_ptr<Renderer> CreateForWindow(Window& window, const Render::Fonts& fonts,
                                                   std::string& error);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // 0 when the mesh is empty or malformed (logged).
  MeshId UploadMesh(const MeshData& mesh);
  // 0 when the image is empty or malformed (logged). Images are straight (not premultiplied) alpha.
  TextureId UploadTexture(const ImageData& image, bool repeat, bool mipmaps);
  void DestroyMesh(MeshId mesh);
  void DestroyTexture(TextureId texture);

  // Makes every GL object again in the same context (after the browser lost it and gave it back): shaders,
  // buffers, targets, shadow map, glyph atlas. Every mesh and texture id handed out before is forgotten (the
  // callers upload theirs again, under new ids); size and quality stay. False, with the reason, when the
  // context cannot make them (it is still lost).
  bool Rebuild(std::string& error);

  // Frame size in pixels; a window renderer follows the window's drawable size by itself.
  void Resize(int width, int height);
  int Width() const;
  int Height() const;

  // Draws into the window's back buffer (shown by Window::Swap) or the offscreen framebuffer.
  void Render(const FrameDesc& frame);
  // Blocks until the GPU has finished every frame submitted so far (for timing).
  void Finish();
  // The last rendered frame as RGBA, rows top to bottom.
  bool ReadPixels(ImageData& out);
  bool SavePng(const std::string& path, std::string& error);

  // Renders each mesh once, lit, from a three-quarter view into a square cell of one atlas texture with a
  // transparent background; uvRects gets (uvMin, uvMax) per mesh, in the order given, for UiDrawKind::Image.
  // When pixels is given it gets the atlas's texels as rendered, so that UploadIconAtlas can make the same
  // atlas in a later run without rendering it.
  TextureId BuildIconAtlas(const std::vector<MeshId>& meshes, int cellPixels,
                           std::vector<std::pair<Vec2, Vec2>>& uvRects, ImageData* pixels = nullptr);
  // The atlas BuildIconAtlas makes for meshCount meshes, from its pixels; 0 when they do not fit that layout.
  TextureId UploadIconAtlas(const ImageData& pixels, int meshCount, int cellPixels,
                            std::vector<std::pair<Vec2, Vec2>>& uvRects);

  // The graphics processor's or software rasteriser's name, as its driver gives it.
  std::string DeviceName() const;
  // Size in pixels of the text as Render would lay it out (width of the widest line, height of all lines).
  Vec2 MeasureText(std::string_view text, float fontSize, bool bold);

  // Multisampling (1 = off, at most 4 and what the driver offers), the shadow map's edge in texels
  // (256..4096), and, without multisampling, a screen-space pass that smooths the scene's jagged edges.
  // With neither, the scene may be drawn at sceneQuarters (1..4) of the frame's size and stretched onto it,
  // under a UI drawn at full size. Defaults: 1, 1024, smoothing on, full size.
  void SetQuality(int msaaSamples, int shadowMapSize, bool edgeSmoothing = true, int sceneQuarters = 4);

  // Frames that keep what did not change (on by default): a frame whose camera, lights and floors are the
  // last one's draws again only the parts of the picture that its moved instances, their shadows, its
  // particles and its changed UI reach, and nothing at all when nothing changed; the picture is the same as
  // drawn whole. Off, every frame is drawn whole (and the next one with it on starts from that one).
  void SetFrameReuse(bool reuse);
  // The share of the picture's pixels the last frame drew again (1 when whole, 0 when it kept them all).
  float RedrawnShareLastFrame() const;

  // Instanced draws of the last frame: one per distinct mesh in the shadow pass (skipped while no caster or
  // the light moved) and in the main pass, one per floor, up to two for particles, one for edge smoothing and
  // one per image texture in the UI.
  int DrawCallsLastFrame() const;
  // Samples per pixel of the scene (1 unless multisampling was asked for and the driver offers it).
  int Samples() const;
  // Whether the scene's edges are smoothed by the screen-space pass.
  bool EdgeSmoothing() const;

  struct Impl;  // GPU state, defined in platform/render/RendererImpl.h

 private:
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace Ostrel::Engine
