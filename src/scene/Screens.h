// The game's screens laid out in code: one asset per screen key in the runtime's resources, which the popup
// manager instantiates under the canvas.
#pragma once

#include "engine/Runtime.h"

namespace Ostrel::Trivane::Scene {

// Registers the Prefabs "Popup_Splash", "Hud_Play", "Hud_Store", "Popup_Pause", "Popup_Rate",
// "Popup_Complete", "Popup_TimeOut", "Popup_End" and "Popup_Hint". Background textures ("BG/...") are read
// when a screen is built, so they may be registered before or after.
void RegisterScreens(Engine::Runtime& rt);

// The banner that shows, over every screen, why progress cannot be saved while that lasts.
void BuildSaveBanner(Engine::World& w);

}  // namespace Ostrel::Trivane::Scene
