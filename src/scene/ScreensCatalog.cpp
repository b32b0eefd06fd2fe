// What the screens' layout files may use beyond the engine's own kinds: the raised pill and round buttons and
// the coin (drawn in proportion to their size), the screens' little motions and the booster button's
// behaviour, the icons, the store's plates, the app's icon and name.
#include <memory>
#include <string>

#include "engine/services/AppSettings.h"
#include "engine/store/DiskCache.h"
#include "engine/ui/LayoutBuilder.h"
#include "game/hud/HintButton.h"
#include "game/hud/LevelTrail.h"
#include "scene/BackgroundTextures.h"
#include "scene/Screens.h"
#include "scene/ScreensMotion.h"
#include "scene/ScreensStyle.h"

namespace Ostrel::Trivane::Scene {

using Engine::Anchors;
using Engine::Color;
using Engine::GameObject;
using Engine::LayoutBuilder;
using Engine::LayoutNode;
using Engine::LayoutProps;
using Engine::Place;
using Engine::PropRule;
using Engine::PropType;
using Engine::Vec2;
using Engine::World;
namespace UiBuild = Engine::UiBuild;
using Built = Engine::LayoutCatalog::Built;

// The fallback depends only on whether a settings service is present, so a service that holds an
// empty name still wins over it. The dry run of LoadScreenLayouts builds in a runtime of its own,
// where the result can differ from the game's.
std::string DisplayName(const World& w) {
  if (auto* settings = w.GetRuntime().Service<Engine::AppSettings>()) return settings->displayName;
  return "Trivane";
}

std::shared_ptr<const Engine::Texture> AppIconTexture(World& w) {
  auto& resources = w.GetRuntime().Content();
  // Whatever is already registered under this key wins, so a texture added earlier replaces the
  // painted one, and later calls for the same runtime share one texture.
  if (auto t = resources.Load<Engine::Texture>("UI/AppIcon")) return t;
  // Painted when the splash first draws it, from the cache after the first run.
  const Engine::DiskCache* cache = &w.GetRuntime().Cache();  // which outlives the runtime's resources
  // The painting runs after this function has returned, so the lambda holds a plain pointer to the
  // cache and no reference to a local. The size 256 appears here, in the cache key and in
  // MakeAppIcon, and all of them have to change together.
  auto t = Engine::Texture::Painted("app_icon", 256, 256, [cache] {
    Engine::ImageData icon = cache->Image("app-icon-256", AppIconRecipe, [] { return MakeAppIcon(256); });
    // Set after the cache has answered, so a cached icon and a freshly painted one carry the same
    // name.
    icon.name = "app_icon";
    return icon;
  });
  resources.Add<Engine::Texture>("UI/AppIcon", t);
  return t;
}

namespace {

// A raised button face minus the corner radius, which the pill and round buttons take from their size.
std::vector<PropRule> RaisedRules(std::initializer_list<PropRule> more) {
  std::vector<PropRule> rules;
  // Leaving cornerRadius out means a file cannot give these buttons an absolute radius beside the
  // relative one below.
  for (auto& s : Engine::ButtonRules())
    if (s.key != "cornerRadius") rules.push_back(s);
  rules.push_back({"rounding", PropType::Number, 0, 1});  // corner radius in heights (pill) or widths (round)
  rules.insert(rules.end(), more);
  return rules;
}

// An icon image that lets touches through.
GameObject& IconImage(LayoutBuilder& b, GameObject* parent, const std::string& name, const Place& place,
                      const std::string& icon, Color color) {
  GameObject& o =
      UiBuild::Image(b.GetWorld(), parent, name, place, b.Catalog().MakeIcon(b.GetWorld(), icon), color);
  // Otherwise the icon, which lies over its button, could take the touch meant for it.
  o.GetComponent<Engine::Image>()->raycastTarget = false;
  return o;
}

// A wide button with a gloss along its top, an optional icon on its left and a label.
Built PillButton(LayoutBuilder& b, GameObject* parent, const LayoutNode& n) {
  const LayoutProps& p = n.props;
  World& w = b.GetWorld();
  // The proportions below come from the size written in the node's place and are worked out once,
  // here; resizing the button later does not rescale its parts.
  const Vec2 size = n.place.size;
  // A pill 200 high with the default rounding of 0.5 gets a radius of 100, which makes its ends
  // half circles.
  GameObject& button =
      UiBuild::Button(w, parent, n.name, n.place, Engine::ButtonLook(p, size.y * p.Number("rounding", 0.5f)));
  // The gloss colour switches the gloss on; the other gloss properties do nothing without it.
  if (p.Has("gloss")) {
    Engine::PanelStyle gloss;
    gloss.color = p.ColorOf("gloss", {1, 1, 1, 0.16f});
    gloss.cornerRadius = size.y * p.Number("glossRadius", 0.3f);
    gloss.raycastTarget = false;
    // The strip stretches with the button, so its width is given as a difference: the default 20
    // per side makes it 40 narrower than the button. It hangs from its top edge, 10 below the
    // button's, and on a button 200 high it is 76 high.
    UiBuild::Panel(w, &button, "Gloss",
                   {Anchors::StretchTop(),
                    {0, -p.Number("glossInset", 10)},
                    {-2 * p.Number("glossSides", 20), size.y * p.Number("glossHeight", 0.38f)},
                    {0.5f, 1}},
                   gloss);
  }
  const Engine::Edges margins = p.Margins("labelMargins", {30, 10, 30, 14});
  float left = margins.left;
  if (p.Has("icon")) {
    // With the defaults on a button 200 high the icon is 124 square. Its left edge is at 48 and
    // its centre at 48 + 62 = 110, since the place is given by the centre.
    const float s = size.y * p.Number("iconSize", 0.62f);
    const float iconLeft = p.Number("iconLeft", 48);
    IconImage(b, &button, "Icon", Place::At(Anchors::Left(), {iconLeft + s * 0.5f, 0}, {s, s}),
              p.Text("icon"), {1, 1, 1, 1});
    // The label now starts at the icon's right edge, 172 in that example, and the left label
    // margin no longer counts. The other three margins still apply.
    left = iconLeft + s;
  }
  // The file can choose the text node's name, so that a screen's field can find the label by it.
  GameObject& label = UiBuild::Text(w, &button, p.Text("textName", "Text"),
                                    Place::Fill(left, margins.bottom, margins.right, margins.top), {},
                                    p.TextLook("font", p.Number("fontSize", 64), "textColor"));
  // The text node is made empty. The string, args and text properties are not read in this
  // function, so they reach the label through this call.
  Engine::Label(*label.GetComponent<Engine::Text>(), p);
  return {button};
}

// A round button with an icon in the middle.
Built RoundButton(LayoutBuilder& b, GameObject* parent, const LayoutNode& n) {
  const LayoutProps& p = n.props;
  const Vec2 size = n.place.size;
  // The radius follows the width here, where the pill's follows the height.
  GameObject& button = UiBuild::Button(b.GetWorld(), parent, n.name, n.place,
                                       Engine::ButtonLook(p, size.x * p.Number("rounding", 0.5f)));
  if (p.Has("icon")) {
    // A fraction of each side: a button 140 square with the default 0.2 keeps 28 free all round
    // and leaves an icon of 84.
    const float f = p.Number("iconInset", 0.2f);
    IconImage(b, &button, "Icon", Place::Fill(size.x * f, size.y * f, size.x * f, size.y * f), p.Text("icon"),
              p.ColorOf("iconColor", {1, 1, 1, 1}));
  }
  return {button};
}

// A coin: a rim, a face inset by fractions of its size, and a sign on the face.
Built Coin(LayoutBuilder& b, GameObject* parent, const LayoutNode& n) {
  const LayoutProps& p = n.props;
  World& w = b.GetWorld();
  const Vec2 size = n.place.size;
  Engine::PanelStyle s;
  s.color = p.ColorOf("color", s.color);
  s.cornerRadius = size.x * p.Number("rounding", 1);
  s.raycastTarget = false;
  GameObject& coin = UiBuild::Panel(w, parent, n.name, n.place, s);
  // The face starts as a copy of the rim, so it keeps the rim's corner radius, lets touches
  // through as well and has the rim's colour when the file gives no faceColor.
  Engine::PanelStyle face = s;
  face.color = p.ColorOf("faceColor", face.color);
  const Engine::Edges m = p.Margins("faceMargins", {0.1f, 0.12f, 0.1f, 0.08f});
  // These margins are fractions of the coin, unlike the pill's label margins: 0.1 on a coin 92
  // wide insets the face by 9.2.
  GameObject& inner =
      UiBuild::Panel(w, &coin, "Face",
                     Place::Fill(size.x * m.left, size.y * m.bottom, size.x * m.right, size.y * m.top), face);
  // The sign is sized by the whole coin's height, not the face's: 92 high at the default 0.6 gives
  // a font size of 55.2.
  UiBuild::Text(w, &inner, "Sign", Place::Fill(), p.Text("text", "$"),
                p.TextLook("font", size.y * p.Number("textSize", 0.6f), "textColor"));
  return {coin};
}

}  // namespace

std::shared_ptr<const Engine::LayoutCatalog> ScreenCatalog(
    std::shared_ptr<const Engine::StringTable> strings) {
  // The catalogue keeps no world; its callbacks are handed one when they run. That lets
  // LoadScreenLayouts use it for the dry runs and RegisterScreens use the same one for the game.
  auto c = std::make_shared<Engine::LayoutCatalog>(Engine::LayoutCatalog::Basic());
  c->SetStrings(std::move(strings));
  const PropRule font{"font", PropType::Font}, text{"text", PropType::Text}, icon{"icon", PropType::Icon};
  // The keys here must be spelled as PillButton reads them. The rules carry types and ranges only;
  // the default for a property the file leaves out is in the builder.
  c->AddKind("pillButton",
             RaisedRules({{"gloss", PropType::Color},
                          {"glossInset", PropType::Number, -1000, 1000},
                          {"glossSides", PropType::Number, -1000, 1000},
                          {"glossHeight", PropType::Number, 0, 1},
                          {"glossRadius", PropType::Number, 0, 1},
                          icon,
                          {"iconSize", PropType::Number, 0, 1},
                          {"iconLeft", PropType::Number, -1000, 1000},
                          {"string", PropType::String},
                          {"args", PropType::Text},
                          text,
                          {"textName", PropType::Text},
                          {"textColor", PropType::Color},
                          font,
                          {"fontSize", PropType::Number, 1, 1000},
                          {"labelMargins", PropType::Margins, -1000, 1000}}),
             PillButton);
  // At the upper limit of 0.5 the insets from opposite sides meet and the icon has no size left;
  // the coin's faceMargins stop at 0.5 for the same reason.
  c->AddKind("roundButton",
             RaisedRules({icon, {"iconInset", PropType::Number, 0, 0.5}, {"iconColor", PropType::Color}}),
             RoundButton);
  c->AddKind("coin",
             {{"color", PropType::Color},
              {"faceColor", PropType::Color},
              {"rounding", PropType::Number, 0, 1},
              {"faceMargins", PropType::Margins, 0, 0.5},
              text,
              {"textColor", PropType::Color},
              font,
              {"textSize", PropType::Number, 0, 2}},
             Coin);

  // Each number falls back to the value the new component already has, so a file overrides just
  // what it names and the defaults stay in the component's class. The next three behaviours work
  // the same way.
  c->AddBehaviour("Pulse", {{"amplitude", PropType::Number, 0, 1}, {"period", PropType::Number, 0.01, 100}},
                  [](GameObject& o, const LayoutProps& p) -> Engine::Component& {
                    auto& pulse = o.AddComponent<Pulse>();
                    pulse.amplitude = p.Number("amplitude", pulse.amplitude);
                    pulse.period = p.Number("period", pulse.period);
                    return pulse;
                  });
  c->AddBehaviour("RectGrow", {{"height", PropType::Number, 0, 10000}, {"duration", PropType::Number, 0, 10}},
                  [](GameObject& o, const LayoutProps& p) -> Engine::Component& {
                    auto& grow = o.AddComponent<RectGrow>();
                    grow.height = p.Number("height", grow.height);
                    grow.duration = p.Number("duration", grow.duration);
                    return grow;
                  });
  c->AddBehaviour("FillOverTime", {{"seconds", PropType::Number, 0, 1000}},
                  [](GameObject& o, const LayoutProps& p) -> Engine::Component& {
                    auto& fill = o.AddComponent<FillOverTime>();
                    fill.seconds = p.Number("seconds", fill.seconds);
                    return fill;
                  });
  c->AddBehaviour("Confetti", {{"count", PropType::Count, 0, 200}, {"seconds", PropType::Number, 0.1, 10}},
                  [](GameObject& o, const LayoutProps& p) -> Engine::Component& {
                    auto& confetti = o.AddComponent<Confetti>();
                    confetti.count = p.Count("count", confetti.count);
                    confetti.seconds = p.Number("seconds", confetti.seconds);
                    return confetti;
                  });
  c->AddBehaviour("LevelTrail", {}, [](GameObject& o, const LayoutProps&) -> Engine::Component& {
    return o.AddComponent<LevelTrail>();
  });
  c->AddBehaviour(
      "HintButton", {{"booster", PropType::Choice, 0, 0, {"hand", "freeze", "magnet"}}},
      [](GameObject& o, const LayoutProps& p) -> Engine::Component& {
        auto& hint = o.AddComponent<HintButton>();
        const std::string booster = p.Text("booster", "magnet");
        // Whatever is neither "hand" nor "freeze" becomes the magnet, which matches the default
        // above. A new booster needs an entry in the list of choices and a branch here, or it
        // would act as a magnet.
        hint._Help_Type = booster == "hand"     ? Help_Type::Direction
                          : booster == "freeze" ? Help_Type::TimeFrezze
                                                : Help_Type::Magnet;
        hint._EaseType = Engine::Ease::OutQuad;
        return hint;
      },
      &HintButton::Fields());

  // The init-capture gives each callback its own copy of the icon's id, which it needs because it
  // runs after the loop has ended.
  for (auto& [name, which] : Look::IconNames())
    c->AddIcon(name, [which = which](World& w) { return Look::IconSprite(w, which); });
  c->AddSpriteKind("icon", {icon}, [](World& w, const LayoutProps& p) {
    for (auto& [name, which] : Look::IconNames())
      if (name == p.Text("icon")) return Look::IconSprite(w, which);
    // A name that is not in the table gives an empty sprite, not an error.
    return Engine::Sprite{};
  });
  c->AddSpriteKind("plate", {{"name", PropType::Text}, {"top", PropType::Color}, {"bottom", PropType::Color}},
                   [](World& w, const LayoutProps& p) {
                     return Look::PlateSprite(w, p.Text("name", "plate"), p.ColorOf("top", {1, 1, 1, 1}),
                                              p.ColorOf("bottom", {1, 1, 1, 1}));
                   });
  c->AddTexture("appIcon", [](World& w) { return AppIconTexture(w); });
  // The name is looked up in the world passed in when the source is read, not when the catalogue
  // is made, so it follows that world's settings.
  c->AddSource("appName", [](const World& w) { return DisplayName(w); });
  return c;
}

}  // namespace Ostrel::Trivane::Scene
