// Layouts of the splash and of the popups: pause, rate, level complete, time out, level failed and hint.
#include <string>

#include "game/screens/PopupMgr.h"
#include "game/screens/Popup_Complete.h"
#include "game/screens/Popup_End.h"
#include "game/screens/Popup_Hint.h"
#include "game/screens/Popup_Pause.h"
#include "game/screens/Popup_Rate.h"
#include "game/screens/Popup_Splash.h"
#include "game/screens/Popup_TimeOut.h"
#include "scene/ScreensMotion.h"
#include "scene/ScreensParts.h"
#include "scene/ScreensStyle.h"

namespace Ostrel::Trivane::Scene {

using Engine::Anchors;
using Engine::Color;
using Engine::GameObject;
using Engine::Place;
using Engine::Vec2;
using Engine::World;
namespace UiBuild = Engine::UiBuild;
using namespace Look;

namespace {

// Dim backdrop plus a centred card of that size; returns the card.
GameObject& PopupCard(World& w, GameObject& root, Vec2 size) {
  // The backdrop is made first, so the card follows it among the root's children. Callers add
  // their widgets to the returned card, not to the root, and place them relative to it.
  Backdrop(w, &root);
  return Card(w, &root, "Card", Place::At(Anchors::Center(), {0, -30}, size));
}

// The builders in Look return objects while the popups' fields hold components, so this bridges
// the two. The result points into the object and is valid only as long as that object lives.
Engine::Button* ButtonIn(GameObject& o) { return o.GetComponent<Engine::Button>(); }

// A square toggle with an "on" layer that the popup shows or hides, and its caption below.
GameObject& Toggle(World& w, GameObject* parent, const std::string& buttonName, const std::string& onName,
                   const std::string& caption, float x, Icon icon, GameObject*& onLayer) {
  // The holder takes the horizontal offset, so button and caption move together. Its name comes
  // from the caption: "Music" gives "MusicToggle".
  GameObject& holder =
      UiBuild::Node(w, parent, caption + "Toggle", Place::At(Anchors::Center(), {x, 0}, {260, 320}));
  Engine::ButtonStyle style;
  style.face.color = Grey;
  style.face.cornerRadius = 56;
  // Barely blurred and pushed down by 10 units, the shadow reads as the thickness of the button.
  style.face.shadow = Color{0.35f, 0.36f, 0.45f, 1};
  style.face.shadowOffset = {0, -10};
  style.face.shadowBlur = 2;
  GameObject& button =
      UiBuild::Button(w, &holder, buttonName, Place::At(Anchors::Top(), {0, -120}, {230, 230}), style);
  Engine::PanelStyle on;
  on.color = Green;
  on.cornerRadius = 56;
  // The layer covers the whole button, so it must let touches through to the button beneath it.
  on.raycastTarget = false;
  // The layer goes back through the reference parameter because the return value is already taken
  // by the button. Green over the grey face means that hiding this one object is enough to show
  // the "off" look.
  onLayer = &UiBuild::Panel(w, &button, onName, Place::Fill(), on);
  // Added after the layer and beside it, not inside it, so the icon stays visible in both states.
  // Insets of 50 leave 130 by 130 units of the 230 unit button.
  IconImage(w, &button, "Icon", Place::Fill(50, 50, 50, 50), icon);
  UiBuild::Text(w, &holder, "Caption", Place::At(Anchors::Bottom(), {0, 30}, {260, 70}), caption,
                Body(50, Ink));
  return button;
}

}  // namespace

// Unlike the other builders here, this one passes false to ScreenRoot, uses no card and hands no
// widgets to its popup component. The pieces are added from back to front: background, glow, logo,
// title, then the loading bar.
GameObject& BuildPopupSplash(World& w, GameObject* parent) {
  GameObject& root = ScreenRoot(w, parent, PopupMgr::Key_Pop_Up_Splash, false);
  root.AddComponent<Popup_Splash>();
  Engine::PanelStyle bg;
  bg.color = Purple;
  UiBuild::Panel(w, &root, "Background", Place::Fill(), bg);
  Engine::PanelStyle glow;
  glow.color = Color{1, 1, 1, 0.08f};
  // Half of the 900 unit side, which turns the square panel into a circle.
  glow.cornerRadius = 450;
  glow.raycastTarget = false;
  // The smaller amplitude suits the large disc: at its peak it measures 954 units instead of 900.
  UiBuild::Panel(w, &root, "Glow", Place::At(Anchors::Center(), {0, 200}, {900, 900}), glow)
      .AddComponent<Pulse>()
      .amplitude = 0.06f;
  GameObject& logo = UiBuild::RawImage(w, &root, "Logo", Place::At(Anchors::Center(), {0, 220}, {440, 440}),
                                       AppIconTexture(w));
  logo.GetComponent<Engine::RawImage>()->raycastTarget = false;
  UiBuild::Text(w, &root, "Title", Place::At(Anchors::Center(), {0, -110}, {940, 190}), DisplayName(w),
                Title(150));
  Engine::PanelStyle track;
  track.color = Color{0, 0, 0, 0.25f};
  // Half of the bar's height of 44, so its ends are fully round.
  track.cornerRadius = 22;
  track.raycastTarget = false;
  GameObject& bar =
      UiBuild::Panel(w, &root, "LoadingBar", Place::At(Anchors::Bottom(), {0, 300}, {560, 44}), track);
  Engine::PanelStyle fill;
  fill.color = Gold;
  fill.cornerRadius = 18;
  fill.raycastTarget = false;
  // The bar shows time passed, not measured progress. It keeps the component's default of 4
  // seconds, so a splash held for a different time needs another value here. Insets of 5 leave a
  // rim of the track visible around it.
  UiBuild::FilledImage(w, &bar, "Fill", Place::Fill(5, 5, 5, 5), Engine::FillMethod::Horizontal, fill)
      .AddComponent<FillOverTime>();
  UiBuild::Text(w, &root, "Loading", Place::At(Anchors::Bottom(), {0, 380}, {600, 80}), "Loading...",
                Title(50, Cream));
  return root;
}

// The popup component is added before the widgets, and each widget it works with is then stored in
// one of its fields. A button created here without that assignment would be drawn but unknown to
// the popup.
GameObject& BuildPopupPause(World& w, GameObject* parent) {
  GameObject& root = ScreenRoot(w, parent, PopupMgr::Key_Pop_Up_Pause, true);
  auto& popup = root.AddComponent<Popup_Pause>();
  GameObject& card = PopupCard(w, root, {820, 1000});
  Ribbon(w, &card, "PAUSED", Purple);
  // Hung on the card's top right corner rather than the screen's, so it follows the card if that
  // is resized.
  popup.m_Btn_Exit = ButtonIn(RoundButton(
      w, &card, "m_Btn_Exit", Place::At(Anchors::TopRight(), {-10, 40}, {120, 120}), Coral, Icon::Close));
  GameObject& toggles =
      UiBuild::Node(w, &card, "Settings", Place::At(Anchors::Center(), {0, 140}, {700, 340}));
  // Toggle fills these in through a GameObject*&, and they are copied to the popup's fields once
  // both toggles exist.
  GameObject* musicOn = nullptr;
  GameObject* vibrationOn = nullptr;
  // Offsets of -160 and 160 with holders 260 wide put the toggles at -290 to -30 and 30 to 290,
  // which leaves a gap of 60 and fits the 700 unit row.
  popup.m_Btn_Music =
      ButtonIn(Toggle(w, &toggles, "m_Btn_Music", "m_MusicOn", "Music", -160, Icon::Music, musicOn));
  popup.m_Btn_Vibration = ButtonIn(Toggle(w, &toggles, "m_Btn_Vibration", "m_VibrationOn", "Vibration", 160,
                                          Icon::Vibration, vibrationOn));
  popup.m_MusicOn = musicOn;
  popup.m_VibrationOn = vibrationOn;
  // PillButton takes its icon by pointer, so the sprites need to be named locals that last through
  // the calls.
  auto play = IconSprite(w, Icon::Play);
  auto home = IconSprite(w, Icon::Home);
  // The two buttons' offsets differ by 190 while they are 160 and 150 high, which leaves at least
  // 30 units between them. Making either taller means moving the other.
  popup.m_Btn_Play = ButtonIn(PillButton(
      w, &card, "m_Btn_Play", Place::At(Anchors::Bottom(), {0, 330}, {600, 160}), Green, "RESUME", &play));
  popup.m_Btn_Home = ButtonIn(PillButton(
      w, &card, "m_Btn_Home", Place::At(Anchors::Bottom(), {0, 140}, {600, 150}), Blue, "HOME", &home));
  return root;
}

// Both answers are plain buttons handed to the popup; the stars above them are only text and take
// no rating.
GameObject& BuildPopupRate(World& w, GameObject* parent) {
  GameObject& root = ScreenRoot(w, parent, PopupMgr::Key_Pop_Up_Rate, true);
  auto& popup = root.AddComponent<Popup_Rate>();
  GameObject& card = PopupCard(w, root, {820, 920});
  Ribbon(w, &card, "RATE US", Orange);
  // Each group of three bytes is the UTF-8 form of one star character, so the escapes spell five
  // stars whatever encoding the source is read in.
  UiBuild::Text(w, &card, "Stars", Place::At(Anchors::Center(), {0, 220}, {700, 160}),
                "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85", Title(130, Gold));
  UiBuild::Text(w, &card, "Message", Place::At(Anchors::Center(), {0, 40}, {700, 170}),
                "Enjoying the game?\nTap RATE and tell us!", Body(54, Ink));
  popup.m_Btn_Rate = ButtonIn(
      PillButton(w, &card, "m_Btn_Rate", Place::At(Anchors::Bottom(), {0, 300}, {560, 160}), Orange, "RATE"));
  // The nullptr fills the icon's place so that the text size after it can be given; 54 suits the
  // lower button.
  popup.m_Btn_Later =
      ButtonIn(PillButton(w, &card, "m_Btn_Later", Place::At(Anchors::Bottom(), {0, 120}, {480, 130}), Grey,
                          "LATER", nullptr, 54));
  return root;
}

// The coin panel and the reward button each carry a text that the popup must reach later, so their
// labels are stored in fields along with the buttons.
GameObject& BuildPopupComplete(World& w, GameObject* parent) {
  GameObject& root = ScreenRoot(w, parent, PopupMgr::Key_Pop_Up_Complete, true);
  auto& popup = root.AddComponent<Popup_Complete>();
  GameObject& card = PopupCard(w, root, {860, 1100});
  Ribbon(w, &card, "LEVEL COMPLETE!", Green);
  UiBuild::Text(w, &card, "Stars", Place::At(Anchors::Center(), {0, 320}, {700, 190}),
                "\xE2\x98\x85\xE2\x98\x85\xE2\x98\x85", Title(170, Gold));
  Engine::PanelStyle mid;
  mid.color = CreamDeep;
  mid.cornerRadius = 40;
  mid.raycastTarget = false;
  GameObject& midPanel =
      UiBuild::Panel(w, &card, "_rectMid", Place::At(Anchors::Center(), {0, 90}, {640, 220}), mid);
  // Must equal the panel's own height of 220 set above, because the tween ends at this value and
  // not at the laid out size.
  midPanel.AddComponent<RectGrow>().height = 220;
  // Coin and amount are anchored to the panel's centre, so they keep to its middle while its
  // height grows.
  Coin(w, &midPanel, "Coin", Place::At(Anchors::Center(), {-170, 0}, {130, 130}));
  popup.m_Text_Coin = UiBuild::Text(w, &midPanel, "m_Text_Coin",
                                    Place::At(Anchors::Center(), {70, 0}, {380, 150}), "$0", Title(110, Gold))
                          .GetComponent<Engine::Text>();
  // The popup gets the same rect that RectGrow animates, which lets it set the starting height
  // before the panel is shown.
  popup._rectMid = midPanel.GetComponent<Engine::RectTransform>();

  auto video = IconSprite(w, Icon::Video);
  // The last argument names the button's label, so that it can be looked up below. The "$0" is
  // only the text it starts with.
  GameObject& reward =
      PillButton(w, &card, "m_Button_Reward", Place::At(Anchors::Bottom(), {0, 330}, {640, 170}), Orange,
                 "$0", &video, 70, "m_Text_CoinExchange");
  Engine::PanelStyle tag;
  tag.color = Coral;
  tag.cornerRadius = 34;
  // The tag overlaps the button's corner, so a touch on it has to fall through to the button.
  tag.raycastTarget = false;
  GameObject& x3 =
      UiBuild::Panel(w, &reward, "Tag", Place::At(Anchors::TopRight(), {-20, 10}, {120, 68}), tag);
  UiBuild::Text(w, &x3, "Text", Place::Fill(6, 4, 6, 6), "x3", Title(46));
  popup.m_Button_Reward = ButtonIn(reward);
  // The name must match the one given to PillButton, since the result of Find is dereferenced
  // directly.
  popup.m_Text_CoinExchange = UiBuild::TextOf(*reward.Find("m_Text_CoinExchange"));
  popup.m_Button_Continue = ButtonIn(PillButton(
      w, &card, "m_Button_Continue", Place::At(Anchors::Bottom(), {0, 130}, {560, 150}), Green, "CONTINUE"));
  return root;
}

// The popup stores only its two buttons; the clock and the message never change after this.
GameObject& BuildPopupTimeOut(World& w, GameObject* parent) {
  GameObject& root = ScreenRoot(w, parent, PopupMgr::Key_Pop_Up_TimeOut, true);
  auto& popup = root.AddComponent<Popup_TimeOut>();
  GameObject& card = PopupCard(w, root, {820, 980});
  Ribbon(w, &card, "TIME'S UP!", Coral);
  Engine::PanelStyle disc;
  disc.color = Coral;
  disc.cornerRadius = 120;
  disc.raycastTarget = false;
  GameObject& clock =
      UiBuild::Panel(w, &card, "Clock", Place::At(Anchors::Center(), {0, 230}, {220, 220}), disc);
  // The icon is a child of the disc, so the pulse set on the disc scales both as one.
  IconImage(w, &clock, "Icon", Place::Fill(30, 30, 30, 30), Icon::Clock);
  clock.AddComponent<Pulse>().amplitude = 0.06f;
  // The 30 seconds are plain text here and again on the button. If the time granted changes, both
  // strings have to follow.
  UiBuild::Text(w, &card, "Message", Place::At(Anchors::Center(), {0, 30}, {720, 160}),
                "Out of time!\nWatch a video for 30 more seconds.", Body(50, Ink));
  auto video = IconSprite(w, Icon::Video);
  popup.m_Btn_Reward =
      ButtonIn(PillButton(w, &card, "m_Btn_Reward", Place::At(Anchors::Bottom(), {0, 310}, {620, 170}),
                          Orange, "+30 SEC", &video));
  popup.m_Btn_Continue =
      ButtonIn(PillButton(w, &card, "m_Btn_Continue", Place::At(Anchors::Bottom(), {0, 120}, {500, 130}),
                          Grey, "NO THANKS", nullptr, 52));
  return root;
}

// Follows the level complete layout with a single button: the middle panel grows open and its rect
// and coin text go to the popup.
GameObject& BuildPopupEnd(World& w, GameObject* parent) {
  GameObject& root = ScreenRoot(w, parent, PopupMgr::Key_Pop_Up_End, true);
  auto& popup = root.AddComponent<Popup_End>();
  GameObject& card = PopupCard(w, root, {820, 960});
  Ribbon(w, &card, "LEVEL FAILED", Coral);
  UiBuild::Text(w, &card, "Message", Place::At(Anchors::Center(), {0, 260}, {720, 110}), "Don't give up!",
                Title(80, Purple));
  Engine::PanelStyle mid;
  mid.color = CreamDeep;
  mid.cornerRadius = 40;
  mid.raycastTarget = false;
  GameObject& midPanel =
      UiBuild::Panel(w, &card, "m_midRect", Place::At(Anchors::Center(), {0, 40}, {600, 240}), mid);
  // Matches the panel's laid out height of 240, so the growth ends at the intended size.
  midPanel.AddComponent<RectGrow>().height = 240;
  // The caption sits 70 above the middle and the coin row 30 below it, so both fit the panel once
  // it is open.
  UiBuild::Text(w, &midPanel, "Caption", Place::At(Anchors::Center(), {0, 70}, {520, 60}), "Coins earned",
                Body(44, InkSoft));
  Coin(w, &midPanel, "Coin", Place::At(Anchors::Center(), {-140, -30}, {110, 110}));
  popup.m_Text_Coin =
      UiBuild::Text(w, &midPanel, "m_Text_Coin", Place::At(Anchors::Center(), {60, -30}, {320, 130}), "$0",
                    Title(100, Gold))
          .GetComponent<Engine::Text>();
  popup.m_midRect = midPanel.GetComponent<Engine::RectTransform>();
  auto play = IconSprite(w, Icon::Play);
  popup.m_Btn_TryAgain =
      ButtonIn(PillButton(w, &card, "m_Btn_TryAgain", Place::At(Anchors::Bottom(), {0, 150}, {620, 170}),
                          Green, "TRY AGAIN", &play));
  return root;
}

// The card holds only a ribbon and a message, with no button of its own, so Popup_Hint has no
// widget fields to fill.
GameObject& BuildPopupHint(World& w, GameObject* parent) {
  GameObject& root = ScreenRoot(w, parent, PopupMgr::Key_Pop_Up_Hint, true);
  root.AddComponent<Popup_Hint>();
  GameObject& card = PopupCard(w, root, {760, 600});
  Ribbon(w, &card, "HINT", Blue);
  UiBuild::Text(w, &card, "Message", Place::At(Anchors::Center(), {0, -20}, {640, 200}),
                "Hints are on their way!", Body(54, Ink));
  return root;
}

}  // namespace Ostrel::Trivane::Scene
