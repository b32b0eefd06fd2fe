// Turns the scene into the renderer's frame: camera, meshes batched by the renderer, the floor's background,
// particles, tray labels over the scene and the canvas on top. It stands above both the renderer and the
// canvas: the canvas's draw list goes to the renderer as it is, with only its images' textures filled in.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace Ostrel::Engine {

class Runtime;
class DiskCache;
struct Texture;
struct Mesh;

class SceneRenderer {
 public:
  // The item icons are kept in the cache (the run's), which must outlive this.
  SceneRenderer(Renderer& renderer, const DiskCache& cache) : renderer_(renderer), cache_(cache) {}
  // Uploads every mesh under "Mesh/" and builds their icons (item kinds are named after their mesh). With
  // `iconsLater` the icons wait for PrepareIcons, or for the first picture that shows one.
  void Prepare(Runtime& rt, bool iconsLater = false);
  void PrepareIcons();
  // After Renderer::Rebuild: every mesh, texture and icon it uploaded is uploaded again, as first drawn.
  void UploadAgain(Runtime& rt);
  // The next `pictures` pictures leave the floors out, and so do not wait for their textures to be painted
  // (for a first picture that a full-screen panel covers).
  void LeaveFloorsOut(int pictures) { floorsOutFor_ = pictures; }
  void Render(Runtime& rt);
  // Draws, and throws away, a frame with what a level's first frames add to the last one: a shadowed item,
  // a see-through one and a spark. A software rasteriser builds its code for each such kind of draw when it
  // first meets it; done while a menu stands still, the first wave does not stall as it starts to fall.
  void WarmUp();
  // The scene's background colour and light, for anything that draws items as the game shows them.
  static void SetLight(FrameDesc& frame);
  int DrawCalls() const { return renderer_.DrawCallsLastFrame(); }

 private:
  uint32_t TextureOf(const std::shared_ptr<const Texture>& t);
  // Gives the images of frame_.ui from `from` on their GPU texture, leaving out icons of nothing known.
  void ResolveImages(std::size_t from);
  void Upload(const std::shared_ptr<const Mesh>& mesh);
  void AddLabels(Runtime& rt);

  Renderer& renderer_;
  const DiskCache& cache_;
  FrameDesc frame_;
  int floorsOutFor_ = 0;
  TextureId iconAtlas_ = 0;
  std::vector<std::shared_ptr<const Mesh>> iconMeshes_;  // meshes whose icons are still to be made
  std::map<std::string, std::pair<Vec2, Vec2>> iconUv_;
  std::map<const Texture*, TextureId> textures_;
  std::vector<std::shared_ptr<const Texture>> keepAlive_;
  std::set<const Mesh*> failedMeshes_;
  std::vector<std::weak_ptr<const Mesh>> uploadedMeshes_;  // whose gpuId this renderer set
};

}  // namespace Ostrel::Engine
