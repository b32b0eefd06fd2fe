// One drawing step of the user interface, in pixels: what the canvas draws and what the renderer draws after
// the 3D scene, one type with one set of defaults. The canvas names its images by texture or icon; whoever
// hands the list to the renderer fills in `textureId`.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/render/GpuIds.h"

namespace Ostrel::Engine {

enum class UiDrawKind : uint8_t {
  Rect = 0,   // a flat, optionally rounded, panel in `color`
  Image = 1,  // a texture region tinted by `color`; a null texture names an item icon by `spriteName`
  Text = 2,   // a line (or lines, split at '\n') of text inside the rect
};

// Screen pixels with the origin at the bottom-left. x, y, w, h describe the rect before rotation; the rect
// turns counter-clockwise by rotationDegrees about its centre.
struct UiDrawCommand {
  UiDrawKind kind = UiDrawKind::Rect;
  float x = 0, y = 0, w = 0, h = 0;
  Color color{1, 1, 1, 1};  // CanvasGroup, animator and button tints already applied
  float cornerRadius = 0;   // pixels
  float rotationDegrees = 0;

  std::shared_ptr<const Texture> texture;
  std::string spriteName;
  // What the renderer samples for an image: the uploaded texture, or the icon atlas (uv then in its cell).
  TextureId textureId = 0;
  // Texture coordinates with v = 0 the top row of the image: uvMin is the region's top-left corner.
  Vec2 uvMin{0, 0}, uvMax{1, 1};

  // 0 horizontal (from the left), 1 vertical (from the bottom), 2 radial (from the top, clockwise).
  float fillAmount = 1;
  int fillMethod = 0;

  std::string text;
  float fontSize = 0;  // pixels
  int align = 1;       // 0 left, 1 centre, 2 right; vertically centred
  bool bold = false;
  Color outline{0, 0, 0, 0};  // alpha 0: none
  float outlineWidth = 0;     // pixels

  // A soft drop shadow of a rect or image, a hard offset copy of text; alpha 0: none.
  Color shadow{0, 0, 0, 0};
  Vec2 shadowOffset{0, 0};  // pixels
  float shadowBlur = 0;     // pixels, rects and images

  // Scroll views clip their content: the part inside this screen rect is what should show. Upright rects and
  // images are already trimmed to it (losing their shadow); text is dropped once its centre leaves it. The
  // renderer draws nothing outside it.
  bool hasClip = false;
  float clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

}  // namespace Ostrel::Engine
