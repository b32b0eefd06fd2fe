// Things the user interface draws: flat or rounded panels and sprites (Image), raw textures (RawImage) and
// text (Text). Each one also decides whether touches stop on it (raycastTarget).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/render/UiDraw.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Strings.h"

namespace Ostrel::Engine {

class Runtime;

// Where a graphic lands on the screen, with the multipliers of its ancestors; handed to AppendDraws.
struct GraphicPlacement {
  Vec2 center;  // pixels
  Vec2 size;    // pixels, before rotation
  float rotationDegrees = 0;
  float unitScale = 1;  // pixels per canvas unit of this element
  bool mirrored = false;
  Color tint{1, 1, 1, 1};  // alpha of groups and animators, button tints
};

// One graphic per object: the interface draws and hit-tests the first one it finds on an object.
class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  // Whether touches stop on this graphic (and count as over the interface).
  bool raycastTarget = true;
  Color shadow{0, 0, 0, 0};  // drop shadow colour; alpha 0: none
  Vec2 shadowOffset{0, -8};  // canvas units
  float shadowBlur = 12;     // canvas units

  // Adds this graphic's commands; placement.tint is already part of the colours it must use.
  virtual void AppendDraws(const GraphicPlacement& placement, std::vector<UiDrawCommand>& out) const = 0;

 protected:
  UiDrawCommand Base(UiDrawKind kind, const GraphicPlacement& p) const;
};

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };

class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };

  // No sprite (empty name and no texture): a flat panel in `color`.
  Sprite sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1.0f;  // 0..1, Filled only
  // Fits the sprite inside the rect at its own aspect instead of stretching it.
  bool preserveAspect = false;
  float cornerRadius = 0;  // canvas units

  bool HasSprite() const { return !sprite.name.empty() || sprite.texture; }
  // Width over height of the sprite (1 for item icons, which have no texture).
  float SpriteAspect() const;

  void AppendDraws(const GraphicPlacement& placement, std::vector<UiDrawCommand>& out) const override;
};

class RawImage : public Graphic {
 public:
  std::shared_ptr<const Texture> texture;
  // The shown region: x, y is its top-left corner in texture coordinates (v = 0 the top row), w, h its size.
  Rect uvRect{0, 0, 1, 1};
  float cornerRadius = 0;

  void AppendDraws(const GraphicPlacement& placement, std::vector<UiDrawCommand>& out) const override;
};

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

// Text defaults to letting touches through: labels over the playfield must not stop picks.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  float fontSize = 48;  // canvas units
  TextAlign alignment = TextAlign::Center;
  bool bold = false;
  Color outline{0, 0, 0, 0};  // alpha 0: none
  float outlineWidth = 3;     // canvas units
  // Shrinks the font (down to minFontSize) until the text fits its rect.
  bool bestFit = true;
  float minFontSize = 16;

  // A text of the string table: its key and parts, kept so that a change of language relabels it. Empty for
  // a text set as it is (numbers, the clock).
  std::string key;
  TextArgs args;

  // Sets the text as it is, forgetting any key.
  void SetText(std::string value) {
    key.clear();
    text = std::move(value);
  }
  // Sets the text from the string table in the runtime's language.
  void Localize(std::string textKey, TextArgs parts = {});
  // Composes the keyed text again (after a change of language).
  void Relabel();
  // The font size in pixels this text is drawn at in a rect of that pixel size.
  float FittedPixelSize(float unitScale, Vec2 rectPixels) const;

  void AppendDraws(const GraphicPlacement& placement, std::vector<UiDrawCommand>& out) const override;
};

// Size of a text at a pixel font size: through the renderer's hook when the interface has one, otherwise an
// estimate of 0.55 em per character and 1.2 em per line.
Vec2 MeasureText(const Runtime& runtime, std::string_view text, float pixelSize, bool bold);
Vec2 EstimateTextSize(std::string_view text, float pixelSize, bool bold);

}  // namespace Ostrel::Engine
