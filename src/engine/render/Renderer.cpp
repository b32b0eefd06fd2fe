// Renderer set-up, GPU resources, frame targets and read-back; the passes are in RendererScene.cpp and
// RendererUi.cpp.
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cstdint>

#include "engine/Window.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/ImageIO.h"
#include "engine/render/RendererImpl.h"
#include "engine/render/Shaders.h"
#include "engine/render/ShadowProxy.h"

namespace Ostrel::Engine {

namespace Render {

// Expects the texture to be bound and level0 to hold width x height RGBA pixels. The sides halve,
// rounding down but not below 1, until both are 1: 5x3 gives 2x1, then 1x1, and a 1x1 image gets
// no further level. allocated says that the levels' storage exists already and is just filled.
void UploadMipChain(const std::vector<uint8_t>& level0, int width, int height, bool allocated) {
  // Level 0 is read where it is; each smaller level is made from the one before in two swapped buffers.
  std::vector<uint8_t> previous, below;
  const uint8_t* above = level0.data();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int level = 1; width > 1 || height > 1; ++level) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    below.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
      // Two source rows and two columns feed each pixel. The clamp matters once a side has shrunk
      // to 1, where the second row or column would lie outside; with an odd side above 1 the last
      // row or column is not read.
      const size_t r0 = static_cast<size_t>(std::min(2 * y, height - 1)) * static_cast<size_t>(width);
      const size_t r1 = static_cast<size_t>(std::min(2 * y + 1, height - 1)) * static_cast<size_t>(width);
      for (int x = 0; x < w; ++x) {
        const size_t c0 = static_cast<size_t>(std::min(2 * x, width - 1));
        const size_t c1 = static_cast<size_t>(std::min(2 * x + 1, width - 1));
        uint8_t* out = &below[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        // The added 2 rounds to nearest: a sum of 2 gives 1, and four times 255 still gives 255.
        for (size_t ch = 0; ch < 4; ++ch)
          out[ch] = static_cast<uint8_t>((above[(r0 + c0) * 4 + ch] + above[(r0 + c1) * 4 + ch] +
                                          above[(r1 + c0) * 4 + ch] + above[(r1 + c1) * 4 + ch] + 2) /
                                         4);
      }
    }
    if (allocated)
      glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, below.data());
    else
      glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, below.data());
    // After the swap the new level is in previous, where above reads it, and below is free to be
    // overwritten for the next one.
    previous.swap(below);
    above = previous.data();
    width = w;
    height = h;
  }
}

}  // namespace Render

using namespace Render;

namespace {

// Position 3, normal 3, colour 4 and texture coordinate 2; AddMesh writes and declares the floats
// in this order.
constexpr int VertexFloats = 12;
// Five attributes of four floats for each instance, 80 bytes in all; BindInstances lays them out.
constexpr GLsizei InstanceStride = 20 * sizeof(float);

// glGetError also clears the flag it returns. An incomplete frame buffer need not raise one, so
// the code can read 0x0000.
std::string GlErrorText(const char* what) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%s (GL error 0x%04x)", what, static_cast<unsigned>(glGetError()));
  return buf;
}

// A bilinear-filtered texture that clamps at its edges, left bound: frame targets and the shadow map.
GLuint ClampedTexture(GLenum format, int w, int h) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Storage of one level and a fixed size: a new size takes a new texture, and the filter below
  // must not ask for mipmaps.
  glTexStorage2D(GL_TEXTURE_2D, 1, format, w, h);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

}  // namespace

// ---- Targets ----

