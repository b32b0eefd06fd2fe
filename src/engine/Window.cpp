// SDL2 window with an OpenGL ES 3.0 context; mouse and touch become one pointer in drawable pixels, y from
// the bottom.
#include "engine/Window.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/core/Log.h"

namespace Ostrel::Engine {

// Owns the SDL handles and the pointer state. Every press is held by either the mouse or one
// finger: each down event is refused while the other flag is set, so mouseDown and fingerDown are
// never both true.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoStarted = false;
  bool mouseDown = false;
  bool fingerDown = false;
  // Meaningful only while fingerDown is true.
  SDL_FingerID finger = 0;
  int drawW = 0, drawH = 0;

  void RefreshSize() {
    if (window) SDL_GL_GetDrawableSize(window, &drawW, &drawH);
  }
  // Window points to drawable pixels with y from the bottom.
  void ToPixels(int wx, int wy, float& x, float& y) const {
    // Start at 1 so the scale stays finite. The half point aims at the middle of the clicked
    // point. With a 400x800 window and an 800x1600 drawable, point (10, 20) gives x = 10.5 * 2 =
    // 21 and y = 1600 - 20.5 * 2 = 1559.
    int pw = 1, ph = 1;
    SDL_GetWindowSize(window, &pw, &ph);
    float sx = pw > 0 ? static_cast<float>(drawW) / pw : 1.0f;
    float sy = ph > 0 ? static_cast<float>(drawH) / ph : 1.0f;
    x = (static_cast<float>(wx) + 0.5f) * sx;
    y = static_cast<float>(drawH) - (static_cast<float>(wy) + 0.5f) * sy;
  }
  // Reverse order of creation: the context needs its window, and both need the video subsystem.
  // Each step is skipped if Open never got that far.
  ~Impl() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

namespace {
const char* const NoDisplay =
    "no display: neither X11 nor Wayland is reachable (DISPLAY, WAYLAND_DISPLAY); use --headless or "
    "--offscreen "
    "to run without one";
[[maybe_unused]] bool Set(const char* value) { return value && *value; }
}  // namespace

Window::Window() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr can only delete Impl where the type is complete.
Window::~Window() = default;

bool Window::Open(const std::string& title, int width, int height, std::string& error) {
  if (impl_->window) {
    error = "window is already open";
    return false;
  }
  if (width <= 0 || height <= 0) {
    error = "window size must be positive, got " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  // Touches are handled as touches; without this SDL would also report each one as a mouse click.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  // The game handles SIGINT and SIGTERM itself, in start-up too.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  bool displayUnnamed = false;  // no video driver chosen and no Wayland to be found
#ifndef __EMSCRIPTEN__          // a page's window is its canvas, whatever the environment says
  // Where Wayland cannot be reached its client library would complain on standard error: X11 alone is tried.
  const bool chosen = Set(std::getenv("SDL_VIDEODRIVER"));
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool waylandPossible = (wayland && wayland[0] == '/') || Set(std::getenv("XDG_RUNTIME_DIR"));
  displayUnnamed = !chosen && !waylandPossible;
  if (displayUnnamed) {
    if (!Set(std::getenv("DISPLAY"))) {
      error = NoDisplay;
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = displayUnnamed ? NoDisplay : std::string("cannot start video: ") + SDL_GetError();
    return false;
  }
  impl_->videoStarted = true;
  // With no display SDL falls back to its offscreen driver: a window nobody sees, in a run that never ends.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy") {
    error = NoDisplay;
    impl_ = std::make_unique<Impl>();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The renderer draws into its own multisampled framebuffer and copies the result to the window.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

  impl_->window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!impl_->window) {
    error = std::string("cannot create the window: ") + SDL_GetError();
    impl_ = std::make_unique<Impl>();
    return false;
  }
  impl_->context = SDL_GL_CreateContext(impl_->window);
  if (!impl_->context) {
    error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
    impl_ = std::make_unique<Impl>();
    return false;
  }
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  if (SDL_GL_SetSwapInterval(1) != 0) Log::Warning(std::string("no vsync: ") + SDL_GetError());
  impl_->RefreshSize();
  return true;
}

bool Window::IsOpen() const { return impl_->window != nullptr; }

// Hands out one translated event per call and silently drops the SDL events that have no meaning
// here, so a caller drains the queue by calling until it returns false.
bool Window::Poll(Event& out) {
  out = Event{};
  if (!impl_->window) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        out.type = Event::Type::Quit;
        return true;
      case SDL_WINDOWEVENT:
        // SIZE_CHANGED comes for resizes by the user and by the program alike. The cached size is
        // refreshed first, so later pointer conversions use the new scale.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          impl_->RefreshSize();
          out.type = Event::Type::Resized;
          out.width = impl_->drawW;
          out.height = impl_->drawH;
          return true;
        }
        // The release may go to another window, so a press in progress is cancelled. With both
        // flags cleared, a late move or release of that press is ignored.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && (impl_->mouseDown || impl_->fingerDown)) {
          impl_->mouseDown = impl_->fingerDown = false;
          out.type = Event::Type::PointerCancel;
          return true;
        }
        break;
      case SDL_KEYDOWN:
        // Key repeats are skipped, so holding the key gives one Escape. SDLK_AC_BACK is the back
        // key.
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) {
          out.type = Event::Type::Escape;
          return true;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        // This break leaves only the switch; the loop goes on to the next SDL event.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || impl_->fingerDown)
          break;
        impl_->mouseDown = true;
        out.type = Event::Type::PointerDown;
        impl_->ToPixels(e.button.x, e.button.y, out.x, out.y);
        return true;
      case SDL_MOUSEMOTION:
        // Movement counts only while the button is held; there are no hover events.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !impl_->mouseDown) break;
        out.type = Event::Type::PointerMove;
        impl_->ToPixels(e.motion.x, e.motion.y, out.x, out.y);
        return true;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !impl_->mouseDown)
          break;
        impl_->mouseDown = false;
        out.type = Event::Type::PointerUp;
        impl_->ToPixels(e.button.x, e.button.y, out.x, out.y);
        return true;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (e.type == SDL_FINGERDOWN) {
          if (impl_->fingerDown || impl_->mouseDown) break;
          impl_->fingerDown = true;
          impl_->finger = e.tfinger.fingerId;
          out.type = Event::Type::PointerDown;
        } else {
          // Only the finger that began the press may move or end it.
          if (!impl_->fingerDown || e.tfinger.fingerId != impl_->finger) break;
          if (e.type == SDL_FINGERUP) impl_->fingerDown = false;
          out.type = e.type == SDL_FINGERUP ? Event::Type::PointerUp : Event::Type::PointerMove;
        }
        // Finger coordinates are normalised to the window, y from the top.
        out.x = e.tfinger.x * static_cast<float>(impl_->drawW);
        // Flipped to count from the bottom: y = 0.25 in a 1600 pixel high drawable gives 0.75 *
        // 1600 = 1200.
        out.y = (1.0f - e.tfinger.y) * static_cast<float>(impl_->drawH);
        return true;
      }
      default:
        break;
    }
  }
  return false;
}

void Window::Swap() {
  if (impl_->window) SDL_GL_SwapWindow(impl_->window);
}

// The size cached by RefreshSize; 0 until Open succeeds.
int Window::Width() const { return impl_->drawW; }
int Window::Height() const { return impl_->drawH; }

void Window::SetTitle(const std::string& title) {
  if (impl_->window) SDL_SetWindowTitle(impl_->window, title.c_str());
}

void Window::SetIcon(const ImageData& image) {
  if (!impl_->window) return;
  // Needs exactly four bytes per pixel, so 64x64 takes 16384. Widening before the multiplication
  // keeps large sizes from overflowing int.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    Log::Warning("window icon ignored: malformed image '" + image.name + "'");
    return;
  }
  // SDL only reads the pixels while setting the icon, so the surface may borrow them.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height,
                                         32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    Log::Warning(std::string("window icon ignored: ") + SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(impl_->window, surface);
  // Frees only the surface; the pixels still belong to image.
  SDL_FreeSurface(surface);
}

// Skips the switch when the context is already current, and does nothing without a window.
void Window::MakeCurrent() {
  if (impl_->window && SDL_GL_GetCurrentContext() != impl_->context)
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
}

}  // namespace Ostrel::Engine
