// The look shared by every screen: palette, text styles, icon textures painted from distance fields, and
// builders for the recurring pieces (dimmed backdrop, card, ribbon, pill and round buttons).
#pragma once

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Resources.h"
#include "engine/Runtime.h"
#include "engine/render/Sprite.h"
#include "engine/core/World.h"
#include "engine/ui/UiBuild.h"

namespace Ostrel::Trivane::Scene::Look {

using Engine::Color;

inline constexpr Color Ink = Color::Hex(0x2D3047);
inline constexpr Color InkSoft = Color::Hex(0x6B6F8C);
inline constexpr Color Cream = Color::Hex(0xFFF8EC);
inline constexpr Color CreamDeep = Color::Hex(0xF4E6CF);
inline constexpr Color White = Color::Hex(0xFFFFFF);
inline constexpr Color Green = Color::Hex(0x34C27A);
inline constexpr Color Blue = Color::Hex(0x3FA2F5);
inline constexpr Color Orange = Color::Hex(0xFF9F1C);
inline constexpr Color Coral = Color::Hex(0xFF6B6B);
inline constexpr Color Purple = Color::Hex(0x7B61FF);
inline constexpr Color Gold = Color::Hex(0xFFC940);
inline constexpr Color GoldDeep = Color::Hex(0xE89B0C);
inline constexpr Color Ice = Color::Hex(0x8FE3FF);
inline constexpr Color Grey = Color::Hex(0xA3A7BD);
inline constexpr Color Navy = Color::Hex(0x1E2140);
inline constexpr Color Shadow{0.08f, 0.06f, 0.2f, 0.35f};
inline constexpr Color Dim{0.07f, 0.08f, 0.18f, 0.62f};
inline constexpr Color Outline{0.12f, 0.1f, 0.28f, 0.85f};

enum class Icon {
  Pause,
  Play,
  Shop,
  Home,
  Music,
  Vibration,
  Close,
  Hand,
  Snowflake,
  Magnet,
  Video,
  Clock,
  Lock,
  Ring,
  Disc,
};

// White masks on transparent, tinted by the image colour; painted once per runtime and kept in its resources
// under "UI/Icons/<name>".
Engine::Sprite IconSprite(Engine::World& w, Icon icon);
// Status plates of the store entries, "UI/Plates/<name>".
Engine::Sprite PlateSprite(Engine::World& w, const std::string& name, Color top, Color bottom);
// Paints an icon mask of size x size pixels (exposed for tests).
Engine::ImageData PaintIcon(Icon icon, int size);

Engine::TextStyle Title(float size, Color color = White);
Engine::TextStyle Body(float size, Color color = Ink);

// A screen root filling the canvas, built inactive so the popup manager prepares it before it wakes.
Engine::GameObject& ScreenRoot(Engine::World& w, Engine::GameObject* parent, const std::string& key,
                               bool animated);
// A full-screen dim layer that also keeps touches off the playfield.
Engine::GameObject& Backdrop(Engine::World& w, Engine::GameObject* parent);
// A rounded card with a soft shadow.
Engine::GameObject& Card(Engine::World& w, Engine::GameObject* parent, const std::string& name,
                         const Engine::Place& place, Color color = Cream);
// A coloured ribbon with a title across the top edge of a card.
Engine::GameObject& Ribbon(Engine::World& w, Engine::GameObject* card, const std::string& text, Color color);
// A wide rounded button with a bold label and, optionally, an icon on its left.
Engine::GameObject& PillButton(Engine::World& w, Engine::GameObject* parent, const std::string& name,
                               const Engine::Place& place, Color face, const std::string& label,
                               const Engine::Sprite* icon = nullptr, float fontSize = 64,
                               const std::string& textName = "Text");
// A round button with an icon in the middle.
Engine::GameObject& RoundButton(Engine::World& w, Engine::GameObject* parent, const std::string& name,
                                const Engine::Place& place, Color face, Icon icon);
// A gold coin (a disc with a "$").
Engine::GameObject& Coin(Engine::World& w, Engine::GameObject* parent, const std::string& name,
                         const Engine::Place& place);
// An icon image that lets touches through.
Engine::GameObject& IconImage(Engine::World& w, Engine::GameObject* parent, const std::string& name,
                              const Engine::Place& place, Icon icon, Color color = White);

}  // namespace Ostrel::Trivane::Scene::Look