bool Targets::Create(int w, int h, int wantSamples, bool smoothing, std::string& error) {
  // The old objects go first, while smoothed still tells Destroy whether drawColor is a texture or
  // a renderbuffer.
  Destroy();
  width = w;
  height = h;
  smoothed = false;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // The driver's limit caps the wish, and a count below 2 becomes 1, which stands for no
  // multisampling in the tests below.
  samples = std::min(wantSamples, static_cast<int>(maxSamples));
  if (samples < 2) samples = 1;

  // The full-size frame that ReadPixels reads. It has colour alone; depth belongs to the drawing
  // targets made below.
  resolveColor = ClampedTexture(GL_RGBA8, w, h);
  glGenFramebuffers(1, &resolveFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);

  if (samples > 1) {
    glGenRenderbuffers(1, &drawColor);
    glBindRenderbuffer(GL_RENDERBUFFER, drawColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &drawDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, drawDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &drawFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drawDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // Multisampling refused at this size: draw straight into the single-sampled target instead.
      glDeleteFramebuffers(1, &drawFbo);
      glDeleteRenderbuffers(1, &drawColor);
      glDeleteRenderbuffers(1, &drawDepth);
      // The names are zeroed so that the single-sampled branches can make their own and Destroy
      // does not delete these twice.
      drawFbo = drawColor = drawDepth = 0;
      samples = 1;
    }
  }
  // Also reached when multisampling was refused just above. The colour goes into a texture here,
  // not a renderbuffer, because the smoothing pass has to sample it.
  if (samples == 1 && smoothing) {
    drawColor = ClampedTexture(GL_RGBA8, w, h);
    glGenRenderbuffers(1, &drawDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, drawDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &drawFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, drawColor, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drawDepth);
    smoothed = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Without a complete frame buffer smoothed stays false, and the plain target further down is
    // made instead.
    if (!smoothed) {
      glDeleteFramebuffers(1, &drawFbo);
      glDeleteTextures(1, &drawColor);
      glDeleteRenderbuffers(1, &drawDepth);
      drawFbo = drawColor = drawDepth = 0;
    }
  }
  // Full size unless the plain branch below picks a smaller share; multisampled and smoothed
  // scenes are not scaled.
  sceneWidth = w;
  sceneHeight = h;
  if (samples == 1 && !smoothed) {
    // The largest allowed share that keeps the grid of cells on whole pixels and, given a budget, fits in
    // it; past the budget the smallest such share above a quarter.
    const auto fits = [&](int q) {
      // A share of q quarters comes out whole when the side divides by step: 4 for one or three
      // quarters, 2 for a half, 1 for full size. A side of 1366 pixels fails at three quarters
      // (1024.5) but passes at a half (683).
      const int step = q % 2 ? 4 : q == 2 ? 2 : 1;
      return w % step == 0 && h % step == 0 && DirtyCells::Cell % step == 0;
    };
    const auto within = [&](int q) {
      // A budget of 0 or less means no limit. With a budget of 800000, a 1600x1000 frame at three
      // quarters is 1200x750 = 900000 pixels and too much; at a half it is 800x500 = 400000 and
      // fits.
      return scenePixelBudget <= 0 || int64_t{w} * q / 4 * (int64_t{h} * q / 4) <= scenePixelBudget;
    };
    int chosen = 4;
    for (int q = std::clamp(sceneQuarters, 1, 4); q >= (scenePixelBudget > 0 ? 2 : q); --q)
      if (fits(q)) {
        chosen = q;
        if (within(q)) break;
      }
    sceneWidth = w * chosen / 4;
    sceneHeight = h * chosen / 4;
    // A target of its own all the same: the scene stays there, untouched by the UI, for the next frame to
    // keep what did not change.
    glGenRenderbuffers(1, &drawColor);
    glBindRenderbuffer(GL_RENDERBUFFER, drawColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sceneWidth, sceneHeight);
    glGenRenderbuffers(1, &drawDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, drawDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sceneWidth, sceneHeight);
    glGenFramebuffers(1, &drawFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drawDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      // The error text is taken before Destroy, whose own GL calls could add an error that has
      // nothing to do with this one.
      error = GlErrorText("the scene's frame buffer is incomplete");
      Destroy();
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return false;
    }
  }
  // The resolve target is checked last, whichever way the drawing target was made, and a fault
  // here takes down both.
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    error = GlErrorText("the frame buffer is incomplete");
    Destroy();
  }
  return ok;
}

// Maps a box from frame pixels to the smaller scene. The division rounds down, so the result is
// exact just for edges on the grid that Create kept on whole pixels: at three quarters, 1280 wide
// becomes 960 and an edge at 64 moves to 48.
PixelRect Targets::ScenePixels(const PixelRect& box) const {
  if (sceneWidth == width && sceneHeight == height) return box;
  auto x = [&](int v) { return v == width ? sceneWidth : v * sceneWidth / width; };
  auto y = [&](int v) { return v == height ? sceneHeight : v * sceneHeight / height; };
  return {x(box.x0), y(box.y0), x(box.x1), y(box.y1)};
}

// Can be called on empty targets and more than once, since the names are tested and then zeroed.
// The size and the quality settings stay, which lets SetQuality pass the old width and height back
// to Create. The context must be current.
void Targets::Destroy() {
  if (drawFbo && drawFbo != resolveFbo) glDeleteFramebuffers(1, &drawFbo);
  if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
  if (drawColor) {
    if (smoothed)
      glDeleteTextures(1, &drawColor);
    else
      glDeleteRenderbuffers(1, &drawColor);
  }
  if (drawDepth) glDeleteRenderbuffers(1, &drawDepth);
  if (resolveColor) glDeleteTextures(1, &resolveColor);
  drawFbo = drawColor = drawDepth = resolveFbo = resolveColor = 0;
  smoothed = false;
}

// ---- Impl ----

