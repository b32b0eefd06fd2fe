// Every screen in every language at three phone shapes: each text, measured with the game's own font at the
// size it is drawn, stays inside its box, and no text has to shrink far below the size its layout gives it
// (a translation too long for its place). The texts that code puts in place are tried too, with long values.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/services/AppSettings.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/Strings.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"
#include "unit/ScreensFixture.h"

namespace Ostrel::Trivane {
namespace {

using namespace Engine;

// A text drawn smaller than this share of its layout's size reads as squeezed in.
constexpr float SmallestShare = 0.6f;

struct Shape {
  const char* name;
  int width, height;
};
constexpr Shape Shapes[] = {{"9:21", 540, 1260}, {"9:16", 540, 960}, {"3:4", 720, 960}};

// A text that code writes into a node, with values as long as play makes them.
struct Written {
  const char* screen;
  const char* path;
  const char* key;
  TextArgs args;
  const char* reasonKey = nullptr;  // the banner's reason, in the language shown
};

const std::vector<Written>& WrittenTexts() {
  static const std::vector<Written> all = {
      {"Hud_Play", "m_Text_Level", "hud.level", {{"n", "100"}}},
      {"Hud_Play", "m_Text_Row", "hud.row", {{"now", "12"}, {"total", "12"}}},
      {"Hud_Play", "m_Text_Coin_Now", "coins", {{"n", "9999"}}},
      {"Hud_Play", "m_Text_Gold", "coins", {{"n", "9999"}}},
      {"Hud_Store", "Item_BG_Default/Label", "store.current", {}},
      {"Hud_Store", "Item_BG_Default/Label", "store.active", {}},
      {"Hud_Store", "m_Text_Coin", "coins", {{"n", "9999"}}},
      {"Popup_Complete", "m_Text_Coin", "coins", {{"n", "9999"}}},
      {"Popup_End", "m_Text_Coin", "coins", {{"n", "9999"}}},
      {"Canvas_SaveBanner", "m_Text_Reason", "save.banner", {}, "save.diskFull"},
      {"Canvas_SaveBanner", "m_Text_Reason", "save.banner", {}, "save.readOnly"},
      {"Canvas_SaveBanner", "m_Text_Reason", "save.banner", {}, "save.sizeLimit"},
  };
  return all;
}

std::string PathOf(const GameObject& o) {
  std::string path = o.Name();
  for (const GameObject* p = o.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
  return path;
}

void ShowAll(GameObject& o) {
  o.SetActive(true);
  for (std::size_t i = 0; i < o.ChildCount(); ++i)
    if (GameObject* c = o.Child(i)) ShowAll(*c);
}

void ForEachText(GameObject& o, const std::function<void(Text&)>& f) {
  if (auto* t = o.GetComponent<Text>()) f(*t);
  for (std::size_t i = 0; i < o.ChildCount(); ++i)
    if (GameObject* c = o.Child(i)) ForEachText(*c, f);
}

// Where the text does not fit: empty when it does.
std::string Misfit(Text& t, const Render::FontAtlas& atlas) {
  if (t.text.empty()) return {};
  auto* rect = t.Owner().GetComponent<RectTransform>();
  if (!rect) return {};
  const Vec2 box = rect->SizeInCanvasUnits();
  if (box.x <= 0 || box.y <= 0) return {};
  const float drawn = t.FittedPixelSize(1, box);
  const Vec2 size = atlas.Layout(t.text, drawn, t.bold, nullptr);
  const int lines = 1 + int(std::count(t.text.begin(), t.text.end(), '\n'));
  std::ostringstream why;
  why.precision(3);
  if (size.x > box.x + 0.5f)
    why << size.x << " wide in a box " << box.x << " wide";
  else if (lines * drawn > box.y + 0.5f)
    why << lines << " lines of " << drawn << " in a box " << box.y << " high";
  else if (drawn < SmallestShare * t.fontSize)
    why << "drawn at " << drawn << ", " << int(100 * drawn / t.fontSize) << "% of its size " << t.fontSize;
  return why.str();
}

TEST(TextFit, EveryTextOfEveryScreenFitsItsBoxInEveryLanguageAndShape) {
  Log::SetEcho(false);
  // One atlas for every run below, baked with the texts' letters as at the game's start.
  const Scene::ScreenLayouts& layouts = ScreensTesting::SourceScreens();
  Runtime lettering(3);
  lettering.Fonts().Include(layouts.strings->Codepoints());
  const Render::FontAtlas& atlas = lettering.Fonts().Atlas();
  ASSERT_TRUE(atlas.Ok()) << atlas.Error();
  ASSERT_EQ(layouts.files.size(), Scene::ScreenKeys().size());
  std::vector<std::string> misfits;
  int measured = 0;
  for (const std::string& language : layouts.strings->Languages())
    for (const Shape& shape : Shapes) {
      Runtime rt(3);
      rt.SetScreenSize(shape.width, shape.height);
      auto app = std::make_shared<AppSettings>();
      app->displayName = "Trivane";
      rt.SetService<AppSettings>(app);
      auto strings = std::make_shared<Strings>(layouts.strings);
      rt.SetService<Strings>(strings);
      strings->SetLanguage(rt.Scene(), language);
      InstallUi(rt).measureText = [&atlas](std::string_view text, float px, bool bold) {
        return atlas.Layout(text, px, bold, nullptr);
      };
      GameObject& canvas = UiBuild::Canvas(rt.Scene(), "Canvas");
      // The layouts alone, without the classes that run them, every node shown (the code's hidden ones too).
      std::vector<GameObject*> screens;
      for (std::size_t i = 0; i < layouts.files.size(); ++i) {
        LayoutBuilder b(rt.Scene(), layouts.files[i], layouts.catalog);
        GameObject& root = b.BuildRoot(layouts.files[i]->isCanvas ? nullptr : &canvas);
        for (auto& [name, node] : layouts.files[i]->templates) b.Build(node, &root);
        ShowAll(root);
        screens.push_back(&root);
      }
      for (int f = 0; f < 90; ++f) rt.Frame(1.0 / 60);
      auto check = [&](Text& t) {
        ++measured;
        if (std::string why = Misfit(t, atlas); !why.empty())
          misfits.push_back(language + " " + shape.name + " " + PathOf(t.Owner()) + " \"" + t.text +
                            "\": " + why);
      };
      for (GameObject* s : screens) ForEachText(*s, check);
      for (const Written& w : WrittenTexts()) {
        const std::vector<GameObject*> found = rt.Scene().FindByPath(std::string(w.screen) + "/" + w.path);
        Text* t = found.size() == 1 ? found[0]->GetComponent<Text>() : nullptr;
        ASSERT_NE(t, nullptr) << w.screen << "/" << w.path;
        TextArgs args = w.args;
        if (w.reasonKey) args.emplace_back("reason", Tr(rt, w.reasonKey));
        t->Localize(w.key, args);
        check(*t);
      }
    }
  EXPECT_GT(measured, 6 * 3 * 40);
  std::string list;
  for (auto& m : misfits) list += "\n  " + m;
  EXPECT_TRUE(misfits.empty()) << misfits.size() << " texts do not fit:" << list;
  Log::SetEcho(true);
}

// The atlas bakes every letter of the string files in both faces: none is drawn as a question mark.
TEST(TextFit, EveryLetterOfEveryLanguageHasItsGlyph) {
  // The screens are registered before the atlas is first used, as at the game's start.
  const std::vector<uint32_t> letters = ScreensTesting::SourceScreens().strings->Codepoints();
  Runtime rt(3);
  Scene::RegisterScreens(rt, ScreensTesting::SourceScreens());
  const Render::FontAtlas& atlas = rt.Fonts().Atlas();
  ASSERT_TRUE(atlas.Ok()) << atlas.Error();
  EXPECT_GT(letters.size(), 90u);
  for (bool bold : {false, true})
    for (uint32_t c : letters)
      if (c != '\n') {
        EXPECT_TRUE(atlas.Face(bold).glyphs.count(c)) << "U+" << std::hex << c << (bold ? " bold" : "");
      }
}

}  // namespace
}  // namespace Ostrel::Trivane
