// Builders of interface elements for screens laid out in code.
#include "engine/ui/UiBuild.h"

namespace Ostrel::Engine::UiBuild {

namespace {

// Builds interface objects by composition: Node creates the object and gives it a rect from a
// Place, then the specific builder adds its component and copies the style into it. Canvas is the
// exception, as it takes no Place and its frame comes from the screen. Button and ScrollGrid also
// build a child under the new object. The look-up helpers at the end find components on an element
// later, and two of them add the component when it is missing.
RectTransform& Place_(GameObject& o, const Place& p) {
  auto& rt = o.AddComponent<RectTransform>();
  rt.SetAnchors(p.anchors);
  rt.SetPivot(p.pivot);
  rt.SetSizeDelta(p.size);
  rt.SetAnchoredPosition(p.pos);
  return rt;
}

void StylePanel(Engine::Image& img, const PanelStyle& s) {
  img.color = s.color;
  img.cornerRadius = s.cornerRadius;
  img.shadow = s.shadow;
  img.shadowOffset = s.shadowOffset;
  img.shadowBlur = s.shadowBlur;
  img.raycastTarget = s.raycastTarget;
}

// Leaves the string itself alone; the caller sets it after the style.
void StyleText(Engine::Text& t, const TextStyle& s) {
  t.fontSize = s.fontSize;
  t.color = s.color;
  t.alignment = s.align;
  t.bold = s.bold;
  t.outline = s.outline;
  t.outlineWidth = s.outlineWidth;
  t.shadow = s.shadow;
  t.shadowOffset = s.shadowOffset;
}

}  // namespace

GameObject& Canvas(World& world, std::string name, Vec2 referenceResolution, float match, int sortOrder) {
  GameObject& o = world.CreateObject(std::move(name));
  o.AddComponent<RectTransform>();
  // The Engine:: prefix is needed: inside UiBuild the plain name finds the builder function, which
  // hides the component class. The same holds for Image, RawImage, Text and Button.
  auto& c = o.AddComponent<Engine::Canvas>();
  c.referenceResolution = referenceResolution;
  c.matchWidthOrHeight = match;
  c.sortOrder = sortOrder;
  // ApplyModifiers multiplies this group's alpha and switches into what the canvas passes down, so
  // one component can fade or disable the whole screen.
  o.AddComponent<CanvasGroup>();
  return o;
}

GameObject& Node(World& world, GameObject* parent, std::string name, const Place& place) {
  GameObject& o = world.CreateObject(std::move(name), parent);
  Place_(o, place);
  return o;
}

GameObject& Panel(World& world, GameObject* parent, std::string name, const Place& place,
                  const PanelStyle& style) {
  GameObject& o = Node(world, parent, std::move(name), place);
  StylePanel(o.AddComponent<Engine::Image>(), style);
  return o;
}

GameObject& Image(World& world, GameObject* parent, std::string name, const Place& place,
                  const Sprite& sprite, Color color, bool preserveAspect) {
  GameObject& o = Node(world, parent, std::move(name), place);
  auto& img = o.AddComponent<Engine::Image>();
  // raycastTarget is not set here, so the component's own default decides whether the image takes
  // touches.
  img.sprite = sprite;
  img.color = color;
  img.preserveAspect = preserveAspect;
  return o;
}

GameObject& FilledImage(World& world, GameObject* parent, std::string name, const Place& place,
                        FillMethod method, const PanelStyle& style, const Sprite& sprite) {
  GameObject& o = Node(world, parent, std::move(name), place);
  auto& img = o.AddComponent<Engine::Image>();
  StylePanel(img, style);
  img.sprite = sprite;
  img.type = Engine::Image::Type::Filled;
  img.fillMethod = method;
  // Starts full; the owner of a timer or bar lowers the amount afterwards.
  img.fillAmount = 1;
  return o;
}

GameObject& RawImage(World& world, GameObject* parent, std::string name, const Place& place,
                     std::shared_ptr<const Texture> texture, Color color) {
  GameObject& o = Node(world, parent, std::move(name), place);
  auto& img = o.AddComponent<Engine::RawImage>();
  img.texture = std::move(texture);
  img.color = color;
  return o;
}

GameObject& Text(World& world, GameObject* parent, std::string name, const Place& place, std::string text,
                 const TextStyle& style) {
  GameObject& o = Node(world, parent, std::move(name), place);
  auto& t = o.AddComponent<Engine::Text>();
  StyleText(t, style);
  t.text = std::move(text);
  return o;
}

GameObject& Button(World& world, GameObject* parent, std::string name, const Place& place,
                   const ButtonStyle& style) {
  GameObject& o = Node(world, parent, std::move(name), place);
  auto& face = o.AddComponent<Engine::Image>();
  StylePanel(face, style.face);
  // Overrides the style's own flag: TakesRays skips graphics without it, so presses on the face
  // would pass through to whatever lies behind.
  face.raycastTarget = true;
  // Either a name or a texture is enough, since a draw command with a null texture can still name
  // an icon by its sprite name.
  if (!style.sprite.name.empty() || style.sprite.texture) {
    face.sprite = style.sprite;
    face.preserveAspect = true;
  }
  o.AddComponent<Engine::Button>();
  // The default insets of 12 and 8 make the label 24 units narrower and 16 shorter than the face.
  // A touch that lands on the label still reaches the button, because ClickHandlerFrom climbs
  // through the parents.
  if (!style.label.empty())
    Text(world, &o, "Text",
         Place::Fill(style.labelInset.x, style.labelInset.y, style.labelInset.x, style.labelInset.y),
         style.label, style.text);
  return o;
}

GameObject& ScrollGrid(World& world, GameObject* parent, std::string name, const Place& place,
                       std::string contentName, Vec2 cellSize, int columns, Vec2 spacing) {
  GameObject& view = Node(world, parent, std::move(name), place);
  // A clear graphic so drags anywhere in the viewport, between cells too, reach the scroll view.
  view.AddComponent<Engine::Image>().color = {1, 1, 1, 0};
  auto& scroll = view.AddComponent<ScrollRect>();
  // Zero size delta with stretched top anchors makes the content as wide as the viewport. The
  // pivot at the top edge keeps that edge in place while Arrange sets the height, so added rows
  // extend downwards.
  GameObject& content =
      Node(world, &view, std::move(contentName), {Anchors::StretchTop(), {0, 0}, {0, 0}, {0.5f, 1}});
  auto& grid = content.AddComponent<GridLayout>();
  grid.cellSize = cellSize;
  grid.columns = columns;
  grid.spacing = spacing;
  // The content must stay a descendant of the viewport, or FramesOf refuses it and the view stops
  // scrolling.
  scroll.content = &content;
  return view;
}

// Adds a missing rect, so the caller gets a usable reference, unlike the pointer look-ups below,
// which can return null.
RectTransform& RectOf(GameObject& o) {
  if (auto* rt = o.GetComponent<RectTransform>()) return *rt;
  return o.AddComponent<RectTransform>();
}

// The object's own text wins, then the first direct child with one; deeper descendants are not
// searched.
Engine::Text* TextOf(GameObject& o) {
  if (auto* t = o.GetComponent<Engine::Text>()) return t;
  for (std::size_t i = 0; i < o.ChildCount(); ++i)
    if (GameObject* c = o.Child(i))
      if (auto* t = c->GetComponent<Engine::Text>()) return t;
  return nullptr;
}

Engine::Button* ButtonOf(GameObject& o) { return o.GetComponent<Engine::Button>(); }
Engine::Image* ImageOf(GameObject& o) { return o.GetComponent<Engine::Image>(); }

Animator& Animate(GameObject& o) {
  // Reusing the existing animator makes repeated calls harmless: the object does not collect a
  // second one.
  if (auto* a = o.GetComponent<Animator>()) return *a;
  return o.AddComponent<Animator>();
}

}  // namespace Ostrel::Engine::UiBuild