bool Renderer::Impl::CreateShadowMap(std::string& error) {
  // The kept scene was shaded with the old map, so both that scene and the map's contents are
  // given up before the texture is replaced.
  shadowValid = false;
  kept = false;
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  if (shadowTexture) glDeleteTextures(1, &shadowTexture);
  // Shadow map: a depth texture read with hardware comparison, so each tap is already bilinear-filtered.
  shadowTexture = ClampedTexture(GL_DEPTH_COMPONENT24, shadowSize, shadowSize);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  // A depth-only frame buffer has no colour attachment, so drawing to and reading from colour are
  // switched off before the completeness check.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  bool shadowOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!shadowOk) {
    error = GlErrorText("the shadow map frame buffer is incomplete");
    return false;
  }
  return true;
}

// Needs a current context and runs once on a fresh Impl. The caller must make the targets
// afterwards, because ChooseQuality at the end settles the samples and smoothing that
// Targets::Create is given. A false return leaves what was made so far in place, for Release to
// delete.
bool Renderer::Impl::Init(std::string& error) {
  struct ProgramSource {
    GLuint* program;
    std::string fs, vs;
    const char* name;
  };
  std::vector<ProgramSource> programs;
  programs.push_back({&depthProgram, Shaders::DepthFragment, Shaders::DepthVertex, "shadow"});
  programs.push_back({&particleProgram, Shaders::ParticleFragment, Shaders::ParticleVertex, "particle"});
  programs.push_back({&smoothProgram, Shaders::SmoothFragment, Shaders::SmoothVertex, "edge smoothing"});
  for (const ProgramSource& s : programs) {
    std::string why;
    *s.program = BuildProgram(s.vs.c_str(), s.fs.c_str(), why);
    if (!*s.program) {
      error = std::string("the ") + s.name + " shader does not build: " + why;
      return false;
    }
  }
  // The plain lit variant now, so a device that cannot build the lit shader fails at start; the rest when
  // used.
  std::string why;
  if (!BuildLit(0, why)) {
    error = "the lit shader does not build: " + why;
    return false;
  }
  if (!BuildUiProgram(0, why)) {
    error = "the ui shader does not build: " + why;
    return false;
  }
  depthLightViewProj = Uniform(depthProgram, "u_lightViewProj");
  particleView = Uniform(particleProgram, "u_view");
  particleProj = Uniform(particleProgram, "u_proj");
  smoothTexel = Uniform(smoothProgram, "u_texel");
  smoothScene = Uniform(smoothProgram, "u_scene");
  smoothMax = Uniform(smoothProgram, "u_max");
  glGenVertexArrays(1, &smoothVao);
  glBindVertexArray(smoothVao);
  glGenBuffers(1, &smoothVbo);
  // The vertex array remembers the buffer that is bound when the attribute is declared, so the
  // buffer must come first; it gets no data yet.
  glBindBuffer(GL_ARRAY_BUFFER, smoothVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindVertexArray(0);

  if (!CreateShadowMap(error)) return false;

  // Made before the first AddMesh, because EnableInstanceAttributes binds it for each mesh, the
  // floor included.
  glGenBuffers(1, &instanceVbo);

  // Particles: one quad, instanced per particle.
  const float corners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
  glGenVertexArrays(1, &particleVao);
  glBindVertexArray(particleVao);
  glGenBuffers(1, &particleQuadVbo);
  glBindBuffer(GL_ARRAY_BUFFER, particleQuadVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenBuffers(1, &particleVbo);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
  // Each particle is two vec4, at bytes 0 and 16 of 32. A divisor of 1 moves them on once per
  // particle, while slot 0 runs through the four corners.
  for (GLuint a = 1; a <= 2; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<const void*>(static_cast<uintptr_t>((a - 1) * 4 * sizeof(float))));
    glVertexAttribDivisor(a, 1);
  }

  // UI: quads of four vertices sharing one index buffer that grows as needed.
  glGenVertexArrays(1, &uiVao);
  glBindVertexArray(uiVao);
  glGenBuffers(1, &uiVbo);
  glGenBuffers(1, &uiIbo);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  // Bound while the vertex array is, so the array keeps the index buffer as part of its state.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
  const GLsizei uiStride = sizeof(UiVertex);
  // The slots are plain numbers and must agree with the inputs of the UI vertex shader; the
  // offsets follow UiVertex, whose fields are read as floats.
  auto uiAttrib = [&](GLuint slot, GLint count, size_t offset) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, count, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<const void*>(offset));
  };
  uiAttrib(0, 2, offsetof(UiVertex, x));
  uiAttrib(1, 2, offsetof(UiVertex, u));
  uiAttrib(2, 4, offsetof(UiVertex, color));
  uiAttrib(3, 4, offsetof(UiVertex, color2));
  uiAttrib(4, 4, offsetof(UiVertex, shape));
  uiAttrib(5, 4, offsetof(UiVertex, params));
  uiAttrib(6, 4, offsetof(UiVertex, params2));
  uiAttrib(7, 4, offsetof(UiVertex, clip));
  glBindVertexArray(0);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture);
  glBindTexture(GL_TEXTURE_2D, whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter wants mipmaps, and without them this one-level texture would
  // count as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // The floor: a unit quad in the xz plane facing up, its uv v running from the far edge (top of the image).
  MeshData quad;
  quad.name = "floor";
  const Vec3 up{0, 1, 0};
  for (Vec3 p : {Vec3{-0.5f, 0, -0.5f}, Vec3{0.5f, 0, -0.5f}, Vec3{0.5f, 0, 0.5f}, Vec3{-0.5f, 0, 0.5f}})
    quad.vertices.push_back({p, up, Color{1, 1, 1, 1}});
  // (b - a) x (c - a) must point up (+y): (0,0,1) x (1,0,0) = (0,1,0).
  quad.indices = {0, 3, 2, 0, 2, 1};
  const std::vector<Vec2> quadUv = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  floorMesh = AddMesh(quad, &quadUv);
  ChooseQuality();
  return floorMesh != 0;
}

