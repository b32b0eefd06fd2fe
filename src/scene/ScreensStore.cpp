// The background store's layout: header with home button and coin balance, the preview, the grid of entries
// and the free-coins button; and the registration of every screen asset.
#include <memory>
#include <string>

#include "game/screens/HUD_Store.h"
#include "game/screens/PopupMgr.h"
#include "scene/BackgroundTextures.h"
#include "scene/Screens.h"
#include "scene/ScreensParts.h"
#include "scene/ScreensStyle.h"

namespace Ostrel::Trivane::Scene {

using Engine::Anchors;
using Engine::Color;
using Engine::GameObject;
using Engine::Place;
using Engine::World;
namespace UiBuild = Engine::UiBuild;
using namespace Look;

namespace {

// Builds the store screen, stores pointers to its working parts in HUD_Store, and registers a
// prefab for each screen key. BuildEntry serves both the prefab that the store receives and the
// default entry placed in the grid, so all entries share one structure. The grid uses the same
// cell size as the entry. Thumbnails are looked up by background name, and missing ones are
// registered with a painter. Registration itself builds no screen; that happens when a prefab's
// build function is called.
constexpr Engine::Vec2 EntryCell{250, 300};

// One entry: the thumbnail on its root, the status plate as its first child, and inside the plate the part
// that bounces with the status label in it.
GameObject& BuildEntry(World& w, GameObject* parent) {
  Engine::ButtonStyle style;
  style.face.color = White;
  style.face.cornerRadius = 36;
  style.face.shadow = Shadow;
  style.face.shadowOffset = {0, -10};
  style.face.shadowBlur = 18;
  GameObject& entry =
      UiBuild::Button(w, parent, "Item_BG", Place::At(Anchors::Center(), {0, 0}, EntryCell), style);
  // The image fills the whole 250 by 300 cell, stretched if its proportions differ, so the grid
  // stays even.
  entry.GetComponent<Engine::Image>()->preserveAspect = false;
  // With its pivot on the lower edge and an offset of -26, the plate hangs 26 units below the
  // entry, and its height of 86 brings its top to 60 above the entry's bottom. It starts without a
  // sprite.
  GameObject& plate = UiBuild::Image(w, &entry, "Plate", {Anchors::Bottom(), {0, -26}, {228, 86}, {0.5f, 0}},
                                     {}, White, false);
  // Touches on the plate must reach the entry's button, including those on the part that hangs
  // over.
  plate.GetComponent<Engine::Image>()->raycastTarget = false;
  GameObject& bounce = UiBuild::Node(w, &plate, "Bounce", Place::Fill());
  UiBuild::Text(w, &bounce, "Label", Place::Fill(14, 10, 14, 14), "$500", Title(44));
  return entry;
}

std::vector<Engine::Sprite> Thumbnails(World& w) {
  std::vector<Engine::Sprite> sprites;
  auto& resources = w.GetRuntime().resources;
  for (auto& bg : resources.LoadAll<Engine::Texture>("BG")) {
    const std::string path = "UI/Thumbs/" + bg->name;
    // Finds a supplied thumbnail as well as one added by an earlier call, so reopening the store
    // registers nothing twice.
    auto thumb = resources.Load<Engine::Texture>(path);
    if (!thumb) {
      // A background the scene brought without its thumbnail: painted from it when the store first shows it.
      auto made = Engine::Texture::Painted(
          "thumb_" + bg->name, BackgroundThumbnailSize, BackgroundThumbnailSize, [bg] {
            // The painter runs after the loop has moved on, so it holds its own copy of bg and not
            // the loop's reference.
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

}  // namespace

// Named parts are created under the same names as the HUD_Store fields that receive them. Field
// assignments sit next to the widgets, so a renamed or removed widget has to be followed up in the
// same block.
GameObject& BuildHudStore(World& w, GameObject* parent) {
  GameObject& root = ScreenRoot(w, parent, PopupMgr::Key_Hud_Shop, true);
  auto& store = root.AddComponent<HUD_Store>();
  store._EaseType = Engine::Ease::OutQuad;
  Engine::PanelStyle bg;
  bg.color = Color::Hex(0xEEE9FF);
  UiBuild::Panel(w, &root, "Background", Place::Fill(), bg);

  Engine::PanelStyle header;
  header.color = Purple;
  header.cornerRadius = 56;
  header.shadow = Shadow;
  UiBuild::Panel(w, &root, "Header", Place::TopBand(300, -56), header);
  store.m_Btn_Home = RoundButton(w, &root, "m_Btn_Home",
                                 Place::At(Anchors::TopLeft(), {105, -120}, {140, 140}), Blue, Icon::Home)
                         .GetComponent<Engine::Button>();
  // Between the home button and the coin balance, shrinking to fit on narrow screens.
  UiBuild::Text(w, &root, "Title", {Anchors::StretchTop(), {-65, -120}, {-510, 100}, {0.5f, 0.5f}},
                "BACKGROUNDS", Title(58));
  Engine::PanelStyle pill;
  pill.color = Color{0.07f, 0.06f, 0.2f, 0.45f};
  // Half of the balance panel's height of 96, which gives it fully round ends.
  pill.cornerRadius = 48;
  pill.raycastTarget = false;
  GameObject& coins =
      UiBuild::Panel(w, &root, "Coins", Place::At(Anchors::TopRight(), {-150, -120}, {230, 96}), pill);
  Coin(w, &coins, "Coin", Place::At(Anchors::Left(), {44, 0}, {80, 80}));
  // The left inset of 90 keeps the amount clear of the coin icon.
  store.m_Text_Coin =
      UiBuild::Text(w, &coins, "m_Text_Coin", Place::Fill(90, 8, 18, 10), "$0", Title(54, Gold))
          .GetComponent<Engine::Text>();

  Engine::PanelStyle frame;
  frame.color = White;
  frame.cornerRadius = 44;
  frame.shadow = Shadow;
  frame.shadowOffset = {0, -12};
  frame.shadowBlur = 24;
  frame.raycastTarget = false;
  GameObject& preview =
      UiBuild::Panel(w, &root, "Preview", {Anchors::Top(), {0, -290}, {760, 370}, {0.5f, 1}}, frame);
  // Created without a texture; the frame around it shows as a 16 unit white border.
  GameObject& image = UiBuild::RawImage(w, &preview, "m_BG_Image", Place::Fill(16, 16, 16, 16), nullptr);
  image.GetComponent<Engine::RawImage>()->cornerRadius = 32;
  image.GetComponent<Engine::RawImage>()->raycastTarget = false;
  store.m_BG_Image = image.GetComponent<Engine::RawImage>();

  // The preview hangs from 290 to 660 units below the top, so the inset of 690 starts the list 30
  // units under it, while 240 at the bottom leaves room for the free coins button. Three columns
  // of 250 with gaps of 24 take up 798 units.
  GameObject& list = UiBuild::ScrollGrid(w, &root, "List", Place::Fill(30, 240, 30, 690), "m_Content_Item_BG",
                                         EntryCell, 3, {24, 44});
  GameObject* content = list.Find("m_Content_Item_BG");
  store.m_Content_Item_BG = content->GetComponent<Engine::RectTransform>();
  // The prefab's lambda captures nothing, so it stays valid however long the store keeps it.
  auto entryAsset = std::make_shared<Engine::Prefab>();
  entryAsset->name = "Item_BG";
  entryAsset->build = [](World& world, GameObject* p) -> GameObject& { return BuildEntry(world, p); };
  store.m_Prefab_Item_BG = entryAsset;
  store.Item_BG_Default = &BuildEntry(w, content);

  // The texture names don't mirror the field names: m_Sprite_Active uses plate_current,
  // m_Sprite_Enable uses plate_active and m_Sprite_Unlock uses plate_locked. Check the field when
  // changing a colour.
  store.m_Sprite_Active = PlateSprite(w, "plate_current", Color::Hex(0x4CD98C), Color::Hex(0x22A45E));
  store.m_Sprite_Enable = PlateSprite(w, "plate_active", Color::Hex(0x62B8FF), Color::Hex(0x2F84DB));
  store.m_Sprite_Unlock = PlateSprite(w, "plate_locked", Color::Hex(0xFFB547), Color::Hex(0xEE7F12));
  store._list_Sprite_BG = Thumbnails(w);

  auto video = IconSprite(w, Icon::Video);
  store.m_Btn_Get_Coin =
      PillButton(w, &root, "m_Btn_Get_Coin", Place::At(Anchors::Bottom(), {0, 130}, {660, 160}), Orange,
                 "FREE +100", &video)
          .GetComponent<Engine::Button>();
  GameObject& effect =
      UiBuild::Text(w, &root, "m_Text_Coin_Effect", Place::At(Anchors::Center(), {0, 0}, {420, 170}), "+100",
                    Title(120, Gold));
  // Hidden twice over, by zero scale and by being inactive, so showing it takes both activation
  // and a scale above zero.
  effect.SetLocalScale({0, 0, 0});
  effect.SetActive(false);
  store.m_Text_Coin_Effect = effect.GetComponent<Engine::Text>();
  return root;
}

// A screen missing from this table has no prefab under its key, so a new screen needs a row here
// besides its builder.
void RegisterScreens(Engine::Runtime& rt) {
  using Builder = GameObject& (*)(World&, GameObject*);
  const std::pair<const char*, Builder> screens[] = {
      {PopupMgr::Key_Pop_Up_Splash, &BuildPopupSplash},
      {PopupMgr::Key_Hud_PLay, &BuildHudPlay},
      {PopupMgr::Key_Hud_Shop, &BuildHudStore},
      {PopupMgr::Key_Pop_Up_Pause, &BuildPopupPause},
      {PopupMgr::Key_Pop_Up_Rate, &BuildPopupRate},
      {PopupMgr::Key_Pop_Up_Complete, &BuildPopupComplete},
      {PopupMgr::Key_Pop_Up_TimeOut, &BuildPopupTimeOut},
      {PopupMgr::Key_Pop_Up_End, &BuildPopupEnd},
      {PopupMgr::Key_Pop_Up_Hint, &BuildPopupHint},
  };
  for (auto& [key, build] : screens) {
    auto prefab = std::make_shared<Engine::Prefab>();
    prefab->name = key;
    // The init capture copies the function pointer, which the lambda needs because the table is
    // gone once this function returns.
    prefab->build = [build = build](World& w, GameObject* parent) -> GameObject& { return build(w, parent); };
    rt.resources.Add<Engine::Prefab>(key, prefab);
  }
}

}  // namespace Ostrel::Trivane::Scene
