// Draw commands of panels, sprites, raw textures and text, and text measuring.
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "engine/ui/UiSystem.h"

namespace Ostrel::Engine {

namespace {

// Turns graphics into draw commands measured in pixels. Base fills in what the kinds share (rect,
// rotation, tinted colour, shadow), and each AppendDraws adds its own part and appends a single
// command, or none for an empty text. Lengths kept in canvas units are multiplied by the
// placement's unitScale on the way, and the fading of ancestors arrives through its tint. Text
// also picks its font size here, using MeasureText to see whether it fits.
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color FadeBy(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

}  // namespace

UiDrawCommand Graphic::Base(UiDrawKind kind, const GraphicPlacement& p) const {
  UiDrawCommand cmd;
  cmd.kind = kind;
  // The placement gives a centre but the command wants a corner: centre 100 and width 40 give x =
  // 80.
  cmd.x = p.center.x - p.size.x * 0.5f;
  cmd.y = p.center.y - p.size.y * 0.5f;
  cmd.w = p.size.x;
  cmd.h = p.size.y;
  cmd.rotationDegrees = p.rotationDegrees;
  cmd.color = Mul(color, p.tint);
  if (shadow.a > 0) {
    // Only the tint's alpha reaches the shadow, so it fades with its ancestors but keeps its own
    // hue when the graphic is tinted.
    cmd.shadow = FadeBy(shadow, p.tint.a);
    cmd.shadowOffset = shadowOffset * p.unitScale;
    cmd.shadowBlur = shadowBlur * p.unitScale;
  }
  return cmd;
}

float Image::SpriteAspect() const {
  if (!sprite.texture || sprite.texture->image.width <= 0 || sprite.texture->image.height <= 0) return 1.0f;
  // The aspect is that of the region shown, not of the whole texture: the left half of a 200 by
  // 100 texture is 100 by 100, aspect 1. The absolute value lets flipped coordinates give the same
  // result.
  float w = sprite.texture->image.width * std::fabs(sprite.uvMax.x - sprite.uvMin.x);
  float h = sprite.texture->image.height * std::fabs(sprite.uvMax.y - sprite.uvMin.y);
  return h > 0 && w > 0 ? w / h : 1.0f;
}

void Image::AppendDraws(const GraphicPlacement& p, std::vector<UiDrawCommand>& out) const {
  bool textured = HasSprite();
  UiDrawCommand cmd = Base(textured ? UiDrawKind::Image : UiDrawKind::Rect, p);
  if (textured) {
    cmd.texture = sprite.texture;
    cmd.spriteName = sprite.name;
    cmd.uvMin = sprite.uvMin;
    cmd.uvMax = sprite.uvMax;
    if (p.mirrored) std::swap(cmd.uvMin.x, cmd.uvMax.x);
    if (preserveAspect && cmd.w > 0 && cmd.h > 0) {
      float aspect = SpriteAspect();
      float w = cmd.w, h = cmd.h;
      // A rect wider than the sprite keeps its height and loses width, otherwise the reverse. A
      // square sprite in a 200 by 100 rect becomes 100 by 100 and moves 50 to the right to stay
      // centred.
      if (w / h > aspect)
        w = h * aspect;
      else
        h = w / aspect;
      cmd.x += (cmd.w - w) * 0.5f;
      cmd.y += (cmd.h - h) * 0.5f;
      cmd.w = w;
      cmd.h = h;
    }
  }
  // Taken after the aspect fit, so the limit of half the shorter side applies to the size really
  // drawn.
  cmd.cornerRadius = std::min(cornerRadius * p.unitScale, std::min(cmd.w, cmd.h) * 0.5f);
  if (type == Type::Filled) {
    // The test for finite values comes first because clamp would let a NaN through; such an amount
    // draws as empty.
    cmd.fillAmount = std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 0.0f;
    cmd.fillMethod = int(fillMethod);
  }
  out.push_back(std::move(cmd));
}

void RawImage::AppendDraws(const GraphicPlacement& p, std::vector<UiDrawCommand>& out) const {
  UiDrawCommand cmd = Base(texture ? UiDrawKind::Image : UiDrawKind::Rect, p);
  cmd.texture = texture;
  if (texture) cmd.spriteName = texture->name;
  // uvRect holds a corner and a size, while the command wants two opposite corners.
  cmd.uvMin = {uvRect.x, uvRect.y};
  cmd.uvMax = {uvRect.x + uvRect.w, uvRect.y + uvRect.h};
  if (p.mirrored) std::swap(cmd.uvMin.x, cmd.uvMax.x);
  cmd.cornerRadius = std::min(cornerRadius * p.unitScale, std::min(cmd.w, cmd.h) * 0.5f);
  out.push_back(std::move(cmd));
}

void Text::Localize(std::string textKey, TextArgs parts) {
  key = std::move(textKey);
  args = std::move(parts);
  Relabel();
}

void Text::Relabel() {
  // A text without a key was set as it is and stays untouched.
  if (!key.empty()) text = Tr(GetRuntime(), key, args);
}

float Text::FittedPixelSize(float unitScale, Vec2 rectPixels) const {
  float px = fontSize * unitScale;
  if (!bestFit || text.empty() || px <= 0) return px;
  Vec2 m = MeasureText(GetRuntime(), text, px, bold);
  // The height test needs the number of lines, which is one more than the line breaks.
  int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
  float f = 1.0f;
  // Each axis can only lower the factor, so the tighter one decides: a text measured 400 wide in a
  // 200 wide rect gives 0.5, and 48 px becomes 24.
  if (m.x > rectPixels.x && m.x > 0) f = std::min(f, rectPixels.x / m.x);
  // Height is checked against 1 em per line, so a one-line rect as tall as the font keeps the font.
  if (lines * px > rectPixels.y && rectPixels.y > 0) f = std::min(f, rectPixels.y / (lines * px));
  // The floor is itself capped at px, so a font already smaller than minFontSize is not enlarged
  // by it.
  return std::max(px * f, std::min(px, minFontSize * unitScale));
}

void Text::AppendDraws(const GraphicPlacement& p, std::vector<UiDrawCommand>& out) const {
  if (text.empty()) return;
  UiDrawCommand cmd = Base(UiDrawKind::Text, p);
  cmd.text = text;
  cmd.fontSize = FittedPixelSize(p.unitScale, p.size);
  cmd.align = int(alignment);
  cmd.bold = bold;
  if (outline.a > 0) {
    cmd.outline = FadeBy(outline, p.tint.a);
    cmd.outlineWidth = outlineWidth * p.unitScale;
  }
  out.push_back(std::move(cmd));
}

Vec2 EstimateTextSize(std::string_view text, float pixelSize, bool /*bold*/) {
  int lines = 1, longest = 0, current = 0;
  for (unsigned char ch : text) {
    if (ch == '\n') {
      ++lines;
      current = 0;
      continue;
    }
    if ((ch & 0xC0) != 0x80) longest = std::max(longest, ++current);  // count code points, not bytes
  }
  // The last line carries no gap below it, so one line is exactly 1 em tall. "ab" over "cde" at 10
  // px gives 3 * 5.5 = 16.5 wide and 10 * 2.2 = 22 tall.
  return {longest * 0.55f * pixelSize, pixelSize * (1.2f * lines - 0.2f)};
}

Vec2 MeasureText(const Runtime& runtime, std::string_view text, float pixelSize, bool bold) {
  // Without an interface, or before its hook is set, the estimate stands in, so text can be
  // measured with no renderer.
  if (const UiSystem* ui = UiSystem::Of(runtime); ui && ui->measureText)
    return ui->measureText(text, pixelSize, bold);
  return EstimateTextSize(text, pixelSize, bold);
}

}  // namespace Ostrel::Engine