// The bits of v choose the variant: 1 shadows, 2 texture, 4 perspective, so 5 is shadows with
// perspective. The variant is marked as tried before it is built, so that Lit does not repeat a
// failed build for each draw.
bool Renderer::Impl::BuildLit(int v, std::string& error) {
  litTried[v] = true;
  std::vector<const char*> defines;
  if (v & 1) defines.push_back("SHADOWS");
  if (v & 2) defines.push_back("TEXTURED");
  if (v & 4) defines.push_back("PERSPECTIVE");
  LitProgram& p = lit[v];
  p.program = BuildProgram(Shaders::WithDefines(Shaders::LitVertex, defines).c_str(),
                           Shaders::WithDefines(Shaders::LitFragment, defines).c_str(), error);
  if (!p.program) return false;
  auto u = [&](const char* name) { return Uniform(p.program, name); };
  p.viewProj = u("u_viewProj");
  p.lightViewProj = u("u_lightViewProj");
  p.windowToShadow = u("u_windowToShadow");
  p.uvScale = u("u_uvScale");
  p.shadowMap = u("u_shadowMap");
  p.texture = u("u_texture");
  p.shadowStrength = u("u_shadowStrength");
  p.shadowTexel = u("u_shadowTexel");
  p.toLight = u("u_toLight");
  p.lightColor = u("u_lightColor");
  p.ambient = u("u_ambient");
  p.cameraPos = u("u_cameraPos");
  p.cameraForward = u("u_cameraForward");
  p.halfway = u("u_halfway");
  p.specular = u("u_specular");
  p.fill = u("u_fill");
  return true;
}

// The low two bits of v give the mode and the third adds PARTIAL: 6 is MODE 2 with PARTIAL.
// defines holds a bare pointer into mode, so that string has to live until the shader text has
// been put together.
bool Renderer::Impl::BuildUiProgram(int v, std::string& error) {
  uiTried[v] = true;
  const std::string mode = "MODE " + std::to_string(v & 3);
  std::vector<const char*> defines{mode.c_str()};
  if (v & 4) defines.push_back("PARTIAL");
  UiProgram& p = ui[v];
  p.program =
      BuildProgram(Shaders::UiVertex, Shaders::WithDefines(Shaders::UiFragment, defines).c_str(), error);
  if (!p.program) return false;
  p.screen = Uniform(p.program, "u_screen");
  p.image = Uniform(p.program, "u_image");
  p.font = Uniform(p.program, "u_font");
  return true;
}

// Builds a variant on first use. After a failed build the entry keeps program 0 and the error is
// logged once, so a caller has to test for 0 before drawing with it.
const UiProgram& Renderer::Impl::Ui(int v) {
  if (!uiTried[v]) {
    std::string why;
    if (!BuildUiProgram(v, why))
      Log::Error("a ui shader variant does not build; what it draws is left out: " + why);
  }
  return ui[v];
}

// Works as Ui does; variant 0 is already there, since Init builds it and fails without it.
const LitProgram& Renderer::Impl::Lit(int v) {
  if (!litTried[v]) {
    std::string why;
    if (!BuildLit(v, why))
      Log::Error("a lit shader variant does not build; what it draws is left out: " + why);
  }
  return lit[v];
}

