// Which class runs each screen, reading and checking the screens' files, and their prefabs.
#include "scene/Screens.h"

#include <functional>

#include "engine/core/Log.h"
#include "engine/ui/LayoutBuilder.h"
#include "game/hud/HUD_Play.h"
#include "game/hud/SaveBanner.h"
#include "game/screens/HUD_Store.h"
#include "game/screens/PopupMgr.h"
#include "game/screens/Popup_Complete.h"
#include "game/screens/Popup_End.h"
#include "game/screens/Popup_Hint.h"
#include "game/screens/Popup_Pause.h"
#include "game/screens/Popup_Rate.h"
#include "game/screens/Popup_Splash.h"
#include "game/screens/Popup_TimeOut.h"
#include "scene/BackgroundTextures.h"

namespace Ostrel::Trivane::Scene {

using Engine::Component;
using Engine::GameObject;
using Engine::LayoutBuilder;
using Engine::NodeFields;
using Engine::World;

namespace {

// Ties each screen key to the component class that runs it, and turns the checked layout files
// into prefabs. One table, Classes(), drives it all: ScreenKeys lists its keys, LoadScreenLayouts
// reads one file per entry, and RegisterScreens pairs entry i with file i, so both have to walk
// the table in the same order. Loading comes first, then registration, and only then
// BuildSaveBanner, because that looks its prefab up among the runtime's resources.
constexpr const char* SaveBannerKey = "Canvas_SaveBanner";

// One thumbnail per background, in the order the backgrounds were registered.
std::vector<Engine::Sprite> Thumbnails(World& w) {
  std::vector<Engine::Sprite> sprites;
  auto& resources = w.GetRuntime().Content();
  for (auto& bg : resources.LoadAll<Engine::Texture>("BG")) {
    const std::string path = "UI/Thumbs/" + bg->name;
    auto thumb = resources.Load<Engine::Texture>(path);
    if (!thumb) {
      // A background the scene brought without its thumbnail: painted from it when the store first shows it.
      auto made = Engine::Texture::Painted(
          "thumb_" + bg->name, BackgroundThumbnailSize, BackgroundThumbnailSize, [bg] {
            Engine::ImageData image = MakeBackgroundThumbnail(bg->Pixels(), BackgroundThumbnailSize);
            image.name = "thumb_" + bg->name;
            return image;
          });
      resources.Add<Engine::Texture>(path, made);
      thumb = made;
    }
    Engine::Sprite s;
    s.name = thumb->name;
    s.texture = thumb;
    sprites.push_back(s);
  }
  return sprites;
}

// The class on a screen's root, what it is given besides its fields, and the checks of what its code expects
// of the layout beyond named nodes.
struct ScreenClass {
  // Also the name of the layout file (without ".json"), of the prefab and of its entry in the
  // resources.
  std::string key;
  std::function<Component&(GameObject& root)> attach;
  // Not owned: it has to point at something that lives as long as the table, which is why NoFields
  // returns a static.
  const NodeFields* fields;
  // Returns an empty string when the layout is fine, otherwise the reason; left empty for screens
  // that need no further check.
  std::function<std::string(LayoutBuilder&, GameObject& root)> check;
};

// An entry for a class that needs no values set in code after it is added and no check beyond its
// fields.
template <class C>
ScreenClass Plain(const char* key, const NodeFields& fields) {
  return {key, [](GameObject& o) -> Component& { return o.AddComponent<C>(); }, &fields, {}};
}

const NodeFields& NoFields() {
  static const NodeFields none;
  return none;
}

// The store changes the status of an entry through its first child (the plate) and the label inside it.
std::string CheckStoreEntry(LayoutBuilder& b, GameObject& root) {
  std::shared_ptr<Engine::Prefab> entry = b.Template("m_Prefab_Item_BG");
  if (!entry) return {};  // the field's binding names what is missing
  // The parts can only be looked for in a built object, so one entry is made under the root of the
  // dry run.
  GameObject& made = entry->build(b.GetWorld(), &root);
  if (!made.GetComponent<Engine::Button>()) return "the template m_Prefab_Item_BG must be a button";
  if (!HUD_Store::Return_Plate(made) || !HUD_Store::Return_Label(made))
    return "the template m_Prefab_Item_BG needs an image as its first child with a text inside it";
  return {};
}

// Built on the first call and not changed afterwards; the prefabs keep pointers to its elements,
// so it must neither be a temporary nor grow later.
const std::vector<ScreenClass>& Classes() {
  static const std::vector<ScreenClass> classes = {
      Plain<Popup_Splash>(PopupMgr::Key_Pop_Up_Splash, NoFields()),
      {PopupMgr::Key_Hud_PLay,
       [](GameObject& o) -> Component& {
         auto& hud = o.AddComponent<HUD_Play>();
         hud._EaseType = Engine::Ease::OutQuad;
         return hud;
       },
       &HUD_Play::Fields(),
       {}},
      {PopupMgr::Key_Hud_Shop,
       [](GameObject& o) -> Component& {
         auto& store = o.AddComponent<HUD_Store>();
         store._EaseType = Engine::Ease::OutQuad;
         store._list_Sprite_BG = Thumbnails(o.GetWorld());
         return store;
       },
       &HUD_Store::Fields(), CheckStoreEntry},
      Plain<Popup_Pause>(PopupMgr::Key_Pop_Up_Pause, Popup_Pause::Fields()),
      Plain<Popup_Rate>(PopupMgr::Key_Pop_Up_Rate, Popup_Rate::Fields()),
      Plain<Popup_Complete>(PopupMgr::Key_Pop_Up_Complete, Popup_Complete::Fields()),
      Plain<Popup_TimeOut>(PopupMgr::Key_Pop_Up_TimeOut, Popup_TimeOut::Fields()),
      Plain<Popup_End>(PopupMgr::Key_Pop_Up_End, Popup_End::Fields()),
      Plain<Popup_Hint>(PopupMgr::Key_Pop_Up_Hint, NoFields()),
      Plain<SaveBanner>(SaveBannerKey, SaveBanner::Fields()),
  };
  return classes;
}

}  // namespace

const std::vector<std::string>& ScreenKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> all;
    for (auto& c : Classes()) all.push_back(c.key);
    return all;
  }();
  return keys;
}

