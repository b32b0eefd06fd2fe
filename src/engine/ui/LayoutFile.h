// Interface layouts read from JSON: a shared style sheet (palette, fonts, named styles) and, per screen, a
// tree of nodes, each a widget kind with a placement and properties. Everything is checked when a file is
// read, so that building it later cannot fail on its data.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Strings.h"
#include "engine/ui/UiBuild.h"

namespace Ostrel::Engine {

class Component;
class LayoutBuilder;
class NodeFields;

// The kinds of value a property takes.
enum class PropType {
  Number,   // a number from lo to hi
  Count,    // a whole number from lo to hi
  Flag,     // true or false
  Color,    // a palette name, "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] from 0 to 1
  Pair,     // [x, y], each from lo to hi
  Triple,   // [x, y, z], each from lo to hi
  Margins,  // one number for every side or [left, bottom, right, top], each from lo to hi
  Text,     // any text
  Choice,   // one of `choices`
  Icon,     // a name of the catalog's icons
  Texture,  // a name of the catalog's textures
  Source,   // a name of the catalog's text sources
  Font,     // a font of the style sheet
  String,   // a key of the string table
};

struct PropRule {
  PropRule() = default;
  // Written as {key, type}, {key, type, lo, hi} or with choices, in the tables of properties.
  PropRule(std::string k, PropType t, double l = -1e5, double h = 1e5, std::vector<std::string> c = {})
      : key(std::move(k)), type(t), lo(l), hi(h), choices(std::move(c)) {}
  std::string key;
  PropType type = PropType::Number;
  double lo = -1e5, hi = 1e5;
  std::vector<std::string> choices;
};

// Distances from each side of a rect.
struct Edges {
  float left = 0, bottom = 0, right = 0, top = 0;
};

// A font look of the style sheet; sizes of outline and shadow are in font sizes, so they scale with the text.
struct LayoutFont {
  Color color{1, 1, 1, 1};
  bool bold = false;
  Color outline{0, 0, 0, 0};
  float outlineWidth = -1;  // below 0: the engine's default width
  Color shadow{0, 0, 0, 0};
  bool hasShadowOffset = false;
  Vec2 shadowOffset{0, 0};

  TextStyle Style(float size, Color color) const;
};

struct LayoutValue {
  PropType type = PropType::Number;
  double n[4] = {0, 0, 0, 0};  // Number and Count in n[0]; Pair, Triple and Margins in order
  bool flag = false;
  Color color;
  std::string text;  // Text, Choice, Icon, Texture, Source, String and the font's name
  LayoutFont font;
};

// A node's properties, its style's under its own, every one checked against the kind's rules.
class LayoutProps {
 public:
  bool Has(const std::string& key) const { return values_.count(key) > 0; }
  float Number(const std::string& key, float fallback) const;
  int Count(const std::string& key, int fallback) const;
  bool Flag(const std::string& key, bool fallback) const;
  Color ColorOf(const std::string& key, Color fallback) const;
  Vec2 Pair(const std::string& key, Vec2 fallback) const;
  Vec3 Triple(const std::string& key, Vec3 fallback) const;
  Edges Margins(const std::string& key, Edges fallback) const;
  std::string Text(const std::string& key, const std::string& fallback = {}) const;
  // The font named by `key` (the engine's defaults without one) at that size; `colorKey` overrides its
  // colour.
  TextStyle TextLook(const std::string& key, float size, const std::string& colorKey) const;

  void Set(const std::string& key, LayoutValue value) { values_[key] = std::move(value); }
  const std::map<std::string, LayoutValue>& Values() const { return values_; }