void Renderer::Impl::ChooseQuality() {
  const std::string renderer = RendererName();
  // The names of software rasterisers; any other name, even an empty one, counts as a graphics
  // processor.
  software = renderer.find("llvmpipe") != std::string::npos ||
             renderer.find("softpipe") != std::string::npos ||
             renderer.find("SwiftShader") != std::string::npos;
  // A graphics processor multisamples for next to nothing. A software rasteriser pays for every sample, so it
  // smooths edges in one screen pass instead, and only where enough cores share the pixels; with few cores
  // the pixels are what a frame waits for, so floors go after the meshes that hide much of them.
  const int cores = UsableCores();
  const bool manyCores = cores >= 4;
  // On eight cores a software rasteriser gets one sample, the smoothing pass and floors first; on
  // two cores it gets one sample, no smoothing and floors last. A graphics processor gets four
  // samples and floors first.
  wantSamples = software ? 1 : 4;
  wantSmoothing = software && manyCores;
  floorsFirst = !software || manyCores;
  wholeFrameShare = software && cores >= 8 ? 0.3f : 0.6f;
#ifdef __EMSCRIPTEN__
  // A page's software rasteriser shares the processor with the browser drawing the page, and its pixels are
  // what a falling wave's frames wait for: the scene is drawn at three quarters of the frame's size, or half
  // where that is still past a phone-sized budget, and stretched onto it (the UI on top stays sharp). The
  // stretch softens edges already, so no smoothing pass.
  if (software) {
    // Targets::Create reads both values when it sizes the scene, so they have to be set before the
    // first targets are made.
    targets.sceneQuarters = 3;
    targets.scenePixelBudget = 800 * 1000;
    wantSmoothing = false;
  }
#endif
  std::string quality = wantSamples > 1 ? std::to_string(wantSamples) + "x multisampling"
                        : wantSmoothing ? "edge smoothing"
                                        : "no edge smoothing";
  if (targets.sceneQuarters < 4)
    quality += ", the scene at " + std::to_string(targets.sceneQuarters) + "/4 size or less";
  Log::Info("Renderer: " + (renderer.empty() ? std::string("unknown") : renderer) + ", " + quality);
}

// The GL objects are deleted while their context is still there and current, then the context
// goes. With no context left, a second call does nothing.
void Renderer::Impl::Release() {
  if (!context) return;
  context->MakeCurrent();
  ReleaseGl();
  context.reset();
}

// Deletes the objects but keeps the context, which Rebuild hands on to a new Impl. The program,
// buffer and shadow names are not zeroed here, so this Impl must not draw afterwards; both callers
// have done with it by then.
void Renderer::Impl::ReleaseGl() {
  for (auto& [id, m] : meshes) DeleteMesh(m);
  meshes.clear();
  for (auto& [id, t] : textures) glDeleteTextures(1, &t.name);
  textures.clear();
  for (LitProgram& p : lit)
    if (p.program) glDeleteProgram(p.program);
  for (UiProgram& p : ui)
    if (p.program) glDeleteProgram(p.program);
  for (GLuint* p : {&depthProgram, &particleProgram, &smoothProgram})
    if (*p) glDeleteProgram(*p);
  for (GLuint* b : {&instanceVbo, &particleQuadVbo, &particleVbo, &uiVbo, &uiIbo, &smoothVbo})
    if (*b) glDeleteBuffers(1, b);
  for (GLuint* v : {&particleVao, &uiVao, &smoothVao})
    if (*v) glDeleteVertexArrays(1, v);
  for (GLuint* t : {&shadowTexture, &fontTexture, &whiteTexture})
    if (*t) glDeleteTextures(1, t);
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  targets.Destroy();
}

void Renderer::Impl::EnsureWindowSize() {
  Window* w = context->TargetWindow();
  // An offscreen renderer has no window, and a minimised window can report no size; both keep the
  // targets they have.
  if (!w || w->Width() <= 0 || w->Height() <= 0) return;
  if (w->Width() != targets.width || w->Height() != targets.height) {
    std::string error;
    if (!targets.Create(w->Width(), w->Height(), wantSamples, wantSmoothing, error))
      Log::Error("renderer resize: " + error);
    // Set even when Create fails: the kept scene lived in the old targets, which are gone either
    // way.
    kept = false;
  }
}

