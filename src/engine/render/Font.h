// Signed-distance glyph atlas of the game's two faces (DejaVu Sans Bold and regular) and text layout on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace Ostrel::Engine {
class DiskCache;
}

namespace Ostrel::Engine::Render {

// Glyph box in em units relative to the pen on the baseline (y up), and its place in the atlas (v down).
struct Glyph {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float advance = 0;
  int index = 0;  // glyph index in the face, for kerning
  bool visible = false;
};

// A glyph quad laid out in pixels relative to the top-left corner of the text block (y up, so y is <= 0).
struct PlacedGlyph {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

class FontFace {
 public:
  bool Load(const std::string& path, std::string& error);
  const Glyph& Find(uint32_t codepoint) const;
  float Kern(int leftIndex, int rightIndex) const;  // em units
  float ascent = 0, descent = 0, lineGap = 0;       // em units, descent negative

  std::unordered_map<uint32_t, Glyph> glyphs;
  std::vector<unsigned char> data;
  struct Info;
  std::shared_ptr<Info> info;  // stb font info, which points into data
  float emScale = 0;           // font units to em
  Glyph missing;
};

class FontAtlas {
 public:
  // Bakes the atlas of the engine's own letters and `included` (or reads it from the cache); check Ok().
  FontAtlas(const DiskCache& cache, const std::vector<uint32_t>& included);

  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }
  const FontFace& Face(bool bold) const { return bold ? bold_ : regular_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }  // one byte per texel, rows top to bottom

  // Pixels per em the glyphs were baked at, and how many atlas texels the distance field spans on each side.
  static constexpr float BakeEm = 48.0f;
  static constexpr int Spread = 8;

  // Lays the text out at fontSize pixels per em; lines are left-aligned at x = 0 here, lineWidths gives each
  // line's width so the caller can align them. Returns the block size.
  Vec2 Layout(std::string_view utf8, float fontSize, bool bold, std::vector<PlacedGlyph>* out,
              std::vector<float>* lineWidths = nullptr, std::vector<int>* glyphLine = nullptr) const;

 private:
  bool Bake(FontFace& face, const std::vector<uint32_t>& cps);
  // The atlas and both glyph tables as bytes, and back; Restore changes nothing when the bytes do not fit.
  std::vector<uint8_t> Serialize() const;
  bool Restore(const std::vector<uint8_t>& bytes);

  FontFace bold_, regular_;
  std::vector<uint8_t> pixels_;
  int width_ = 1024, height_ = 0;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  bool ok_ = false;
  std::string error_;
};

// The glyph atlas of one run: the letters of its texts are included first, and it is baked on first use.
class Fonts {
 public:
  // The cache must outlive this.
  explicit Fonts(const DiskCache& cache) : cache_(cache) {}
  // Adds code points to those the atlas bakes (the letters of the texts); only before its first use.
  void Include(const std::vector<uint32_t>& codepoints);
  const FontAtlas& Atlas() const;

 private:
  const DiskCache& cache_;
  std::vector<uint32_t> included_;
  mutable std::unique_ptr<const FontAtlas> atlas_;
};

// Decodes the next UTF-8 code point at i (advancing i); malformed bytes become U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace Ostrel::Engine::Render
