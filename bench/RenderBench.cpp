// Frame cost of a full playfield on the offscreen renderer: 106 items of 30 meshes, floor, shadows and a busy
// HUD.
#include <benchmark/benchmark.h>

#include "engine/Runtime.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"

using namespace Ostrel::Engine;

namespace {

// The runtime is declared before the renderer, so it is destroyed after it: the renderer is
// created with the runtime's fonts and must go first.
struct Scene {
  Runtime rt{1};  // whose glyph atlas draws the text
  std::unique_ptr<Renderer> renderer;
  FrameDesc frame;
};

// Fills the frame description once; the benchmark then draws that same description again and
// again. It returns false only when no offscreen renderer can be made, and then nothing has been
// uploaded.
bool BuildScene(Scene& s, std::string& error) {
  s.renderer = Renderer::CreateOffscreen(540, 960, s.rt.Fonts(), error);
  if (!s.renderer) return false;
  Renderer& r = *s.renderer;
  ImageData checker;
  checker.width = checker.height = 256;
  checker.rgba.resize(256 * 256 * 4);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // Squares of 32 pixels, eight to a side: pixel (40, 0) gives 1 + 0 and is dark, (40, 40)
      // gives 1 + 1 and is light.
      bool dark = ((x / 32) + (y / 32)) % 2;
      uint8_t* p = &checker.rgba[static_cast<size_t>(y * 256 + x) * 4];
      p[0] = dark ? 120 : 150, p[1] = dark ? 170 : 200, p[2] = dark ? 210 : 230, p[3] = 255;
    }
  TextureId floorTexture = r.UploadTexture(checker, true, true);

  const unsigned palette[] = {0xE85D5D, 0xF2C14E, 0x4E9BF2, 0x6BD66B, 0xB07BE0, 0xF28A4E};
  std::vector<MeshId> meshes;
  for (int i = 0; i < 30; ++i) {
    // Colour, size and shape cycle at 6, 7 and 2, so the meshes differ without any random source.
    // Mesh 13 takes the second colour, size 1.0 and a sphere of radius 0.55.
    Color c = Color::Hex(palette[i % 6]);
    float size = 0.7f + 0.05f * static_cast<float>(i % 7);
    MeshData m = i % 2 ? MeshBuilder::Sphere(size * 0.55f, c, 20, 12)
                       : MeshBuilder::RoundedBox({size, size * 0.8f, size}, 0.12f, c, 2);
    meshes.push_back(r.UploadMesh(m));
  }
  std::vector<std::pair<Vec2, Vec2>> iconUv;
  // The atlas is built from mesh ids, so every mesh has to be uploaded by now. The trays below
  // read the first four entries of iconUv.
  TextureId icons = r.BuildIconAtlas(meshes, 96, iconUv);