bool LoadScreenLayouts(const std::string& assets, ScreenLayouts& out, std::string& error) {
  out = ScreenLayouts{};
  auto strings = std::make_shared<Engine::StringTable>();
  if (!strings->Load(assets + "/strings", error)) return false;
  out.strings = strings;
  out.catalog = ScreenCatalog(strings);
  const std::string folder = assets + "/screens/";
  if (!Engine::ReadStyleSheet(folder + "style.json", *out.catalog, out.sheet, error)) return false;
  // The dry runs build into a runtime of their own, so the game's world and its object ids stay untouched.
  Engine::Runtime scratch(0);
  for (const ScreenClass& c : Classes()) {
    auto file = std::make_shared<Engine::LayoutFile>();
    if (!Engine::ReadLayoutFile(folder + c.key + ".json", c.key, out.sheet, *out.catalog, *file, error))
      return false;
    LayoutBuilder b(scratch.Scene(), file, out.catalog, true);
    GameObject& root = b.BuildRoot(nullptr);
    b.Bind(*c.fields, nullptr, root, root, c.key);
    for (auto& [name, node] : file->templates) b.Build(node, &root);
    if (!b.Problems().empty()) {
      error = b.Problems().front();
      return false;
    }
    if (c.check)
      if (std::string why = c.check(b, root); !why.empty()) {
        error = file->path + ": " + why;
        return false;
      }
    out.files.push_back(std::move(file));
  }
  return true;
}

void RegisterScreens(Engine::Runtime& rt, const ScreenLayouts& layouts) {
  // Before any text is drawn or measured, which bakes the run's glyph atlas.
  if (layouts.strings) rt.Fonts().Include(layouts.strings->Codepoints());
  if (!Engine::Strings::Of(rt) && layouts.strings)
    rt.SetService<Engine::Strings>(std::make_shared<Engine::Strings>(layouts.strings));
  const auto& classes = Classes();
  for (std::size_t i = 0; i < classes.size() && i < layouts.files.size(); ++i) {
    auto prefab = std::make_shared<Engine::Prefab>();
    prefab->name = classes[i].key;
    prefab->build = [cls = &classes[i], file = layouts.files[i], catalog = layouts.catalog](
                        World& w, GameObject* parent) -> GameObject& {
      LayoutBuilder b(w, file, catalog);
      Component* component = nullptr;
      GameObject& root = b.BuildRoot(parent, [&](GameObject& o) { component = &cls->attach(o); });
      b.Bind(*cls->fields, component, root, root, cls->key);
      for (auto& problem : b.Problems()) Engine::Log::Error(problem);
      return root;
    };
    rt.Content().Add<Engine::Prefab>(classes[i].key, prefab);
  }
}

void BuildSaveBanner(World& w) {
  if (auto banner = w.GetRuntime().Content().Load<Engine::Prefab>(SaveBannerKey))
    banner->build(w, nullptr);
  else
    Engine::Log::Error(std::string("no layout \"") + SaveBannerKey + "\"");
}

}  // namespace Ostrel::Trivane::Scene
