// The root of a user-interface tree (covers the screen, maps canvas units to pixels) and the group switch
// that fades or disables a subtree.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Ostrel::Engine {

class Runtime;

// A canvas whose ancestors carry no canvas covers the whole screen. Its size in canvas units is the screen
// size divided by the scale factor, so layouts keep their proportions from tall 9:21 phones to 3:4 tablets.
class Canvas : public Component {
 public:
  static constexpr ComponentKind Kind = ComponentKind::Canvas;
  using ListedAs = Canvas;

  enum class ScaleMode { ScaleWithScreenSize, ConstantPixelSize };

  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1080, 1920};
  // 0 follows the width, 1 the height; in between blends the two in log space.
  float matchWidthOrHeight = 0.5f;
  float constantScaleFactor = 1.0f;  // ConstantPixelSize only
  // ScaleWithScreenSize: the canvas is at least this many units tall, so that what is laid out for a tall
  // screen still fits a wide, low one (a landscape window); 0 for no floor.
  float minHeightUnits = 0.0f;
  // Canvases draw in ascending order (ties in creation order); later ones are in front and hit first.
  int sortOrder = 0;

  // Pixels per canvas unit for the current screen.
  float ScaleFactor() const;
  // Canvas units covered by the screen.
  Vec2 Size() const;

  static float ScaleFactorFor(Vec2 screenPixels, Vec2 reference, float match);
  // The game's screen in pixels, as the runtime has it now (it follows window resizes).
  static Vec2 ScreenSize(const Runtime& runtime);
};

// Multiplies the alpha of every graphic below it and can make the subtree ignore input.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;    // false: buttons below neither press nor click
  bool blocksRaycasts = true;  // false: touches pass through the subtree as if it were not there
};

}  // namespace Ostrel::Engine
