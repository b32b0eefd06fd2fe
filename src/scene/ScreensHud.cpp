// The play screen's layout: the start panel over the background, and the play panel with the top bar, the
// wave clock, the booster row, the hand-hint markers and the tutorial hand.
#include <memory>
#include <string>

#include "engine/services/AppSettings.h"
#include "engine/store/DiskCache.h"
#include "game/hud/HUD_Play.h"
#include "game/hud/HintButton.h"
#include "game/screens/PopupMgr.h"
#include "scene/BackgroundTextures.h"
#include "scene/ScreensMotion.h"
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

std::string DisplayName(const World& w) {
  if (auto* settings = w.GetRuntime().Service<Engine::AppSettings>()) return settings->displayName;
  return "Trivane";
}

std::shared_ptr<const Engine::Texture> AppIconTexture(World& w) {
  auto& resources = w.GetRuntime().resources;
  if (auto t = resources.Load<Engine::Texture>("UI/AppIcon")) return t;
  // Painted when the splash first draws it, from the cache after the first run.
  auto t = Engine::Texture::Painted("app_icon", 256, 256, [] {
    Engine::ImageData icon =
        Engine::DiskCache::Shared().Image("app-icon-256", AppIconRecipe, [] { return MakeAppIcon(256); });
    icon.name = "app_icon";
    return icon;
  });
  resources.Add<Engine::Texture>("UI/AppIcon", t);
  return t;
}

