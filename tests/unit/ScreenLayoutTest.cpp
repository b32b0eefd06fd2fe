// The screens' layout files: the source tree's all load with every field bound; a copy broken in one place
// is refused with one line naming the file and the node or key; and what a file says is what gets built.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutBuilder.h"
#include "scene/Screens.h"
#include "unit/ScratchFolder.h"

namespace Ostrel::Trivane {
namespace {

namespace fs = std::filesystem;
using Testing::ReadFile;
using Testing::WriteFile;

// Checks both directions: each key in `ScreenKeys()` has a loaded layout, and each file in the
// folder belongs to a key. A failed load stops the test here and prints the loader's own message,
// since the counts below would mean nothing.
TEST(ScreenLayouts, EveryFileOfTheSourceTreeLoadsAndIsOneTheGameReads) {
  Scene::ScreenLayouts layouts;
  std::string error;
  ASSERT_TRUE(Scene::LoadScreenLayouts(TRIVANE_SOURCE_ASSETS, layouts, error)) << error;
  EXPECT_EQ(layouts.files.size(), Scene::ScreenKeys().size());
  // A file no screen reads would be a designer's change that silently does nothing.
  for (auto& e : fs::directory_iterator(std::string(TRIVANE_SOURCE_ASSETS) + "/screens")) {
    const std::string stem = e.path().stem().string();
    // The style sheet sits in the same folder as the screens but is not a screen itself, so it is
    // let through by name instead of by key.
    bool known = stem == "style";
    for (auto& key : Scene::ScreenKeys()) known |= key == stem;
    // `stem()` drops the extension, so `Popup_Rate.txt` would pass the key test; the extension is
    // checked as well to catch it. EXPECT rather than ASSERT lets one run report every stray file.
    EXPECT_TRUE(known && e.path().extension() == ".json") << e.path() << " is read by no screen";
  }
}

// One change to a copy of the source tree's screens, and what the one-line refusal must say.
struct Breakage {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // characters GoogleTest accepts in names, in practice letters and digits.
  const char* label;
  // A bare name is looked up under `screens/`; a name starting with `strings/` is used as it
  // stands. Unless `reportedIn` is set, this same text must also appear in the error.
  const char* file;
  // `from` alone decides which change is made: with `from` set, an empty `to` just deletes that
  // text, as LanguageLacksAKey does. `from` must match the asset character for character, spaces
  // included.
  std::string from, to;  // the first `from` becomes `to`; an empty `to` with an empty `from` removes the file
  // Each part must occur somewhere in the error; their order is not checked.
  std::vector<std::string> says;
  const char* reportedIn = nullptr;  // the file the refusal names, when not the one changed
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `Breakage`. Without it, a failing row would be shown as a dump of the struct's bytes instead of
// its label.
void PrintTo(const Breakage& b, std::ostream* os) { *os << b.label; }

class BrokenLayout : public ::testing::TestWithParam<Breakage> {};

// Copies the real assets to a scratch folder, makes the row's single change there and expects the
// loader to refuse the whole set. Working on a fresh copy for each row keeps the source tree
// untouched and the rows independent of each other.
TEST_P(BrokenLayout, IsRefusedWithOneLineNamingFileAndPlace) {
  const Breakage& b = GetParam();
  Testing::ScratchFolder folder;
  // Without the recursive option `fs::copy` takes only the files directly inside the folder;
  // assets moved into subfolders would not reach the copy. A failed copy throws, which fails the
  // test.
  fs::copy(std::string(TRIVANE_SOURCE_ASSETS) + "/screens", folder / "screens");
  fs::copy(std::string(TRIVANE_SOURCE_ASSETS) + "/strings", folder / "strings");
  const std::string file = b.file;
  // `rfind` with position 0 can match only at the start, so this is a prefix test:
  // `strings/de.json` stays as it is, while `style.json` becomes `screens/style.json`.
  const std::string path = folder / (file.rfind("strings/", 0) == 0 ? file : "screens/" + file);
  if (b.from.empty()) {
    fs::remove(path);
  } else {
    std::string text = ReadFile(path);
    auto at = text.find(b.from);
    // If an asset is reworded so that `from` no longer occurs, the row stops here and says so.
    // Going on would call `replace` with `npos`, which throws. The cure is to update the row to
    // the asset's new text.
    ASSERT_NE(at, std::string::npos) << b.from << " is not in " << b.file;
    // `replace` edits `text` in place and returns it, so the whole changed file is written back.
    // `to` may be longer or shorter than `from`.
    WriteFile(path, text.replace(at, b.from.size(), b.to));
  }
  Scene::ScreenLayouts layouts;
  std::string error;
  // ASSERT, because the checks below read `error`, which has something to say only after a
  // refusal.
  ASSERT_FALSE(Scene::LoadScreenLayouts(folder.Path(), layouts, error));
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  // A fault can surface in another file than the changed one: the last row edits `style.json`, yet
  // the error must name `Popup_Complete.json`.
  EXPECT_NE(error.find(b.reportedIn ? b.reportedIn : b.file), std::string::npos) << error;
  for (auto& part : b.says)
    EXPECT_NE(error.find(part), std::string::npos) << "expected " << part << " in: " << error;
}

// Rows run from bad keys and values in a screen, through nodes the game's code looks up, to the
// string tables and the style sheet. Each change should leave everything else valid, so that the
// intended check is the one that refuses. LanguageLacksAKey, for example, removes the trailing
// comma with the entry; otherwise the file would fail as bad JSON rather than for a missing key.
// FieldsNodeTwice renames one button to another's name to get two of them. The lambda at the end
// names each test after its label.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenLayout,
    ::testing::Values(
        Breakage{"UnknownKey",
                 "Popup_Rate.json",
                 R"("name": "Stars", "kind": "text",)",
                 R"("name": "Stars", "kind": "text", "colour": "red",)",
                 {"\"Card/Stars\"", "unknown key \"colour\""}},
        Breakage{"UnknownKind",
                 "Popup_Rate.json",
                 R"("name": "Stars", "kind": "text")",
                 R"("name": "Stars", "kind": "label")",
                 {"\"Card/Stars\"", "unknown widget kind \"label\""}},
        Breakage{"UnknownStyle",
                 "Popup_Complete.json",
                 R"("style": "well")",
                 R"("style": "wel")",
                 {"\"Card/_rectMid\"", "unknown style \"wel\""}},
        Breakage{"FontSizeOutOfRange",
                 "Popup_End.json",
                 R"("fontSize": 80)",
                 R"("fontSize": -80)",
                 {"\"Card/Message\"", "\"fontSize\" must be a number from 1 to 1000"}},
        Breakage{"PivotOutOfRange",
                 "Hud_Play.json",
                 R"("pivot": [0.42, 0.86])",
                 R"("pivot": [1.42, 0.86])",
                 {"m_hud_Main/m_Image_HandHelp", "\"pivot\""}},
        Breakage{"ColumnsNotWhole",
                 "Hud_Store.json",
                 R"("columns": 3)",
                 R"("columns": 2.5)",
                 {"\"List\"", "\"columns\" must be a whole number"}},
        Breakage{"SizeNotNumbers",
                 "Popup_Hint.json",
                 R"("size": [760, 600])",
                 R"("size": "big")",
                 {"\"Card\"", "\"size\""}},
        Breakage{"UnknownAnchor",
                 "Popup_Pause.json",
                 R"("anchor": "topRight")",
                 R"("anchor": "upperRight")",
                 {"\"Card/m_Btn_Exit\"", "\"anchor\""}},
        Breakage{"UnknownColour",
                 "Popup_End.json",
                 R"("color": "purple")",
                 R"("color": "purpel")",
                 {"unknown colour \"purpel\""}},
        Breakage{"UnknownIcon",
                 "Popup_TimeOut.json",
                 R"("icon": "clock")",
                 R"("icon": "clocks")",
                 {"\"Card/Clock/Icon\"", "unknown icon \"clocks\""}},
        Breakage{"FieldsNodeMissing",
                 "Popup_Pause.json",
                 R"("name": "m_Btn_Play")",
                 R"("name": "m_Btn_Resume")",
                 {"Popup_Pause", "no node named \"m_Btn_Play\""}},
        Breakage{"FieldsNodeTwice",
                 "Popup_Rate.json",
                 R"("name": "m_Btn_Later")",
                 R"("name": "m_Btn_Rate")",
                 {"2 nodes named \"m_Btn_Rate\""}},
        Breakage{"FieldsNodeOfTheWrongKind",
                 "Hud_Play.json",
                 R"("name": "m_Btn_Gold", "kind": "button")",
                 R"("name": "m_Btn_Gold", "kind": "panel")",
                 {"the node \"m_Btn_Gold\" has no Button"}},
        Breakage{"BehavioursNodeMissing",
                 "Hud_Play.json",
                 R"("name": "m_Image_Ads")",
                 R"("name": "Ads")",
                 {"HintButton on m_hud_Main/Boosters/m_Btn_Hint_Hand", "no node named \"m_Image_Ads\""}},
        Breakage{"TemplateMissing",
                 "Hud_Store.json",
                 R"("m_Prefab_Item_BG": {)",
                 R"("m_Prefab_Entry": {)",
                 {"\"List/Item_BG_Default\"", "unknown template \"m_Prefab_Item_BG\""}},
        Breakage{"StoreEntryNotAButton",
                 "Hud_Store.json",
                 R"("name": "Item_BG", "kind": "button", "style": "entry")",
                 R"("name": "Item_BG", "kind": "panel", "style": "entry")",
                 {"must be a button"}},
        Breakage{"NotJson",
                 "Popup_Hint.json",
                 R"("screen": "Popup_Hint",)",
                 R"("screen": "Popup_Hint")",
                 {"not JSON"}},
        Breakage{"NamedForAnotherScreen",
                 "Popup_Hint.json",
                 R"("screen": "Popup_Hint")",
                 R"("screen": "Popup_Hints")",
                 {"\"screen\" must be \"Popup_Hint\""}},
        Breakage{"Missing", "Popup_Rate.json", "", "", {"cannot be read"}},
        Breakage{"UnknownStringKey",
                 "Popup_Pause.json",
                 R"("string": "pause.home")",
                 R"("string": "pause.hom")",
                 {"\"Card/m_Btn_Home\"", "unknown string key \"pause.hom\""}},
        Breakage{"LanguageLacksAKey",
                 "strings/de.json",
                 R"("pause.home": "MENÜ",)",
                 "",
                 {"missing key \"pause.home\""}},
        Breakage{"LanguageHasAKeyEnglishLacks",
                 "strings/fr.json",
                 R"("pause.home": )",
                 R"("pause.homme": "MAISON", "pause.home": )",
                 {"unknown key \"pause.homme\""}},
        Breakage{"LanguageHasAPlaceholderEnglishLacks",
                 "strings/it.json",
                 R"("hud.level": "Livello {n}")",
                 R"("hud.level": "Livello {livello}")",
                 {"\"hud.level\"", "{livello}"}},
        Breakage{"LanguageNotJson",
                 "strings/es.json",
                 R"("pause.home": "INICIO",)",
                 R"("pause.home" "INICIO",)",
                 {"not a JSON object"}},
        Breakage{"EnglishMissing", "strings/en.json", "", "", {"cannot be read"}},
        Breakage{"StyleUnknownKey",
                 "style.json",
                 R"("tag": {"cornerRadius": 34)",
                 R"("tag": {"cornerRadious": 34)",
                 {"style \"tag\"", "unknown key \"cornerRadious\""}},
        Breakage{"StyleUnknownFont",
                 "style.json",
                 R"("font": "title", "fontSize": 64)",
                 R"("font": "titel", "fontSize": 64)",
                 {"style \"pill\"", "unknown font \"titel\""}},
        Breakage{"StyleValueOutOfRange",
                 "style.json",
                 R"("iconInset": 0.2})",
                 R"("iconInset": 2})",
                 {"style \"round\"", "\"iconInset\" must be a number from 0 to 0.5"}},
        // The style is fine in itself; the fault shows where a node of another kind uses it.
        Breakage{"StyleKeyAPanelDoesNotTake",
                 "style.json",
                 R"("well": {"color": "creamDeep")",
                 R"("well": {"fontSize": 40, "color": "creamDeep")",
                 {"\"Card/_rectMid\"", "the style \"well\" has \"fontSize\", which a panel does not take"},
                 "Popup_Complete.json"}),
    [](const ::testing::TestParamInfo<Breakage>& info) { return std::string(info.param.label); });

// The engine's kinds built from a small file: placements, styles under a node's own properties, template
// copies and the switches a node can set.
TEST(LayoutFile, BuildsWhatItSays) {
  auto catalog = std::make_shared<const Engine::LayoutCatalog>(Engine::LayoutCatalog::Basic());
  Engine::LayoutStyleSheet sheet;
  std::string error;
  // Parsed before the layout, which is given the finished sheet to look up names such as `box`,
  // `glass` and `big`.
  ASSERT_TRUE(Engine::ParseStyleSheet(R"({"colors": {"red": "#FF0000", "glass": "#00FF0080"},
      "fonts": {"big": {"color": "red", "bold": true, "outlineWidth": 0.1, "shadowOffset": [0, -0.5]}},
      "styles": {"box": {"color": "red", "cornerRadius": 8, "raycast": false}}})",
                                      "style.json", *catalog, sheet, error))
      << error;
  auto file = std::make_shared<Engine::LayoutFile>();
  // The `"S"` argument is the screen name expected, and the file's `"screen"` value has to agree
  // with it.
  ASSERT_TRUE(
      Engine::ParseLayoutFile(R"({"screen": "S", "behaviours": [{"type": "Animator", "closeToScale": 1.5}],
      "templates": {"T": {"name": "Cell", "kind": "panel", "style": "box", "size": [10, 20]}},
      "children": [
        {"name": "Margins", "kind": "panel", "style": "box", "color": "glass", "fill": [10, 20, 30, 40]},
        {"name": "Corner", "kind": "node", "anchor": "topRight", "pos": [-5, -6], "size": [50, 60], "pivot": [1, 1],
         "active": false, "scale": 0.5},
        {"name": "Band", "kind": "text", "anchor": [0, 1, 1, 1], "size": [-8, 30], "text": "Hi", "font": "big",
         "fontSize": 20, "align": "left", "drawn": false},
        {"name": "Copy", "template": "T", "anchor": "bottom", "size": [12, 22]},
        {"name": "Plain", "template": "T"}]})",
                              "S.json", "S", sheet, *catalog, *file, error))
      << error;

  Engine::Runtime rt(1);
  Engine::GameObject& canvas = Engine::UiBuild::Canvas(rt.Scene(), "Canvas");
  Engine::LayoutBuilder builder(rt.Scene(), file, catalog);
  Engine::GameObject& root = builder.BuildRoot(&canvas);
  // Asked after `BuildRoot`, so that it covers whatever the build itself ran into.
  EXPECT_TRUE(builder.Problems().empty());
  // The file sets no `active` on the root, so being inactive is the builder's doing: a built
  // screen stays hidden until something activates it.
  EXPECT_FALSE(root.ActiveSelf());
  ASSERT_NE(root.GetComponent<Engine::Animator>(), nullptr);
  EXPECT_FLOAT_EQ(root.GetComponent<Engine::Animator>()->closeToScale, 1.5f);

  // Paths are relative to the root. The result of `Find` is used unchecked, so a name here must
  // match one in the JSON above.
  auto rect = [&](const char* path) { return root.Find(path)->GetComponent<Engine::RectTransform>(); };
  auto* margins = rect("Margins");
  // `fill` gives insets in the order left, bottom, right, top. The first two become the minimum
  // offset as they are; the last two are negated for the maximum, so 30 and 40 give -30 and -40.
  EXPECT_EQ(margins->OffsetMin(), (Engine::Vec2{10, 20}));
  EXPECT_EQ(margins->OffsetMax(), (Engine::Vec2{-30, -40}));
  auto* box = root.Find("Margins")->GetComponent<Engine::Image>();
  EXPECT_FLOAT_EQ(box->color.g, 1.0f);  // the node's colour over its style's
  // `glass` is `#00FF0080`; its last pair, hex 80, is 128 of 255, an alpha of about 0.502.
  EXPECT_NEAR(box->color.a, 128 / 255.0f, 1e-6);
  // The node sets neither a corner radius nor `raycast`, so both come from the style `box`.
  EXPECT_FLOAT_EQ(box->cornerRadius, 8);
  EXPECT_FALSE(box->raycastTarget);

  auto* corner = rect("Corner");
  EXPECT_EQ(corner->AnchorMin(), (Engine::Vec2{1, 1}));
  EXPECT_EQ(corner->Pivot(), (Engine::Vec2{1, 1}));
  EXPECT_EQ(corner->AnchoredPosition(), (Engine::Vec2{-5, -6}));
  EXPECT_EQ(corner->SizeDelta(), (Engine::Vec2{50, 60}));
  EXPECT_FALSE(root.Find("Corner")->ActiveSelf());
  // A single number for `scale` is enough; x is the axis checked.
  EXPECT_FLOAT_EQ(root.Find("Corner")->LocalScale().x, 0.5f);

  auto* text = root.Find("Band")->GetComponent<Engine::Text>();
  // Four numbers in `anchor` are the minimum corner followed by the maximum, so `[0, 1, 1, 1]`
  // starts at (0, 1).
  EXPECT_EQ(rect("Band")->AnchorMin(), (Engine::Vec2{0, 1}));
  EXPECT_EQ(text->text, "Hi");
  EXPECT_TRUE(text->bold);
  // The node names no colour, so the red comes from its font `big`, as does the bold.
  EXPECT_FLOAT_EQ(text->color.r, 1.0f);
  EXPECT_FLOAT_EQ(text->outlineWidth, 2.0f);  // in font sizes
  // Like the outline, the offset is multiplied by the font size: 20 × 0.1 gives 2, and 20 × -0.5
  // gives -10.
  EXPECT_FLOAT_EQ(text->shadowOffset.y, -10.0f);
  EXPECT_EQ(text->alignment, Engine::TextAlign::Left);
  // `drawn` switches off the text component, whereas `active` on `Corner` switches off the object.
  EXPECT_FALSE(text->Enabled());

  // A node's own size wins over its template's 10 by 20; `Plain` sets none and keeps it.
  EXPECT_EQ(rect("Copy")->SizeDelta(), (Engine::Vec2{12, 22}));
  EXPECT_EQ(rect("Copy")->AnchorMin(), (Engine::Vec2{0.5f, 0}));
  EXPECT_EQ(rect("Plain")->SizeDelta(), (Engine::Vec2{10, 20}));
  auto prefab = builder.Template("T");
  ASSERT_NE(prefab, nullptr);
  // Built straight from the template, the object takes the template's `name`, `Cell`, not its key
  // `T`. The copies in the file were found under the names their own nodes give.
  EXPECT_EQ(prefab->build(rt.Scene(), &root).Name(), "Cell");
}

}  // namespace
}  // namespace Ostrel::Trivane
