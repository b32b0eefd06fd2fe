// Short builders for screens made in code: each makes a named object with its rect and interface components
// under a parent and returns it, so layout code reads as a list of elements.
#pragma once

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace Ostrel::Engine {

// Where an element sits in its parent: anchors, pivot, position from the anchor reference point and size
// delta (the size itself for point anchors), all in canvas units.
struct Place {
  Anchors anchors;
  Vec2 pos{0, 0};
  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};

  // Centre `pos` away from an anchor point, at a fixed size.
  static constexpr Place At(Anchors a, Vec2 pos, Vec2 size) { return {a, pos, size, {0.5f, 0.5f}}; }
  // Fills the parent, less margins on each side.
  static constexpr Place Fill(float left = 0, float bottom = 0, float right = 0, float top = 0) {
    return {Anchors::Stretch(),
            {(left - right) * 0.5f, (bottom - top) * 0.5f},
            {-(left + right), -(bottom + top)},
            {0.5f, 0.5f}};
  }
  // A full-width band of that height against the top (or bottom) edge, `inset` away from it.
  static constexpr Place TopBand(float height, float inset = 0, float sideMargin = 0) {
    return {Anchors::StretchTop(), {0, -inset}, {-2 * sideMargin, height}, {0.5f, 1}};
  }
  static constexpr Place BottomBand(float height, float inset = 0, float sideMargin = 0) {
    return {Anchors::StretchBottom(), {0, inset}, {-2 * sideMargin, height}, {0.5f, 0}};
  }
};

struct PanelStyle {
  Color color{1, 1, 1, 1};
  float cornerRadius = 0;
  Color shadow{0, 0, 0, 0};
  Vec2 shadowOffset{0, -8};
  float shadowBlur = 12;
  bool raycastTarget = true;
};

struct TextStyle {
  float fontSize = 48;
  Color color{1, 1, 1, 1};
  TextAlign align = TextAlign::Center;
  bool bold = false;
  Color outline{0, 0, 0, 0};
  float outlineWidth = 3;
  Color shadow{0, 0, 0, 0};
  Vec2 shadowOffset{0, -4};
};

struct ButtonStyle {
  PanelStyle face{};
  Sprite sprite{};    // a sprite face instead of the flat panel when set
  std::string label;  // a child "Text" with this label when not empty
  TextStyle text{};
  Vec2 labelInset{12, 8};  // label margins inside the face
};

namespace UiBuild {

// A root canvas with its rect and a canvas group.
GameObject& Canvas(World& world, std::string name, Vec2 referenceResolution = {1080, 1920},
                   float match = 0.5f, int sortOrder = 0);
// A bare rect (a container).
GameObject& Node(World& world, GameObject* parent, std::string name, const Place& place);
// A flat or rounded panel.
GameObject& Panel(World& world, GameObject* parent, std::string name, const Place& place,
                  const PanelStyle& style = {});
GameObject& Image(World& world, GameObject* parent, std::string name, const Place& place,
                  const Sprite& sprite, Color color = {1, 1, 1, 1}, bool preserveAspect = true);
// A filled image (timer bars and rings); with no sprite it fills a flat panel.
GameObject& FilledImage(World& world, GameObject* parent, std::string name, const Place& place,
                        FillMethod method, const PanelStyle& style = {}, const Sprite& sprite = {});
GameObject& RawImage(World& world, GameObject* parent, std::string name, const Place& place,
                     std::shared_ptr<const Texture> texture, Color color = {1, 1, 1, 1});
GameObject& Text(World& world, GameObject* parent, std::string name, const Place& place, std::string text,
                 const TextStyle& style = {});
// A button with a face graphic and an optional label child named "Text".
GameObject& Button(World& world, GameObject* parent, std::string name, const Place& place,
                   const ButtonStyle& style = {});
// A clipping viewport with a ScrollRect and a content child (anchored at the top, full width) that carries a
// grid; returns the viewport, the content is its child named contentName.
GameObject& ScrollGrid(World& world, GameObject* parent, std::string name, const Place& place,
                       std::string contentName, Vec2 cellSize, int columns, Vec2 spacing = {20, 20});

// The components of an element made by the builders.
RectTransform& RectOf(GameObject& object);
Engine::Text* TextOf(GameObject& object);  // its own or its first child's with one
Engine::Button* ButtonOf(GameObject& object);
Engine::Image* ImageOf(GameObject& object);
// Adds an animator (if missing) so the element pops in on activation and closes on "Off".
Animator& Animate(GameObject& object);

}  // namespace UiBuild

}  // namespace Ostrel::Engine
