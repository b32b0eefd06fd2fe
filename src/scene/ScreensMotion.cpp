// The screens' little motions, driven by game time.
#include "scene/ScreensMotion.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuild.h"

namespace Ostrel::Trivane::Scene {

void Pulse::Update() {
  phase_ += GetRuntime().Clock().deltaTime;
  // Under reduced motion it rests at its own size.
  float s = GetRuntime().Clock().reducedMotion
                ? 1.0f
                : 1 + amplitude * 0.5f * (1 - std::cos(phase_ / period * 6.2831853f));
  Owner().SetLocalScale({s, s, 1});
}

void Pulse::OnDisable() { Owner().SetLocalScale({1, 1, 1}); }

void RectGrow::OnEnable() {
  auto* rect = Owner().GetComponent<Engine::RectTransform>();
  if (!rect) return;
  if (tween_) GetRuntime().Tweens().Cancel(tween_);
  const float width = rect->SizeInCanvasUnits().x;
  const float from = rect->SizeInCanvasUnits().y;
  if (GetRuntime().Clock().reducedMotion) {
    rect->SetSize({width, height});  // open at once: the screen's own fade shows it
    return;
  }
  // The rect lives on the animated object, so it lives as long as the tween runs.
  tween_ = Engine::ObjectTweens::Value(
      *this, Owner(), from, height, duration, Engine::Ease::OutBack,
      [rect, width](float h) {
        rect->SetSize({width, std::max(0.0f, h)});
      },
      [this] { tween_ = 0; });
}

void FillOverTime::Update() {
  elapsed_ += GetRuntime().Clock().deltaTime;
  if (auto* image = Owner().GetComponent<Engine::Image>())
    image->fillAmount = seconds > 0 ? std::clamp(elapsed_ / seconds, 0.0f, 1.0f) : 1.0f;
}

void Confetti::OnEnable() {
  auto* rect = Owner().GetComponent<Engine::RectTransform>();
  if (!rect || GetRuntime().Clock().reducedMotion) return;  // a shower is left out under reduced motion
  static const Engine::Color palette[] = {Engine::Color::Hex(0xFF5A5F), Engine::Color::Hex(0xFFC93F),
                                          Engine::Color::Hex(0x4DC3FF), Engine::Color::Hex(0x7ED957),
                                          Engine::Color::Hex(0xC77DFF), Engine::Color::Hex(0xFF9F1C)};
  if (pieces_.empty()) {
    pieces_.resize(std::size_t(std::max(0, count)));
    for (Piece& piece : pieces_) {
      Engine::PanelStyle style;
      style.raycastTarget = false;
      style.cornerRadius = 3;
      const float w = random_.Range(16.0f, 30.0f), h = random_.Range(9.0f, 16.0f);
      piece.object = &Engine::UiBuild::Panel(GetWorld(), &Owner(), "Piece",
                                             Engine::Place::At({}, {0, 0}, {w, h}), style);
      piece.color = palette[std::size_t(random_.Range(0, int(std::size(palette))))];
    }
  }
  const Engine::Vec2 size = rect->SizeInCanvasUnits();
  for (Piece& piece : pieces_) {
    // Two bursts, from the left and the right of the top, thrown up and inwards.
    const float from = random_.Value() < 0.5f ? -1.0f : 1.0f;
    piece.position = {from * size.x * random_.Range(0.15f, 0.45f), size.y * random_.Range(0.18f, 0.3f)};
    piece.velocity = {-from * random_.Range(40.0f, 520.0f), random_.Range(250.0f, 1050.0f)};
    piece.angle = random_.Range(0.0f, 360.0f);
    piece.spin = random_.Range(-540.0f, 540.0f);
    piece.flutter = random_.Range(2.5f, 6.0f);
    piece.phase = random_.Range(0.0f, 6.2831853f);
    piece.life = seconds * random_.Range(0.7f, 1.0f);
    if (Engine::GameObject* o = piece.object.Get()) o->SetActive(true);
  }
  age_ = 0;
  running_ = true;
  Update();
}

void Confetti::OnDisable() {
  running_ = false;
  for (Piece& piece : pieces_)
    if (Engine::GameObject* o = piece.object.Get()) o->SetActive(false);
}

void Confetti::Update() {
  if (!running_) return;
  const float dt = std::min(GetRuntime().Clock().deltaTime, 0.05f);
  age_ += dt;
  bool any = false;
  for (Piece& piece : pieces_) {
    Engine::GameObject* o = piece.object.Get();
    if (!o || !o->ActiveSelf()) continue;
    if (age_ >= piece.life) {
      o->SetActive(false);
      continue;
    }
    any = true;
    // Paper: heavy drag once it is up, so it drifts down slowly and sways as it turns.
    piece.velocity.y -= 1400.0f * dt;
    const float drag = std::exp(-2.2f * dt);
    piece.velocity.x *= drag;
    piece.velocity.y = std::max(piece.velocity.y * drag, -260.0f);
    piece.position.x += (piece.velocity.x + 70.0f * std::sin(piece.flutter * age_ + piece.phase)) * dt;
    piece.position.y += piece.velocity.y * dt;
    piece.angle += piece.spin * dt;
    o->SetLocalPosition({piece.position.x, piece.position.y, 0});
    o->SetLocalEulerAngles({0, 0, piece.angle});
    // Turning over: the piece narrows as its edge faces the viewer.
    const float turn = 0.35f + 0.65f * std::fabs(std::cos(piece.flutter * 0.7f * age_ + piece.phase));
    o->SetLocalScale({1, turn, 1});
    if (auto* g = o->GetComponent<Engine::Graphic>()) {
      Engine::Color c = piece.color;
      c.a = std::clamp((piece.life - age_) / 0.5f, 0.0f, 1.0f);
      g->color = c;
    }
  }
  running_ = any;
}

}  // namespace Ostrel::Trivane::Scene
