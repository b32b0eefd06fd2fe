// The GL context a renderer draws with: a display-less EGL context for offscreen frames or a window's own
// context.
#pragma once

#include <memory>
#include <string>

namespace Ostrel::Engine {

class Window;

namespace Render {

class GlContext {
 public:
  virtual ~GlContext() = default;
  virtual void MakeCurrent() = 0;
  // The window drawn to, or nullptr offscreen.
  virtual Window* TargetWindow() { return nullptr; }
};

// EGL context without any surface (Mesa's surfaceless platform first, then the default display); nullptr and
// error when neither offers OpenGL ES 3.
std::unique_ptr<GlContext> CreateOffscreenContext(std::string& error);
std::unique_ptr<GlContext> WrapWindowContext(Window& window);

// The current context's renderer name (in a browser, the device behind WebGL where the browser tells it), and
// how many processor cores this process may use; the renderer picks its quality from both.
std::string RendererName();
int UsableCores();

}  // namespace Render
}  // namespace Ostrel::Engine