 private:
  const LayoutValue* Find(const std::string& key) const;
  std::map<std::string, LayoutValue> values_;
};

struct LayoutNode {
  std::string name;
  std::string kind;
  std::string path;  // names from the file's root, for messages ("Card/m_Btn_Play")
  Place place = Place::Fill();
  bool active = true;
  bool drawn = true;  // false: its graphic starts switched off (the code shows it)
  bool hasScale = false;
  Vec3 scale{1, 1, 1};
  LayoutProps props;
  struct Behaviour {
    std::string type;
    LayoutProps props;
  };
  std::vector<Behaviour> behaviours;
  std::vector<LayoutNode> children;
};

struct LayoutSprite {
  std::string kind;
  LayoutProps props;
};

struct LayoutFile {
  std::string path;
  std::string key;  // the root's name
  LayoutNode root;  // a full-size node (or a canvas), built inactive
  bool isCanvas = false;
  int sortOrder = 0;
  bool touches = true;  // false: the canvas never takes a touch
  // Node trees a component instantiates at run time, by the name of the field that holds them.
  std::map<std::string, LayoutNode> templates;
  // Sprites for components' sprite fields, by field name.
  std::map<std::string, LayoutSprite> sprites;
};

// What layout files may use: the widget kinds with their properties and builders, the behaviours that can be
// attached to a node, the sprite kinds, and the named icons, textures and text sources.
class LayoutCatalog {
 public:
  // Makes the node's own object under `parent` and returns it; `inner` is where the node's children go (the
  // object itself unless the kind says otherwise).
  struct Built {
    GameObject& self;
    GameObject* inner = nullptr;
  };
  using KindBuild = std::function<Built(LayoutBuilder&, GameObject* parent, const LayoutNode&)>;
  using BehaviourAttach = std::function<Component&(GameObject&, const LayoutProps&)>;
  using SpriteMake = std::function<Sprite(World&, const LayoutProps&)>;

  struct Kind {
    std::vector<PropRule> props;
    KindBuild build;
  };
  struct Behaviour {
    std::vector<PropRule> props;
    BehaviourAttach attach;
    const NodeFields* fields = nullptr;  // bound to the nodes under the one it is attached to
  };
  struct SpriteKind {
    std::vector<PropRule> props;
    SpriteMake make;
  };

  void AddKind(std::string name, std::vector<PropRule> props, KindBuild build);
  void AddBehaviour(std::string name, std::vector<PropRule> props, BehaviourAttach attach,
                    const NodeFields* fields = nullptr);
  void AddSpriteKind(std::string name, std::vector<PropRule> props, SpriteMake make);
  void AddIcon(std::string name, std::function<Sprite(World&)> make);
  void AddTexture(std::string name, std::function<std::shared_ptr<const Texture>(World&)> make);
  void AddSource(std::string name, std::function<std::string(const World&)> make);
  // The texts that String properties name; without them no key is known.
  void SetStrings(std::shared_ptr<const StringTable> strings) { strings_ = std::move(strings); }

  const Kind* FindKind(const std::string& name) const;
  const Behaviour* FindBehaviour(const std::string& name) const;
  const SpriteKind* FindSpriteKind(const std::string& name) const;
  bool HasName(PropType group, const std::string& name) const;
  // The rule of that key in the first kind, behaviour or sprite kind that has it (styles are typed by it).
  const PropRule* AnyRule(const std::string& key) const;

  Sprite MakeIcon(World& w, const std::string& name) const;
  std::shared_ptr<const Texture> MakeTexture(World& w, const std::string& name) const;
  std::string MakeSource(const World& w, const std::string& name) const;

  // The engine's own kinds (node, panel, image, rawImage, text, button, fillImage, scrollGrid) and the
  // Animator behaviour.
  static LayoutCatalog Basic();

 private:
  std::map<std::string, Kind> kinds_;
  std::map<std::string, Behaviour> behaviours_;
  std::map<std::string, SpriteKind> sprites_;
  std::map<std::string, std::function<Sprite(World&)>> icons_;
  std::map<std::string, std::function<std::shared_ptr<const Texture>(World&)>> textures_;
  std::map<std::string, std::function<std::string(const World&)>> sources_;
  std::shared_ptr<const StringTable> strings_;
};

struct LayoutStyleSheet {
  std::string path;
  std::map<std::string, Color> colors;
  std::map<std::string, LayoutFont> fonts;
  std::map<std::string, LayoutProps> styles;
};

// Reading: false with one line naming the file (and the node) and what is wrong; `out` is then unusable.
bool ParseStyleSheet(const std::string& text, const std::string& path, const LayoutCatalog& catalog,
                     LayoutStyleSheet& out, std::string& error);
bool ReadStyleSheet(const std::string& path, const LayoutCatalog& catalog, LayoutStyleSheet& out,
                    std::string& error);
// `key` is the name the file's root must carry (the screen's key).
bool ParseLayoutFile(const std::string& text, const std::string& path, const std::string& key,
                     const LayoutStyleSheet& sheet, const LayoutCatalog& catalog, LayoutFile& out,
                     std::string& error);
bool ReadLayoutFile(const std::string& path, const std::string& key, const LayoutStyleSheet& sheet,
                    const LayoutCatalog& catalog, LayoutFile& out, std::string& error);

}  // namespace Ostrel::Engine
