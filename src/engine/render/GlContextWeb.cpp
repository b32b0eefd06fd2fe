// The browser's GL: no offscreen form (the page draws into its canvas, through the window's context), and
// what the page says of its device.
#include <emscripten.h>

#include <cstdlib>

#include "engine/render/GlContext.h"

namespace Ostrel::Engine::Render {

namespace {

// WebGL names itself after the browser; the device behind it is told by an extension where allowed.
EM_JS(char*, trivane_gl_renderer, (), {
  var gl = GL.currentContext && GL.currentContext.GLctx;
  if (!gl) return 0;
  var info = gl.getExtension("WEBGL_debug_renderer_info");
  var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || "");
  return allocateUTF8(name);
});

EM_JS(int, trivane_cores, (), { return (navigator.hardwareConcurrency | 0) || 1; });

}  // namespace

std::unique_ptr<GlContext> CreateOffscreenContext(std::string& error) {
  error = "offscreen rendering has no browser form; the browser draws into its canvas";
  return nullptr;
}

std::string RendererName() {
  char* name = trivane_gl_renderer();
  if (!name) return "";
  std::string out = name;
  std::free(name);
  return out;
}

int UsableCores() { return 1 + 0 * trivane_cores(); }

}  // namespace Ostrel::Engine::Render
