// Builds the objects of a layout file that was read and checked: the root, every node through its kind's
// builder, the behaviours, and the fields of components bound to nodes by name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/LayoutFile.h"
#include "engine/ui/NodeFields.h"

namespace Ostrel::Engine {

class Text;

class LayoutBuilder {
 public:
  // With `checkOnly` the objects are built but no behaviour is attached and no field is set: binding only
  // looks whether every field would find its part (a dry run in a world of its own).
  LayoutBuilder(World& world, std::shared_ptr<const LayoutFile> file,
                std::shared_ptr<const LayoutCatalog> catalog, bool checkOnly = false);

  // The file's root under `parent` (a canvas when the file says so, else a node filling the parent, built
  // inactive) with everything below it; `attach` adds the root's own component (before the children, or after
  // them on a canvas, which is active from the start).
  GameObject& BuildRoot(GameObject* parent, const std::function<void(GameObject&)>& attach = {});
  // One node with its children and behaviours.
  GameObject& Build(const LayoutNode& node, GameObject* parent);
  // Binds `target`'s fields (nullptr: only looks) to the nodes below `scope`; misses become problems.
  void Bind(const NodeFields& fields, Component* target, GameObject& scope, GameObject& self,
            const std::string& owner);
  // A prefab that builds the template of that name (nullptr when the file has none).
  std::shared_ptr<Prefab> Template(const std::string& name) const;
  // The sprite of the file's sprites of that name, made on first use.
  const Sprite* SpriteOf(const std::string& name);

  World& GetWorld() const { return world_; }
  const LayoutCatalog& Catalog() const { return *catalog_; }
  const LayoutFile& File() const { return *file_; }
  bool CheckOnly() const { return checkOnly_; }
  // One line each: the file, then what is wrong.
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  World& world_;
  std::shared_ptr<const LayoutFile> file_;
  std::shared_ptr<const LayoutCatalog> catalog_;
  bool checkOnly_;
  std::map<std::string, Sprite> sprites_;
  std::vector<std::string> problems_;
};

// The look of a panel from a node's properties (color, cornerRadius, shadow, shadowOffset, shadowBlur,
// raycast) over `base`.
PanelStyle PanelLook(const LayoutProps& props, PanelStyle base = {});
// A button face: a panel look, or with "raised" a face standing on an edge of its own colour darkened by
// "edgeShade", that many canvas units deep.
ButtonStyle ButtonLook(const LayoutProps& props, float cornerRadius);
// The property rules PanelLook and ButtonLook read.
std::vector<PropRule> PanelRules();
std::vector<PropRule> ButtonRules();
// The rules of a label's words: "text" as it is, or "string", a key of the string table, with "args", its
// parts as name=value words ("now=1 total=5").
std::vector<PropRule> LabelRules();
// Gives the text its words from those properties (a keyed text follows the language).
void Label(Text& text, const LayoutProps& props);

}  // namespace Ostrel::Engine
