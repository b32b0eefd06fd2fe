// A window's own context behind the renderer's face, the same on the desktop and in the browser; the back
// ends (GlContextEgl.cpp, GlContextWeb.cpp) make the rest.
#include "engine/render/GlContext.h"

#include "engine/Window.h"

namespace Ostrel::Engine::Render {
namespace {

// Holds only a reference, so the window has to outlive this object.
class WindowContext final : public GlContext {
 public:
  explicit WindowContext(Window& window) : window_(window) {}
  void MakeCurrent() override { window_.MakeCurrent(); }
  Window* TargetWindow() override { return &window_; }

 private:
  Window& window_;
};

}  // namespace

std::unique_ptr<GlContext> WrapWindowContext(Window& window) {
  return std::make_unique<WindowContext>(window);
}

}  // namespace Ostrel::Engine::Render
