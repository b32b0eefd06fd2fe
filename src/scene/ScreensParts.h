// The builders of each screen, shared by the screen layout files and their registration.
#pragma once

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"

namespace Ostrel::Trivane::Scene {

Engine::GameObject& BuildHudPlay(Engine::World& w, Engine::GameObject* parent);
Engine::GameObject& BuildHudStore(Engine::World& w, Engine::GameObject* parent);
Engine::GameObject& BuildPopupSplash(Engine::World& w, Engine::GameObject* parent);
Engine::GameObject& BuildPopupPause(Engine::World& w, Engine::GameObject* parent);
Engine::GameObject& BuildPopupRate(Engine::World& w, Engine::GameObject* parent);
Engine::GameObject& BuildPopupComplete(Engine::World& w, Engine::GameObject* parent);
Engine::GameObject& BuildPopupTimeOut(Engine::World& w, Engine::GameObject* parent);
Engine::GameObject& BuildPopupEnd(Engine::World& w, Engine::GameObject* parent);
Engine::GameObject& BuildPopupHint(Engine::World& w, Engine::GameObject* parent);

// The app's display name from its settings ("Trivane" without them).
std::string DisplayName(const Engine::World& w);
std::shared_ptr<const Engine::Texture> AppIconTexture(Engine::World& w);

}  // namespace Ostrel::Trivane::Scene