  FrameDesc& f = s.frame;
  f.camera.position = {0, 16, -11};
  f.camera.rotation = Quat::Euler({55, 0, 0});
  f.camera.orthoHalfHeight = 9;
  f.clearColor = Color::Hex(0x2B3145);
  f.floors.push_back({{0, 0, 0}, {12, 20}, floorTexture, 4});
  // Items lie in loose heaps over the playfield, some stacked.
  for (int i = 0; i < 106; ++i) {
    // Ten items to a row, rows 1.3 apart: item 57 lands at x 2.5, z 0.5. Items 100 to 105 wrap
    // round to the first row, where the extra 0.9 of height puts them over items 0 to 5.
    float x = -4.5f + static_cast<float>(i % 10), z = -6.0f + static_cast<float>((i / 10) % 10) * 1.3f;
    float y = 0.45f + static_cast<float>(i / 100) * 0.9f;
    Quat rot = Quat::Euler({static_cast<float>(i * 37 % 360), static_cast<float>(i * 71 % 360), 0});
    // With 106 items over 30 meshes, the first 16 meshes are drawn four times and the rest three
    // times.
    f.instances.push_back({meshes[static_cast<size_t>(i % 30)], Mat4::TRS({x, y, z}, rot, {1, 1, 1})});
  }
  // HUD: top bar, four tray labels, a booster row and the store button: 40 draws.
  auto rect = [&](float x, float y, float w, float h, Color c, float radius) {
    UiDrawCommand d;
    d.kind = UiDrawKind::Rect;
    d.x = x, d.y = y, d.w = w, d.h = h, d.color = c, d.cornerRadius = radius;
    d.shadow = Color(0, 0, 0, 0.3f);
    d.shadowOffset = {0, -4};
    d.shadowBlur = 10;
    f.ui.push_back(d);
  };
  auto text = [&](float x, float y, float w, float h, std::string t, float size) {
    UiDrawCommand d;
    d.kind = UiDrawKind::Text;
    d.x = x, d.y = y, d.w = w, d.h = h, d.text = std::move(t), d.fontSize = size;
    d.bold = true;
    d.color = Color(1, 1, 1, 1);
    d.outline = Color(0, 0, 0, 0.6f);
    d.outlineWidth = 2;
    f.ui.push_back(d);
  };
  rect(20, 850, 500, 90, Color(1, 1, 1, 0.9f), 24);
  text(40, 850, 200, 90, "Level 12", 40);
  text(300, 850, 200, 90, "00:42", 48);
  UiDrawCommand clock;
  clock.kind = UiDrawKind::Image;
  // A corner radius of half the side makes the square a disc; the round booster buttons and their
  // badges do the same.
  clock.x = 235, clock.y = 860, clock.w = 70, clock.h = 70, clock.cornerRadius = 35;
  clock.fillAmount = 0.7f, clock.fillMethod = 2, clock.color = Color::Hex(0x4E9BF2);
  f.ui.push_back(clock);
  for (int i = 0; i < 4; ++i) {
    float x = 30 + static_cast<float>(i) * 125;
    rect(x, 150, 110, 110, Color(1, 1, 1, 0.85f), 18);
    UiDrawCommand icon;
    icon.kind = UiDrawKind::Image;
    icon.textureId = icons;
    icon.x = x + 15, icon.y = 175, icon.w = 80, icon.h = 80;
    icon.uvMin = iconUv[static_cast<size_t>(i)].first, icon.uvMax = iconUv[static_cast<size_t>(i)].second;
    f.ui.push_back(icon);
    text(x, 150, 110, 30, std::to_string(i) + "/4", 24);
    rect(x + 10, 158, 90 * 0.5f, 6, Color::Hex(0x6BD66B), 3);
  }
  for (int i = 0; i < 3; ++i) {
    float x = 60 + static_cast<float>(i) * 160;
    rect(x, 30, 100, 100, Color::Hex(0xF2C14E), 50);
    text(x, 30, 100, 100, std::to_string(i + 1), 36);
    rect(x + 70, 100, 34, 34, Color::Hex(0xE85D5D), 17);
    text(x + 70, 100, 34, 34, "+", 24);
  }
  // These two bring the list to 34 draws, and the loop below adds six small squares to reach 40.
  // It only tops up: a HUD that already had more than 40 would stay as it is.
  rect(400, 780, 120, 50, Color::Hex(0x6BD66B), 25);
  text(400, 780, 120, 50, "$1250", 26);
  while (f.ui.size() < 40) rect(10, 10 + static_cast<float>(f.ui.size()), 4, 4, Color(1, 1, 1, 0.2f), 1);
  return true;
}

// state.range(0): 1 when every item moves each frame (a fresh wave falling), 0 when they have settled.
// state.range(1): multisampling.
void RenderPlayfieldFrame(benchmark::State& state) {
  Scene s;
  std::string error;
  if (!BuildScene(s, error)) {
    state.SkipWithError(("no offscreen renderer: " + error).c_str());
    return;
  }
  s.renderer->SetQuality(static_cast<int>(state.range(1)), 1024);
  const bool moving = state.range(0) != 0;
  // One whole frame is drawn before timing, so work done only for the first frame after the
  // quality change stays out of the result.
  s.renderer->Render(s.frame);
  s.renderer->Finish();
  float drop = 0;
  for (auto _ : state) {
    if (moving) {
      // Items sink 0.01 a frame for about fifty frames, then jump up 0.5 in one, so they stay near
      // their places however many iterations run. The matrices are changed in place, which keeps
      // the cost of moving them small.
      drop = drop > 0.5f ? 0 : drop + 0.01f;
      for (DrawInstance& d : s.frame.instances) d.model.m[13] += drop > 0 ? -0.01f : 0.5f;
    }
    s.renderer->Render(s.frame);
    // Finishing inside the loop charges each iteration with its own drawing, not just with handing
    // it over.
    s.renderer->Finish();
  }
  state.counters["draw_calls"] = s.renderer->DrawCallsLastFrame();
  // Read back from the renderer, not copied from the argument, so the report shows the sample
  // count it says it uses.
  state.counters["samples"] = s.renderer->Samples();
  state.counters["instances"] = static_cast<double>(s.frame.instances.size());
  state.counters["ui_draws"] = static_cast<double>(s.frame.ui.size());
}
// The second case differs from the first only in movement, the third only in multisampling. Wall
// time is used because drawing may run on threads other than the calling one.
BENCHMARK(RenderPlayfieldFrame)
    ->ArgNames({"moving", "msaa"})
    ->Args({1, 4})
    ->Args({0, 4})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