namespace {

// A booster button: round face, draining ring, icon, and a badge with the stock or the video mark.
Engine::Button& BoosterButton(World& w, GameObject* row, const std::string& name, float x, Color face,
                              Icon icon, Help_Type type) {
  const float size = 170;
  GameObject& button =
      RoundButton(w, row, name, Place::At(Anchors::Center(), {x, 0}, {size, size}), face, icon);
  // The offer timer: a gold ring around the face that drains as the offer runs out.
  GameObject& ring = UiBuild::FilledImage(w, &button, "m_Sprite_TimeCout", Place::Fill(-16, -16, -16, -16),
                                          Engine::FillMethod::Radial360, {}, IconSprite(w, Icon::Ring));
  auto* ringImage = ring.GetComponent<Engine::Image>();
  ringImage->color = Gold;
  ringImage->raycastTarget = false;
  Engine::PanelStyle badge;
  badge.color = Navy;
  badge.cornerRadius = 40;
  badge.raycastTarget = false;
  GameObject& back =
      UiBuild::Panel(w, &button, "Badge", Place::At(Anchors::TopRight(), {-8, -8}, {78, 78}), badge);
  GameObject& count = UiBuild::Text(w, &back, "m_Text_HintNumber", Place::Fill(4, 4, 4, 6), "0", Title(46));
  GameObject& ads = IconImage(w, &back, "m_Image_Ads", Place::Fill(12, 12, 12, 12), Icon::Video, Gold);

  auto& hint = button.AddComponent<HintButton>();
  hint._Help_Type = type;
  hint.m_Sprite_TimeCout = ringImage;
  hint.thisBtn = button.GetComponent<Engine::Button>();
  hint.m_Text_HintNumber = count.GetComponent<Engine::Text>();
  hint.m_Image_Ads = ads.GetComponent<Engine::Image>();
  hint._EaseType = Engine::Ease::OutQuad;
  button.SetLocalScale({0, 0, 0});
  button.SetActive(false);
  return *button.GetComponent<Engine::Button>();
}

GameObject& BuildStartPanel(World& w, GameObject& root, HUD_Play& hud) {
  GameObject& start = UiBuild::Node(w, &root, "m_hud_Start", Place::Fill());
  auto& fade = UiBuild::Animate(start);
  fade.animateOpening = false;
  fade.closeToScale = 1.08f;
  fade.closeDuration = 0.3f;
  GameObject& bg = UiBuild::RawImage(w, &start, "m_rawImage_Bg", Place::Fill(), nullptr);
  hud.m_rawImage_Bg = bg.GetComponent<Engine::RawImage>();
  Engine::PanelStyle shade;
  shade.color = Color{0.12f, 0.08f, 0.3f, 0.38f};
  shade.raycastTarget = false;
  UiBuild::Panel(w, &start, "Shade", Place::Fill(), shade);

  GameObject& logo = UiBuild::RawImage(w, &start, "Logo", Place::At(Anchors::Center(), {0, 420}, {380, 380}),
                                       AppIconTexture(w));
  logo.GetComponent<Engine::RawImage>()->raycastTarget = false;
  logo.GetComponent<Engine::RawImage>()->shadow = Shadow;
  logo.GetComponent<Engine::RawImage>()->cornerRadius = 80;
  logo.AddComponent<Pulse>().amplitude = 0.04f;
  UiBuild::Text(w, &start, "Title", Place::At(Anchors::Center(), {0, 150}, {940, 180}), DisplayName(w),
                Title(150));
  UiBuild::Text(w, &start, "Tagline", Place::At(Anchors::Center(), {0, 40}, {900, 80}),
                "Sort every item into its tray!", Title(48, Cream));

  auto play = IconSprite(w, Icon::Play);
  GameObject& button = PillButton(w, &start, "m_Play", Place::At(Anchors::Center(), {0, -260}, {620, 200}),
                                  Green, "PLAY", &play, 88);
  button.AddComponent<Pulse>().amplitude = 0.05f;
  hud.m_Play = button.GetComponent<Engine::Button>();
  return start;
}

GameObject& BuildPlayPanel(World& w, GameObject& root, HUD_Play& hud) {
  GameObject& main = UiBuild::Node(w, &root, "m_hud_Main", Place::Fill());

  Engine::PanelStyle bar;
  bar.color = Color{0.12f, 0.1f, 0.3f, 0.55f};
  bar.cornerRadius = 56;
  bar.raycastTarget = false;  // items that come to rest under the bar can still be picked
  UiBuild::Panel(w, &main, "TopBar", Place::TopBand(320, -56), bar);

  hud.m_Btn_Pause = RoundButton(w, &main, "m_Btn_Pause",
                                Place::At(Anchors::TopLeft(), {105, -120}, {140, 140}), Blue, Icon::Pause)
                        .GetComponent<Engine::Button>();
  hud.m_Btn_Shop = RoundButton(w, &main, "m_Btn_Shop",
                               Place::At(Anchors::TopRight(), {-105, -120}, {140, 140}), Purple, Icon::Shop)
                       .GetComponent<Engine::Button>();
  hud.m_Text_Level = UiBuild::Text(w, &main, "m_Text_Level", Place::At(Anchors::Top(), {0, -80}, {520, 96}),
                                   "Level 1", Title(70))
                         .GetComponent<Engine::Text>();

  // The wave clock: a track with the draining fill, the ice layer of the freeze, and the time on top.
  Engine::PanelStyle track;
  track.color = Color{0.07f, 0.06f, 0.2f, 0.85f};
  track.cornerRadius = 34;
  track.raycastTarget = false;
  GameObject& timeBar =
      UiBuild::Panel(w, &main, "TimeBar", Place::At(Anchors::Top(), {10, -190}, {470, 68}), track);
  Engine::PanelStyle fill;
  fill.color = Green;
  fill.cornerRadius = 28;
  fill.raycastTarget = false;
  hud.m_Image_Time = UiBuild::FilledImage(w, &timeBar, "m_Image_Time", Place::Fill(6, 6, 6, 6),
                                          Engine::FillMethod::Horizontal, fill)
                         .GetComponent<Engine::Image>();
  Engine::PanelStyle ice;
  ice.color = Color{Ice.r, Ice.g, Ice.b, 0.8f};
  ice.cornerRadius = 34;
  ice.raycastTarget = false;
  auto* freeze =
      UiBuild::Panel(w, &timeBar, "m_Image_Freeze_Time", Place::Fill(), ice).GetComponent<Engine::Image>();
  freeze->SetEnabled(false);
  hud.m_Image_Freeze_Time = freeze;
  hud.m_Text_Time = UiBuild::Text(w, &timeBar, "m_Text_Time", Place::Fill(20, 4, 20, 6), "01:00", Title(48))
                        .GetComponent<Engine::Text>();
  Engine::PanelStyle disc;
  disc.color = Coral;
  disc.cornerRadius = 50;
  disc.raycastTarget = false;
  GameObject& clock =
      UiBuild::Panel(w, &timeBar, "ClockIcon", Place::At(Anchors::Left(), {-12, 0}, {96, 96}), disc);
  IconImage(w, &clock, "Icon", Place::Fill(14, 14, 14, 14), Icon::Clock);

  // The coins of this level pop next to the coin when a tray closes.
  Engine::ButtonStyle goldStyle;
  goldStyle.face.color = Color{0, 0, 0, 0};
  GameObject& gold =
      UiBuild::Button(w, &main, "m_Btn_Gold", Place::At(Anchors::Top(), {300, -190}, {92, 92}), goldStyle);
  Coin(w, &gold, "Coin", Place::At(Anchors::Center(), {0, 0}, {92, 92}));
  hud.m_Btn_Gold = gold.GetComponent<Engine::Button>();
  GameObject& earned = UiBuild::Text(
      w, &main, "m_Text_Gold", Place::At(Anchors::Top(), {300, -290}, {260, 100}), "$0", Title(70, Gold));
  earned.SetLocalScale({0, 0, 0});
  hud.m_Text_Gold = earned.GetComponent<Engine::Text>();

  // The offers sit in fixed slots in the strip under the tray row, where no item ever lies: a bubble over
  // the pile would take the touches meant for the items under it.
  GameObject& boosters =
      UiBuild::Node(w, &main, "Boosters", Place::At(Anchors::Bottom(), {0, 104}, {720, 200}));
  boosters.SetLocalScale({0.6f, 0.6f, 1});
  hud.m_Btn_Hint_Hand =
      &BoosterButton(w, &boosters, "m_Btn_Hint_Hand", -220, Orange, Icon::Hand, Help_Type::Direction);
  hud.m_Btn_Hint_Time =
      &BoosterButton(w, &boosters, "m_Btn_Hint_Time", 0, Blue, Icon::Snowflake, Help_Type::TimeFrezze);
  hud.m_Btn_Hint_Magnet =
      &BoosterButton(w, &boosters, "m_Btn_Hint_Magnet", 220, Coral, Icon::Magnet, Help_Type::Magnet);

  // The hand hint: two rings over the item and its tray; they let every touch through.
  GameObject& overlay = UiBuild::Node(w, &main, "Hand_Hint", Place::Fill());
  GameObject& onItem = IconImage(w, &overlay, "m_Rect_Hand_Hint_Obj",
                                 Place::At(Anchors::BottomLeft(), {0, 0}, {230, 230}), Icon::Ring, Gold);
  onItem.AddComponent<Pulse>();
  IconImage(w, &onItem, "Pointer", Place::At(Anchors::BottomRight(), {10, -20}, {120, 120}), Icon::Hand);
  GameObject& onTray = IconImage(w, &overlay, "m_Rect_Hand_Hint_Tray",
                                 Place::At(Anchors::BottomLeft(), {0, 0}, {280, 280}), Icon::Ring, Green);
  onTray.AddComponent<Pulse>().amplitude = 0.08f;
  hud.m_Rect_Hand_Hint_Obj = onItem.GetComponent<Engine::RectTransform>();
  hud.m_Rect_Hand_Hint_Tray = onTray.GetComponent<Engine::RectTransform>();
  overlay.SetActive(false);

  // The tutorial hand; its pivot is the fingertip so that it touches the points it moves between.
  GameObject& hand =
      UiBuild::Node(w, &main, "m_Image_HandHelp", Place::At(Anchors::BottomLeft(), {0, 0}, {190, 190}));
  hand.GetComponent<Engine::RectTransform>()->SetPivot({0.42f, 0.86f});
  IconImage(w, &hand, "Shadow", Place::Fill(8, -10, -8, 10), Icon::Hand, Color{0.1f, 0.08f, 0.25f, 0.45f});
  IconImage(w, &hand, "Icon", Place::Fill(), Icon::Hand);
  hud.m_Image_HandHelp = &hand;
  hand.SetActive(false);

  main.SetActive(false);
  return main;
}

}  // namespace

GameObject& BuildHudPlay(World& w, GameObject* parent) {
  GameObject& root = ScreenRoot(w, parent, PopupMgr::Key_Hud_PLay, false);
  auto& hud = root.AddComponent<HUD_Play>();
  hud._EaseType = Engine::Ease::OutQuad;
  hud.m_hud_Start = &BuildStartPanel(w, root, hud);
  hud.m_hud_Main = &BuildPlayPanel(w, root, hud);
  return root;
}

}  // namespace Ostrel::Trivane::Scene