// The checks on indices are in UploadMesh, so any other caller must pass whole triangles with
// valid indices. A vertex without a texture coordinate, or a mesh with no list of them, gets the
// default Vec2.
MeshId Renderer::Impl::AddMesh(const MeshData& mesh, const std::vector<Vec2>* uvs) {
  std::vector<float> vertices;
  vertices.reserve(mesh.vertices.size() * VertexFloats);
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const MeshVertex& v = mesh.vertices[i];
    Vec2 uv = uvs && i < uvs->size() ? (*uvs)[i] : Vec2{};
    vertices.insert(vertices.end(), {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                                     v.normal.z, v.color.r, v.color.g, v.color.b, v.color.a, uv.x, uv.y});
  }
  GpuMesh g;
  mesh.Bounds(g.boundsMin, g.boundsMax);
  g.indexCount = static_cast<GLsizei>(mesh.indices.size());
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &g.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = VertexFloats * sizeof(float);
  auto attrib = [&](GLuint slot, GLint count, size_t firstFloat) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, count, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(firstFloat * sizeof(float)));
  };
  attrib(Shaders::Position, 3, 0);
  attrib(Shaders::Normal, 3, 3);
  attrib(Shaders::VertexColor, 4, 6);
  attrib(Shaders::TexCoord, 2, 10);
  EnableInstanceAttributes();
  // Large meshes get a simplified copy with positions alone. It is kept if it has fewer indices
  // than the mesh; otherwise shadowVao stays unset, as it does for small meshes, and DeleteMesh
  // skips the copy's objects.
  if (mesh.indices.size() / 3 > ShadowProxyMinTriangles) {
    ProxyMesh proxy = BuildShadowProxy(mesh, ShadowProxyCell);
    if (proxy.indices.size() < mesh.indices.size()) {
      g.shadowIndexCount = static_cast<GLsizei>(proxy.indices.size());
      glGenVertexArrays(1, &g.shadowVao);
      glBindVertexArray(g.shadowVao);
      glGenBuffers(1, &g.shadowVbo);
      glBindBuffer(GL_ARRAY_BUFFER, g.shadowVbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(proxy.positions.size() * sizeof(Vec3)),
                   proxy.positions.data(), GL_STATIC_DRAW);
      glGenBuffers(1, &g.shadowIbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.shadowIbo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(proxy.indices.size() * sizeof(uint32_t)),
                   proxy.indices.data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(Shaders::Position);
      // The positions are uploaded as they lie in memory, so Vec3 must start with its three floats
      // and each entry is one sizeof(Vec3) further on.
      glVertexAttribPointer(Shaders::Position, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
      EnableInstanceAttributes();
    }
  }
  glBindVertexArray(0);
  // Ids count up and are not handed out twice, so an old id cannot come to mean a newer mesh.
  MeshId id = nextMesh++;
  meshes[id] = g;
  return id;
}

// Acts on whichever vertex array is bound. It switches on the five instance slots and makes them
// advance once per instance; the pointers follow in BindInstances, which has to run before the
// array is drawn.
void Renderer::Impl::EnableInstanceAttributes() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  for (GLuint k = 0; k < 5; ++k) {
    glEnableVertexAttribArray(Shaders::Model0 + k);
    glVertexAttribDivisor(Shaders::Model0 + k, 1);
  }
}

// Needs a current context. The map entry stays, so the caller has to erase it or clear the map, or
// the dead names could be used again.
void Renderer::Impl::DeleteMesh(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
  if (m.shadowVao) {
    glDeleteVertexArrays(1, &m.shadowVao);
    glDeleteBuffers(1, &m.shadowVbo);
    glDeleteBuffers(1, &m.shadowIbo);
  }
}

// Points the bound vertex array at a run of the shared instance buffer, so the mesh's array has to
// be bound first. The offset does the work of a first-instance argument: instance 3 starts at byte
// 240, and its fifth vec4 at byte 304.
void Renderer::Impl::BindInstances(size_t firstInstance) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  const size_t base = firstInstance * InstanceStride;
  for (GLuint k = 0; k < 5; ++k)
    glVertexAttribPointer(Shaders::Model0 + k, 4, GL_FLOAT, GL_FALSE, InstanceStride,
                          reinterpret_cast<const void*>(base + k * 4 * sizeof(float)));
}

// Null for an id that was never given out or is already destroyed. The pointer leads into the map,
// so it must not be held across DestroyTexture.
const GpuTexture* Renderer::Impl::FindTexture(TextureId id) const {
  auto it = textures.find(id);
  return it == textures.end() ? nullptr : &it->second;
}

// ---- Renderer ----

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Renderer::~Renderer() {
  if (impl_) impl_->Release();
}

