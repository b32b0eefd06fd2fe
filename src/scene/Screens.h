// The game's screens, laid out by the files of assets/screens: one asset per screen key in the runtime's
// resources, which the popup manager instantiates under the canvas.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/ui/LayoutFile.h"

namespace Ostrel::Trivane::Scene {

// Every screen's layout file, read and checked.
struct ScreenLayouts {
  std::shared_ptr<const Engine::StringTable> strings;  // every language's texts, from <assets>/strings
  std::shared_ptr<const Engine::LayoutCatalog> catalog;
  Engine::LayoutStyleSheet sheet;
  std::vector<std::shared_ptr<const Engine::LayoutFile>> files;  // in the order of ScreenKeys()
};

// The keys of the screens laid out by files: "Popup_Splash", "Hud_Play", "Hud_Store", "Popup_Pause",
// "Popup_Rate", "Popup_Complete", "Popup_TimeOut", "Popup_End", "Popup_Hint" and "Canvas_SaveBanner".
const std::vector<std::string>& ScreenKeys();
// What the files may use: the engine's kinds, the game's buttons and coin, its motions, icons and plates.
std::shared_ptr<const Engine::LayoutCatalog> ScreenCatalog(
    std::shared_ptr<const Engine::StringTable> strings = nullptr);

// Reads the string files of <assets>/strings (the font then bakes their letters), then
// <assets>/screens/style.json and <assets>/screens/<key>.json for every key, and builds each once in a
// world of its own to check that every field of its screen's classes finds its node. False with one line
// naming the file and what is wrong: not JSON, an unknown kind, key, style or name, a value out of range, a
// node a field needs that is missing.
bool LoadScreenLayouts(const std::string& assets, ScreenLayouts& out, std::string& error);

// Registers one Prefab per key, and the string table as the runtime's texts (in English) unless it has its
// own; the table's letters join the run's glyph atlas, so call it before any text is drawn. Background
// textures ("BG/...") are read when a screen is built, so they may be registered before or after.
void RegisterScreens(Engine::Runtime& rt, const ScreenLayouts& layouts);

// The banner that shows, over every screen, why progress cannot be saved while that lasts.
void BuildSaveBanner(Engine::World& w);

// The app's display name from its settings ("Trivane" without them).
std::string DisplayName(const Engine::World& w);
std::shared_ptr<const Engine::Texture> AppIconTexture(Engine::World& w);

}  // namespace Ostrel::Trivane::Scene
