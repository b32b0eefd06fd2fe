// The game's desktop window: a resizable, high-DPI aware portrait window with an OpenGL ES 3 context and
// touch-like pointer events.
#pragma once

#include <memory>
#include <string>

#include "engine/core/MeshData.h"

namespace Ostrel::Engine {

class Window {
 public:
  struct Event {
    enum class Type { None, Quit, Resized, PointerDown, PointerMove, PointerUp, PointerCancel, Escape };
    Type type = Type::None;
    float x = 0, y = 0;         // pointer position in drawable pixels, y from the bottom
    int width = 0, height = 0;  // drawable size, for Resized
  };

  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // width and height are in screen points; the drawable may be larger on high-DPI screens.
  bool Open(const std::string& title, int width, int height, std::string& error);
  bool IsOpen() const;
  // Next pending event, false when none. The left mouse button and the first touching finger are the one
  // pointer; other fingers are ignored.
  bool Poll(Event& out);
  void Swap();
  // Drawable size in pixels.
  int Width() const;
  int Height() const;
  void SetTitle(const std::string& title);
  void SetIcon(const ImageData& image);
  // Makes the window's GL context current on this thread (the renderer does this before drawing).
  void MakeCurrent();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Ostrel::Engine