// The order is context, Init, targets, because the samples and smoothing passed to Create are
// settled in Init. The fonts are kept by pointer and must outlive the renderer. On a fault the
// result is null and error holds the reason.
std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height, const Fonts& fonts,
                                                    std::string& error) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    error = "offscreen frame size must be 1..8192 pixels a side, got " + std::to_string(width) + "x" +
            std::to_string(height);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->fonts = &fonts;
  impl->context = CreateOffscreenContext(error);
  if (!impl->context) return nullptr;
  if (!impl->Init(error) ||
      !impl->targets.Create(width, height, impl->wantSamples, impl->wantSmoothing, error)) {
    // What was made before the fault is deleted here, while its context is still alive.
    impl->Release();
    return nullptr;
  }
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::CreateForWindow(Window& window, const Fonts& fonts, std::string& error) {
  if (!window.IsOpen()) {
    error = "the window is not open";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->fonts = &fonts;
  impl->context = WrapWindowContext(window);
  impl->context->MakeCurrent();
  // A minimised window may report 0, which is no size for a frame buffer, so the targets start at
  // 1 pixel; EnsureWindowSize follows with the real size.
  int w = std::max(window.Width(), 1), h = std::max(window.Height(), 1);
  if (!impl->Init(error) || !impl->targets.Create(w, h, impl->wantSamples, impl->wantSmoothing, error)) {
    impl->Release();
    return nullptr;
  }
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

// A refused mesh is logged and gets the id 0, which stands for no mesh.
MeshId Renderer::UploadMesh(const MeshData& mesh) {
  if (mesh.vertices.empty() || mesh.indices.empty() || mesh.indices.size() % 3 != 0) {
    Log::Error("mesh '" + mesh.name + "' not uploaded: it needs vertices and whole triangles");
    return 0;
  }
  // An index past the vertices would make the GPU read outside the vertex buffer, so each one is
  // checked before the upload.
  for (uint32_t i : mesh.indices)
    if (i >= mesh.vertices.size()) {
      Log::Error("mesh '" + mesh.name + "' not uploaded: index " + std::to_string(i) + " is past its " +
                 std::to_string(mesh.vertices.size()) + " vertices");
      return 0;
    }
  impl_->context->MakeCurrent();
  return impl_->AddMesh(mesh, nullptr);
}

TextureId Renderer::UploadTexture(const ImageData& image, bool repeat, bool mipmaps) {
  GLint maxSize = 0;
  impl_->context->MakeCurrent();
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // The byte count must match exactly, since glTexImage2D and UploadMipChain read width x height x
  // 4 bytes through a bare pointer.
  if (image.width <= 0 || image.height <= 0 || image.width > maxSize || image.height > maxSize ||
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    Log::Error("texture '" + image.name + "' not uploaded: " + std::to_string(image.width) + "x" +
               std::to_string(image.height) + " with " + std::to_string(image.rgba.size()) +
               " bytes is not an RGBA image up to " + std::to_string(maxSize) + " pixels a side");
    return 0;
  }
  GpuTexture t;
  t.width = image.width;
  t.height = image.height;
  glGenTextures(1, &t.name);
  glBindTexture(GL_TEXTURE_2D, t.name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.rgba.data());
  if (mipmaps) UploadMipChain(image.rgba, image.width, image.height, false);
  // The nearest mip level, not a blend of two: images are seen at one steady scale, and a software rasteriser
  // would read twice the texels for the blend.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  TextureId id = impl_->nextTexture++;
  impl_->textures[id] = t;
  return id;
}

void Renderer::DestroyMesh(MeshId mesh) {
  auto it = impl_->meshes.find(mesh);
  // Unknown ids are ignored, so destroying a mesh twice does no harm, and the floor mesh, which
  // belongs to the renderer, cannot be destroyed from outside.
  if (it == impl_->meshes.end() || mesh == impl_->floorMesh) return;
  // The shadow map and the kept scene may still show the mesh, so neither may be reused for the
  // next frame.
  impl_->shadowValid = false;
  impl_->kept = false;
  impl_->context->MakeCurrent();
  impl_->DeleteMesh(it->second);
  impl_->meshes.erase(it);
}

void Renderer::DestroyTexture(TextureId texture) {
  auto it = impl_->textures.find(texture);
  if (it == impl_->textures.end()) return;
  impl_->context->MakeCurrent();
  glDeleteTextures(1, &it->second.name);
  impl_->textures.erase(it);
  // The shadow map holds depth alone and does not depend on textures, so just the kept scene is
  // given up.
  impl_->kept = false;
}

void Renderer::Resize(int width, int height) {
  if (impl_->context->TargetWindow()) return;  // a window renderer follows its window
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    Log::Error("renderer resize to " + std::to_string(width) + "x" + std::to_string(height) + " ignored");
    return;
  }
  // An unchanged size returns here and keeps the current frame readable.
  if (width == impl_->targets.width && height == impl_->targets.height) return;
  impl_->context->MakeCurrent();
  std::string error;
  if (!impl_->targets.Create(width, height, impl_->wantSamples, impl_->wantSmoothing, error))
    Log::Error("renderer resize: " + error);
  // The new targets hold no picture yet, so ReadPixels has to refuse until a frame has been drawn.
  impl_->hasFrame = false;
  impl_->kept = false;
}

// Starts over on the same context, for instance after its objects were lost. Meshes and textures
// are not carried over and have to be uploaded again under new ids. The new Impl replaces the old
// one even when this returns false; old refers to the one replaced, so it must not be used past
// that point.
bool Renderer::Rebuild(std::string& error) {
  Impl& old = *impl_;
  old.context->MakeCurrent();
  const int width = old.targets.width, height = old.targets.height;
  old.ReleaseGl();
  // Names from before a lost context are refused as they go: their errors are no news.
  while (glGetError() != GL_NO_ERROR) {
  }
  auto fresh = std::make_unique<Impl>();
  fresh->context = std::move(old.context);
  fresh->fonts = old.fonts;
  // Ids handed out before never come back, so a caller's stale one finds nothing rather than another's.
  fresh->nextMesh = old.nextMesh;
  // The next ids and the shadow size must be in place before Init, which takes an id for the floor
  // and makes the shadow map.
  fresh->nextTexture = old.nextTexture;
  fresh->shadowSize = old.shadowSize;
  fresh->reuseFrames = old.reuseFrames;
  bool ok = fresh->Init(error);
  // The quality chosen before (by SetQuality, perhaps) stays.
  fresh->wantSamples = old.wantSamples;
  // These are copied after Init, not before, because ChooseQuality inside it has just set its own.
  fresh->wantSmoothing = old.wantSmoothing;
  fresh->targets.sceneQuarters = old.targets.sceneQuarters;
  fresh->targets.scenePixelBudget = old.targets.scenePixelBudget;
  ok = ok && fresh->targets.Create(std::max(width, 1), std::max(height, 1), fresh->wantSamples,
                                   fresh->wantSmoothing, error);
  impl_ = std::move(fresh);
  return ok;
}

int Renderer::Width() const { return impl_->targets.width; }
int Renderer::Height() const { return impl_->targets.height; }
// Values out of range are clamped: 0 samples become 1, a shadow map of 100 becomes 256. The
// targets and the shadow map are remade separately, each when its own settings change, since
// remaking throws away the frame or the shadows.
void Renderer::SetQuality(int msaaSamples, int shadowMapSize, bool edgeSmoothing, int sceneQuarters) {
  Impl& r = *impl_;
  r.context->MakeCurrent();
  msaaSamples = std::clamp(msaaSamples, 1, 4);
  shadowMapSize = std::clamp(shadowMapSize, 256, 4096);
  sceneQuarters = std::clamp(sceneQuarters, 1, 4);
  std::string error;
  if (msaaSamples != r.wantSamples || edgeSmoothing != r.wantSmoothing ||
      sceneQuarters != r.targets.sceneQuarters) {
    r.wantSamples = msaaSamples;
    r.wantSmoothing = edgeSmoothing;
    r.targets.sceneQuarters = sceneQuarters;
    if (!r.targets.Create(r.targets.width, r.targets.height, r.wantSamples, r.wantSmoothing, error))
      Log::Error("renderer quality: " + error);
    r.hasFrame = false;
    r.kept = false;
  }
  if (shadowMapSize != r.shadowSize) {
    r.shadowSize = shadowMapSize;
    if (!r.CreateShadowMap(error)) Log::Error("renderer quality: " + error);
  }
}

int Renderer::DrawCallsLastFrame() const { return impl_->drawCalls; }
void Renderer::SetFrameReuse(bool reuse) { impl_->reuseFrames = reuse; }
float Renderer::RedrawnShareLastFrame() const { return impl_->redrawnShare; }
// What the targets ended up with, not what was asked for: the driver's limit or a refused frame
// buffer can lower it.
int Renderer::Samples() const { return impl_->targets.samples; }
bool Renderer::EdgeSmoothing() const { return impl_->targets.smoothed; }

void Renderer::Finish() {
  impl_->context->MakeCurrent();
  // Blocks until the GPU has carried out the commands given so far.
  glFinish();
}

// False, with out untouched, while there is no frame to read: before the first one, and after a
// change of size or quality until the next one.
bool Renderer::ReadPixels(ImageData& out) {
  if (!impl_->hasFrame || !impl_->targets.resolveFbo) return false;
  impl_->context->MakeCurrent();
  const int w = impl_->targets.width, h = impl_->targets.height;
  std::vector<uint8_t> raw(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->targets.resolveFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom to top.
  out.width = w;
  out.height = h;
  out.rgba.resize(raw.size());
  const size_t row = static_cast<size_t>(w) * 4;
  // Rows are copied in reverse: of three rows, row 0 of the image comes from raw row 2.
  for (int y = 0; y < h; ++y)
    std::copy_n(&raw[static_cast<size_t>(h - 1 - y) * row], row, &out.rgba[static_cast<size_t>(y) * row]);
  return true;
}

bool Renderer::SavePng(const std::string& path, std::string& error) {
  ImageData image;
  // ReadPixels fails just for want of a frame or its target, so one message covers it; faults in
  // writing are reported by WritePng.
  if (!ReadPixels(image)) {
    error = "nothing rendered yet";
    return false;
  }
  return WritePng(image, path, error);
}

std::string Renderer::DeviceName() const {
  impl_->context->MakeCurrent();
  return RendererName();
}

Vec2 Renderer::MeasureText(std::string_view text, float fontSize, bool bold) {
  return impl_->fonts->Atlas().Layout(text, fontSize, bold, nullptr);
}

}  // namespace Ostrel::Engine
