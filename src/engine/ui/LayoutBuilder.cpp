// Building layout files into objects, and the engine's own widget kinds.
#include "engine/ui/LayoutBuilder.h"

#include <sstream>

#include "engine/ui/Animator.h"
#include "engine/ui/Graphic.h"

namespace Ostrel::Engine {

// Turns a layout file into a tree of objects. BuildRoot makes the root and calls Build for each
// child node; Build lets the node's kind from the catalog make the object, attaches its
// behaviours, recurses into the children and then binds behaviour fields to what now exists below.
// Basic fills a catalog with the engine's own kinds, whose build functions read node properties
// through helpers such as PanelLook and Label. In check-only mode objects are still made but
// behaviours are not attached; Build still resolves their fields, and misses are gathered in
// problems_.
PanelStyle PanelLook(const LayoutProps& p, PanelStyle s) {
  s.color = p.ColorOf("color", s.color);
  s.cornerRadius = p.Number("cornerRadius", s.cornerRadius);
  s.shadow = p.ColorOf("shadow", s.shadow);
  s.shadowOffset = p.Pair("shadowOffset", s.shadowOffset);
  s.shadowBlur = p.Number("shadowBlur", s.shadowBlur);
  s.raycastTarget = p.Flag("raycast", s.raycastTarget);
  return s;
}

ButtonStyle ButtonLook(const LayoutProps& p, float cornerRadius) {
  ButtonStyle style;
  style.face = PanelLook(p);
  // Read a second time so that the fallback is the caller's radius rather than the one in
  // PanelStyle.
  style.face.cornerRadius = p.Number("cornerRadius", cornerRadius);
  if (p.Has("raised")) {
    // The raised edge is drawn as the face's shadow. It replaces any "shadow" and "shadowOffset"
    // that PanelLook has read, while "shadowBlur" stays as read. A face channel of 0.8 with the
    // default shade of 0.5 gives an edge of 0.4, always opaque.
    const Color c = style.face.color;
    const Vec3 edge = p.Triple("edgeShade", {0.5f, 0.5f, 0.5f});
    style.face.shadow = Color{c.r * edge.x, c.g * edge.y, c.b * edge.z, 1};
    style.face.shadowOffset = {0, -p.Number("raised", 0)};
  }
  return style;
}

std::vector<PropRule> PanelRules() {
  // "raycast" has to stay last, since ButtonRules removes the final entry to get rid of it.
  return {{"color", PropType::Color},
          {"cornerRadius", PropType::Number, 0, 10000},
          {"shadow", PropType::Color},
          {"shadowOffset", PropType::Pair, -1000, 1000},
          {"shadowBlur", PropType::Number, 0, 1000},
          {"raycast", PropType::Flag}};
}

std::vector<PropRule> ButtonRules() {
  std::vector<PropRule> rules = PanelRules();
  rules.pop_back();  // a button's face always takes touches
  rules.push_back({"raised", PropType::Number, 0, 1000});
  rules.push_back({"edgeShade", PropType::Triple, 0, 2});
  return rules;
}

std::vector<PropRule> LabelRules() {
  return {{"text", PropType::Text}, {"string", PropType::String}, {"args", PropType::Text}};
}

// "string" wins over "text": when both are given, the literal text is ignored and the string table
// is used.
void Label(Text& text, const LayoutProps& props) {
  if (!props.Has("string")) {
    text.SetText(props.Text("text"));
    return;
  }
  TextArgs args;
  std::istringstream words(props.Text("args"));
  for (std::string word; words >> word;) {
    const std::size_t eq = word.find('=');
    // Splits at the first "=", so "count=3 rule=a=b" gives count with "3" and rule with "a=b".
    // Words without "=" are skipped, and a value cannot contain spaces because the words were
    // split on them.
    if (eq != std::string::npos) args.emplace_back(word.substr(0, eq), word.substr(eq + 1));
  }
  text.Localize(props.Text("string"), std::move(args));
}

namespace {

// Takes the list by value, so a kind can extend the shared rules without changing them for others.
std::vector<PropRule> With(std::vector<PropRule> rules, std::initializer_list<PropRule> more) {
  rules.insert(rules.end(), more);
  return rules;
}

using Built = LayoutCatalog::Built;

}  // namespace

// Each kind is registered with its name, the rules for its properties and the function that builds
// it. The Built that comes back holds the new object and, where children belong deeper inside,
// that inner object too.
LayoutCatalog LayoutCatalog::Basic() {
  LayoutCatalog c;
  c.AddKind("node", {}, [](LayoutBuilder& b, GameObject* parent, const LayoutNode& n) {
    return Built{UiBuild::Node(b.GetWorld(), parent, n.name, n.place)};
  });
  c.AddKind("panel", PanelRules(), [](LayoutBuilder& b, GameObject* parent, const LayoutNode& n) {
    return Built{UiBuild::Panel(b.GetWorld(), parent, n.name, n.place, PanelLook(n.props))};
  });
  c.AddKind("image",
            {{"icon", PropType::Icon},
             {"color", PropType::Color},
             {"preserveAspect", PropType::Flag},
             {"raycast", PropType::Flag}},
            [](LayoutBuilder& b, GameObject* parent, const LayoutNode& n) {
              const LayoutProps& p = n.props;
              // With no icon the sprite stays empty, and the image is drawn as a flat rect in its
              // colour.
              Sprite sprite = p.Has("icon") ? b.Catalog().MakeIcon(b.GetWorld(), p.Text("icon")) : Sprite{};
              GameObject& o =
                  UiBuild::Image(b.GetWorld(), parent, n.name, n.place, sprite,
                                 p.ColorOf("color", {1, 1, 1, 1}), p.Flag("preserveAspect", true));
              o.GetComponent<Image>()->raycastTarget = p.Flag("raycast", true);
              return Built{o};
            });
  c.AddKind(
      "fillImage",
      With(PanelRules(), {{"icon", PropType::Icon},
                          {"fillMethod", PropType::Choice, 0, 0, {"horizontal", "vertical", "radial360"}}}),
      [](LayoutBuilder& b, GameObject* parent, const LayoutNode& n) {
        const LayoutProps& p = n.props;
        const std::string method = p.Text("fillMethod", "horizontal");
        // Anything but the two names tested here fills horizontally, including an absent property.
        FillMethod fill = method == "vertical"    ? FillMethod::Vertical
                          : method == "radial360" ? FillMethod::Radial360
                                                  : FillMethod::Horizontal;
        Sprite sprite = p.Has("icon") ? b.Catalog().MakeIcon(b.GetWorld(), p.Text("icon")) : Sprite{};
        return Built{UiBuild::FilledImage(b.GetWorld(), parent, n.name, n.place, fill, PanelLook(p), sprite)};
      });
  c.AddKind("rawImage", With(PanelRules(), {{"texture", PropType::Texture}}),
            [](LayoutBuilder& b, GameObject* parent, const LayoutNode& n) {
              const LayoutProps& p = n.props;
              auto texture =
                  p.Has("texture") ? b.Catalog().MakeTexture(b.GetWorld(), p.Text("texture")) : nullptr;
              GameObject& o = UiBuild::RawImage(b.GetWorld(), parent, n.name, n.place, texture,
                                                p.ColorOf("color", {1, 1, 1, 1}));
              auto* raw = o.GetComponent<RawImage>();
              // From here on the component's present value is the fallback, so a property left out
              // of the file keeps what the new object already has.
              raw->raycastTarget = p.Flag("raycast", raw->raycastTarget);
              raw->cornerRadius = p.Number("cornerRadius", raw->cornerRadius);
              raw->shadow = p.ColorOf("shadow", raw->shadow);
              raw->shadowOffset = p.Pair("shadowOffset", raw->shadowOffset);
              raw->shadowBlur = p.Number("shadowBlur", raw->shadowBlur);
              return Built{o};
            });
  c.AddKind("text",
            With(LabelRules(), {{"source", PropType::Source},
                                {"font", PropType::Font},
                                {"fontSize", PropType::Number, 1, 1000},
                                {"color", PropType::Color},
                                {"align", PropType::Choice, 0, 0, {"left", "center", "right"}}}),
            [](LayoutBuilder& b, GameObject* parent, const LayoutNode& n) {
              const LayoutProps& p = n.props;
              TextStyle look = p.TextLook("font", p.Number("fontSize", TextStyle{}.fontSize), "color");
              const std::string align = p.Text("align", "center");
              look.align = align == "left"    ? TextAlign::Left
                           : align == "right" ? TextAlign::Right
                                              : TextAlign::Center;
              // Made with an empty text first; the content is filled in below, once the component
              // exists.
              GameObject& o = UiBuild::Text(b.GetWorld(), parent, n.name, n.place, {}, look);
              Text& text = *o.GetComponent<Text>();
              // A source takes precedence over both "string" and "text", and its result is set as
              // plain text without a key.
              if (p.Has("source"))
                text.SetText(b.Catalog().MakeSource(b.GetWorld(), p.Text("source")));
              else
                Label(text, p);
              return Built{o};
            });
  c.AddKind("button", ButtonRules(), [](LayoutBuilder& b, GameObject* parent, const LayoutNode& n) {
    return Built{UiBuild::Button(b.GetWorld(), parent, n.name, n.place, ButtonLook(n.props, 0))};
  });
  c.AddKind("scrollGrid",
            {{"content", PropType::Text},
             {"cell", PropType::Pair, 1, 10000},
             {"columns", PropType::Count, 1, 100},
             {"spacing", PropType::Pair, 0, 10000}},
            [](LayoutBuilder& b, GameObject* parent, const LayoutNode& n) {
              const LayoutProps& p = n.props;
              const std::string content = p.Text("content", "Content");
              GameObject& view = UiBuild::ScrollGrid(b.GetWorld(), parent, n.name, n.place, content,
                                                     p.Pair("cell", {100, 100}), p.Count("columns", 1),
                                                     p.Pair("spacing", {20, 20}));
              // Children of the node go into the content object, not the view. Should Find return
              // null, Build puts them under the view itself.
              return Built{view, view.Find(content)};
            });
  c.AddBehaviour("Animator",
                 {{"animateOpening", PropType::Flag},
                  {"openDuration", PropType::Number, 0, 10},
                  {"openFromScale", PropType::Number, 0, 10},
                  {"closeDuration", PropType::Number, 0, 10},
                  {"closeToScale", PropType::Number, 0, 10}},
                 [](GameObject& o, const LayoutProps& p) -> Component& {
                   // The component's own values serve as fallbacks, so the defaults live in
                   // Animator alone. It is returned so that Build can bind fields on it.
                   Animator& a = UiBuild::Animate(o);
                   a.animateOpening = p.Flag("animateOpening", a.animateOpening);
                   a.openDuration = p.Number("openDuration", a.openDuration);
                   a.openFromScale = p.Number("openFromScale", a.openFromScale);
                   a.closeDuration = p.Number("closeDuration", a.closeDuration);
                   a.closeToScale = p.Number("closeToScale", a.closeToScale);
                   return a;
                 });
  return c;
}

LayoutBuilder::LayoutBuilder(World& world, std::shared_ptr<const LayoutFile> file,
                             std::shared_ptr<const LayoutCatalog> catalog, bool checkOnly)
    : world_(world), file_(std::move(file)), catalog_(std::move(catalog)), checkOnly_(checkOnly) {}

// Builds the whole screen under one root and returns it. A root that is not a canvas is switched
// off here and not switched on again, so the caller decides when it wakes. The attach callback
// runs before the children are built for such a root, and after them for a canvas.
GameObject& LayoutBuilder::BuildRoot(GameObject* parent, const std::function<void(GameObject&)>& attach) {
  const LayoutFile& f = *file_;
  GameObject* root = nullptr;
  if (f.isCanvas) {
    root = &UiBuild::Canvas(world_, f.key, {1080, 1920}, 0.5f, f.sortOrder);
    if (parent) root->SetParent(parent, false);
    // A canvas that takes no touches lets them pass through to what lies behind it, and its
    // buttons neither press nor click.
    if (auto* group = root->GetComponent<CanvasGroup>(); group && !f.touches) {
      group->interactable = false;
      group->blocksRaycasts = false;
    }
  } else {
    root = &UiBuild::Node(world_, parent, f.key, f.root.place);
    // Inactive while it is filled in, so that nothing below wakes before the whole screen exists.
    root->SetActive(false);
  }
  if (!checkOnly_)
    for (auto& b : f.root.behaviours)
      if (auto* known = catalog_->FindBehaviour(b.type)) known->attach(*root, b.props);
  // A canvas is active from the start: what is attached to it wakes at once, so it waits for its parts.
  if (attach && !f.isCanvas) attach(*root);
  for (auto& child : f.root.children) Build(child, root);
  if (attach && f.isCanvas) attach(*root);
  return *root;
}

// Builds one node with everything below it. The order matters: object, behaviours, children, field
// binding, and last the drawn, scale and active settings. Since each child is built by the same
// method, its subtree is complete and bound before the parent's fields are.
GameObject& LayoutBuilder::Build(const LayoutNode& node, GameObject* parent) {
  const LayoutCatalog::Kind* kind = catalog_->FindKind(node.kind);
  // Files are checked when read, so an unknown kind here is a catalog changed since; an empty node stands in.
  Built built =
      kind ? kind->build(*this, parent, node) : Built{UiBuild::Node(world_, parent, node.name, node.place)};
  GameObject& o = built.self;
  // Behaviours are attached before the children are made (components update in the order they were
  // attached) and bound once the children exist.
  struct Attached {
    // Points into the node's own list, which outlives this call; the entries are not kept beyond
    // it.
    const std::string* type;
    const LayoutCatalog::Behaviour* behaviour;
    Component* component;
  };
  std::vector<Attached> attached;
  // A behaviour type the catalog does not know is left out without a message. In check-only mode
  // the entry carries a null component, so that its fields can still be checked below.
  for (auto& b : node.behaviours)
    if (const LayoutCatalog::Behaviour* known = catalog_->FindBehaviour(b.type))
      attached.push_back({&b.type, known, checkOnly_ ? nullptr : &known->attach(o, b.props)});
  // Most kinds take children directly; a scrollGrid hands over its content object instead.
  GameObject* inner = built.inner ? built.inner : &o;
  for (auto& child : node.children) Build(child, inner);
  for (const Attached& a : attached)
    if (a.behaviour->fields) Bind(*a.behaviour->fields, a.component, o, o, *a.type + " on " + node.path);
  // An undrawn node loses only its own graphic, while the object, its behaviours and its children
  // stay.
  if (!node.drawn)
    if (auto* graphic = o.GetComponent<Graphic>()) graphic->SetEnabled(false);
  if (node.hasScale) o.SetLocalScale(node.scale);
  if (!node.active) o.SetActive(false);
  return o;
}

// Resolves a behaviour's fields and records each one that fails as a problem, in the form "file
// path: owner: miss". A miss does not stop the build. With checkOnly_ a null target is passed, so
// the lookups run with nothing to write to.
void LayoutBuilder::Bind(const NodeFields& fields, Component* target, GameObject& scope, GameObject& self,
                         const std::string& owner) {
  // The two functions capture this builder, which is fine because source does not outlive the
  // call.
  FieldSource source{scope, self, [this](const std::string& name) { return SpriteOf(name); },
                     [this](const std::string& name) { return Template(name); }};
  std::vector<std::string> misses;
  fields.Bind(checkOnly_ ? nullptr : target, source, misses);
  for (auto& m : misses) problems_.push_back(file_->path + ": " + owner + ": " + m);
}

// Wraps a named template of the file as a prefab that can be built later and repeatedly. Nothing
// is built here, and an unknown name gives null.
std::shared_ptr<Prefab> LayoutBuilder::Template(const std::string& name) const {
  auto it = file_->templates.find(name);
  if (it == file_->templates.end()) return nullptr;
  auto prefab = std::make_shared<Prefab>();
  prefab->name = it->second.name;
  // The node is held by plain pointer into the file, so the captured file pointer must stay: it
  // keeps the node alive after this builder is gone. The world is not captured but passed in at
  // each build.
  prefab->build = [file = file_, catalog = catalog_, node = &it->second](World& w,
                                                                         GameObject* parent) -> GameObject& {
    LayoutBuilder builder(w, file, catalog);
    return builder.Build(*node, parent);
  };
  return prefab;
}

// Makes a sprite the first time its name is asked for and returns the stored one afterwards. Null
// means that the file has no such sprite or the catalog does not know its kind.
const Sprite* LayoutBuilder::SpriteOf(const std::string& name) {
  if (auto it = sprites_.find(name); it != sprites_.end()) return &it->second;
  auto use = file_->sprites.find(name);
  if (use == file_->sprites.end()) return nullptr;
  const LayoutCatalog::SpriteKind* kind = catalog_->FindSpriteKind(use->second.kind);
  if (!kind) return nullptr;
  return &(sprites_[name] = kind->make(world_, use->second.props));
}

// Finds the one node of that name below scope; scope itself is not tested. Both no match and
// several matches return null, and only then is why written.
GameObject* FindUniqueNode(GameObject& scope, const std::string& name, std::string& why) {
  GameObject* found = nullptr;
  int count = 0;
  // An explicit stack replaces recursion, and the visiting order does not matter because a result
  // counts only when it is the sole match.
  std::vector<GameObject*> stack{&scope};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    for (std::size_t i = 0; i < o->ChildCount(); ++i)
      if (GameObject* c = o->Child(i)) {
        // The count goes up only on a matching name, and the first match is kept. The walk goes on
        // after it, so three matches are reported as "3 nodes named" and not taken for one.
        if (c->Name() == name && count++ == 0) found = c;
        stack.push_back(c);
      }
  }
  if (count == 1) return found;
  why =
      count == 0 ? "no node named \"" + name + "\"" : std::to_string(count) + " nodes named \"" + name + "\"";
  return nullptr;
}

}  // namespace Ostrel::Engine
