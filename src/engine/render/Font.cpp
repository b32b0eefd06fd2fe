// Bakes the glyph distance fields with stb_truetype and lays out lines of text on them.
#include "engine/render/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/store/DiskCache.h"

namespace Ostrel::Engine::Render {

// Turns two font files into one single-channel texture of distance-field glyphs plus a glyph table
// per face, then places quads from it for UTF-8 text. Code points are gathered first. The first
// request for the atlas loads both fonts, then takes a kept atlas from the disk cache or, failing
// that, packs fresh glyphs and stores the result. Metrics are held in em units, so layout only
// multiplies by the font size. The font bytes must stay in memory after baking, because kerning
// still reads them.
struct FontFace::Info {
  stbtt_fontinfo font;
};

namespace {

const char* const FontDir = "/usr/share/fonts/truetype/dejavu/";

// Printable ASCII and the few symbols the engine draws itself, then what the texts brought (the letters of
// every language the game ships), sorted, each once.
std::vector<uint32_t> Codepoints(const std::vector<uint32_t>& included) {
  std::vector<uint32_t> cps;
  for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
  for (uint32_t c : {0xA0u, 0xA9u, 0xB0u, 0xD7u, 0xE9u, 0x2022u, 0x2026u, 0x2190u, 0x2191u, 0x2192u, 0x2193u,
                     0x2605u, 0x2713u, 0xFFFDu})
    cps.push_back(c);
  // Control characters are left out: Layout handles line breaks itself, and another one, such as a
  // tab, is drawn through Find's fallback.
  for (uint32_t c : included)
    if (c >= 32 && c != 127) cps.push_back(c);
  // unique only drops equal neighbours, so the sort has to come first. It also makes the recipe's
  // hash independent of the order in which texts were included.
  std::sort(cps.begin(), cps.end());
  cps.erase(std::unique(cps.begin(), cps.end()), cps.end());
  return cps;
}

// What a kept atlas was baked from besides this build: the bytes of both font files and the bake settings.
std::string AtlasRecipe(const FontFace& bold, const FontFace& regular, const std::vector<uint32_t>& cps) {
  uint64_t h = 1469598103934665603ull;
  for (const FontFace* face : {&bold, &regular})
    for (unsigned char c : face->data) h = (h ^ c) * 1099511628211ull;
  uint64_t set = 1469598103934665603ull;
  for (uint32_t c : cps) set = (set ^ c) * 1099511628211ull;
  return "glyph atlas 1, " + std::to_string(FontAtlas::BakeEm) + " px/em, spread " +
         std::to_string(FontAtlas::Spread) + ", " + std::to_string(cps.size()) + " code points " +
         std::to_string(set) + ", fonts " + std::to_string(h);
}

// Writes v at out[at] and moves at past it; out is sized beforehand, so nothing reallocates while writing.
template <class T>
void Put(std::vector<uint8_t>& out, size_t& at, const T& v) {
  // Copied bytewise because at is often unaligned: the pixels and the one-byte visible flag come
  // before wider values.
  std::memcpy(out.data() + at, &v, sizeof v);
  at += sizeof v;
}

template <class T>
bool Take(const std::vector<uint8_t>& in, size_t& at, T& v) {
  // at never passes in.size(), since it only moves after a check like this one, so the subtraction
  // cannot wrap. On failure v and at stay as they were.
  if (in.size() - at < sizeof v) return false;
  std::memcpy(&v, in.data() + at, sizeof v);
  at += sizeof v;
  return true;
}

}  // namespace

// Needs i < s.size(). The lead byte gives the number of continuation bytes, each adding six bits:
// C3 A9 keeps 3 from the lead, then (3 << 6) | 0x29 gives U+00E9.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i++);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  // A stray continuation byte or a sequence cut off by the end uses up just its first byte, so
  // callers' loops still advance.
  if (extra < 0 || i + static_cast<size_t>(extra) > s.size()) return 0xFFFD;
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    unsigned char d = byte(i);
    // i stays on the offending byte, which is then decoded as the start of the next character; a
    // letter after a broken sequence is not swallowed.
    if ((d & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (d & 0x3F);
    ++i;
  }
  return cp;
}

bool FontFace::Load(const std::string& path, std::string& error) {
  if (!Files::Read(path, Files::MaxAssetBytes, data, error)) return false;
  info = std::make_shared<Info>();
  // The font reader trusts the table directory at the start to be there.
  if (data.size() < 12 ||
      !stbtt_InitFont(&info->font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    error = "not a usable TrueType font: " + path;
    // Kern takes a null info as having no kerning data and returns 0.
    info.reset();
    return false;
  }
  // Scaling one em to one pixel gives the factor from font units to em: in a font of 2048 units
  // per em, 1024 becomes 0.5.
  emScale = stbtt_ScaleForMappingEmToPixels(&info->font, 1.0f);
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&info->font, &a, &d, &g);
  ascent = static_cast<float>(a) * emScale;
  descent = static_cast<float>(d) * emScale;
  lineGap = static_cast<float>(g) * emScale;
  return true;
}

// Falls back to the question mark, then to the empty missing glyph, which draws nothing and has no
// advance, so callers need no check.
const Glyph& FontFace::Find(uint32_t codepoint) const {
  auto it = glyphs.find(codepoint);
  if (it != glyphs.end()) return it->second;
  auto q = glyphs.find('?');
  return q != glyphs.end() ? q->second : missing;
}

// Index 0 stands for no neighbour, which is how Layout starts a line.
float FontFace::Kern(int leftIndex, int rightIndex) const {
  if (!info || !leftIndex || !rightIndex) return 0;
  return static_cast<float>(stbtt_GetGlyphKernAdvance(&info->font, leftIndex, rightIndex)) * emScale;
}

void Fonts::Include(const std::vector<uint32_t>& codepoints) {
  auto& more = included_;
  // The list holds no duplicates between calls, so a changed size after the merge means new
  // letters; including known ones again gives no warning.
  const std::size_t before = more.size();
  more.insert(more.end(), codepoints.begin(), codepoints.end());
  std::sort(more.begin(), more.end());
  more.erase(std::unique(more.begin(), more.end()), more.end());
  // The atlas is baked once; letters that come later would be drawn as question marks.
  if (atlas_ && more.size() != before)
    Log::Warning(
        "the glyph atlas was baked before these texts were read: some of their letters will not show");
}

const FontAtlas& Fonts::Atlas() const {
  // An atlas that failed to load is kept too and not tried again, so callers look at Ok().
  if (!atlas_) atlas_ = std::make_unique<const FontAtlas>(cache_, included_);
  return *atlas_;
}

FontAtlas::FontAtlas(const DiskCache& cache, const std::vector<uint32_t>& included) {
  std::string err;
  if (!bold_.Load(std::string(FontDir) + "DejaVuSans-Bold.ttf", err) ||
      !regular_.Load(std::string(FontDir) + "DejaVuSans.ttf", err)) {
    error_ = err;
    return;
  }
  // Baking the distance fields is most of a rendered start-up: keep the atlas for the next run.
  const std::vector<uint32_t> cps = Codepoints(included);
  const std::string recipe = AtlasRecipe(bold_, regular_, cps);
  std::vector<uint8_t> kept;
  // Restore writes members only once all its checks have passed, so after a rejected copy baking
  // still starts from empty shelves.
  if (cache.Read("glyph-atlas", recipe, kept) && Restore(kept)) {
    ok_ = true;
    return;
  }
  if (!Bake(bold_, cps) || !Bake(regular_, cps)) return;
  // Round the height up so the texture rows stay aligned and the v coordinates are final.
  height_ = (shelfY_ + shelfH_ + 3) & ~3;
  pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  // The height is known only after both faces are packed, so v was stored in rows until now. This
  // must run once, before Serialize, because Restore takes the coordinates as final.
  for (FontFace* face : {&bold_, &regular_})
    for (auto& [cp, g] : face->glyphs) {
      g.v0 /= static_cast<float>(height_);
      g.v1 /= static_cast<float>(height_);
    }
  ok_ = true;
  cache.Write("glyph-atlas", recipe, Serialize());
}

std::vector<uint8_t> FontAtlas::Serialize() const {
  // 45 bytes a glyph: 4 + 36 + 4 + 1. Fields are written singly, so no struct padding gets in;
  // their order must match Restore.
  constexpr size_t GlyphBytes = sizeof(uint32_t) + 9 * sizeof(float) + sizeof(int32_t) + sizeof(uint8_t);
  std::vector<uint8_t> out(2 * sizeof(int32_t) + pixels_.size() + 2 * sizeof(uint32_t) +
                           (bold_.glyphs.size() + regular_.glyphs.size()) * GlyphBytes);
  size_t at = 0;
  Put(out, at, int32_t(width_));
  Put(out, at, int32_t(height_));
  if (!pixels_.empty()) std::memcpy(out.data() + at, pixels_.data(), pixels_.size());
  at += pixels_.size();
  for (const FontFace* face : {&bold_, &regular_}) {
    Put(out, at, uint32_t(face->glyphs.size()));
    for (const auto& [cp, g] : face->glyphs) {
      Put(out, at, cp);
      for (float f : {g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, g.advance}) Put(out, at, f);
      Put(out, at, int32_t(g.index));
      Put(out, at, uint8_t(g.visible));
    }
  }
  return out;
}

bool FontAtlas::Restore(const std::vector<uint8_t>& in) {
  size_t at = 0;
  int32_t w = 0, h = 0;
  // The sizes are checked before anything is copied; with a width of 1024 the height limit caps
  // the pixels at 4 MiB.
  if (!Take(in, at, w) || !Take(in, at, h) || w != width_ || h <= 0 || h > 4096 ||
      in.size() - at < size_t(w) * size_t(h))
    return false;
  std::vector<uint8_t> pixels(in.begin() + long(at), in.begin() + long(at + size_t(w) * size_t(h)));
  at += pixels.size();
  std::unordered_map<uint32_t, Glyph> glyphs[2];
  for (auto& table : glyphs) {
    uint32_t count = 0;
    if (!Take(in, at, count) || count > 65536) return false;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t cp = 0;
      Glyph g;
      int32_t index = 0;
      uint8_t visible = 0;
      bool ok = Take(in, at, cp);
      for (float* f : {&g.x0, &g.y0, &g.x1, &g.y1, &g.u0, &g.v0, &g.u1, &g.v1, &g.advance})
        ok = ok && Take(in, at, *f);
      if (!ok || !Take(in, at, index) || !Take(in, at, visible)) return false;
      g.index = index;
      g.visible = visible != 0;
      table[cp] = g;
    }
  }
  // Leftover bytes mean the layout differs from what Serialize writes, so they are refused as
  // well.
  if (at != in.size() || glyphs[0].empty() || glyphs[1].empty()) return false;
  height_ = h;
  pixels_ = std::move(pixels);
  bold_.glyphs = std::move(glyphs[0]);
  regular_.glyphs = std::move(glyphs[1]);
  return true;
}

bool FontAtlas::Bake(FontFace& face, const std::vector<uint32_t>& cps) {
  const float scale = stbtt_ScaleForMappingEmToPixels(&face.info->font, BakeEm);
  // Distance field bytes: 128 on the outline, 16 per texel of distance, so Spread texels reach 0 and 255.
  const unsigned char onEdge = 128;
  const float perTexel = 128.0f / Spread;
  for (uint32_t cp : cps) {
    int index = stbtt_FindGlyphIndex(&face.info->font, static_cast<int>(cp));
    // Index 0 is the font's missing-glyph shape. Skipping it lets Find choose the question mark;
    // U+FFFD is kept regardless, so malformed text has an entry.
    if (index == 0 && cp != 0xFFFD) continue;
    Glyph g;
    g.index = index;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face.info->font, index, &adv, &lsb);
    g.advance = static_cast<float>(adv) * face.emScale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf =
        stbtt_GetGlyphSDF(&face.info->font, scale, index, Spread, onEdge, perTexel, &w, &h, &xoff, &yoff);
    // A glyph without an outline, such as the space, gets no bitmap but is still recorded, so its
    // advance moves the pen.
    if (sdf && w > 0 && h > 0) {
      // Glyphs fill a shelf from left to right with an empty texel between them, and a new shelf
      // starts below the tallest. At shelfX_ 1000 a width of 23 still fits, 24 does not. Both
      // faces share the shelves.
      if (shelfX_ + w + 1 > width_) {
        shelfX_ = 0;
        shelfY_ += shelfH_ + 1;
        shelfH_ = 0;
      }
      size_t needRows = static_cast<size_t>(shelfY_ + h);
      // The width is fixed, so growing only appends zeroed rows and leaves packed glyphs in place.
      if (pixels_.size() < needRows * static_cast<size_t>(width_))
        pixels_.resize(needRows * static_cast<size_t>(width_), 0);
      for (int row = 0; row < h; ++row)
        std::memcpy(&pixels_[static_cast<size_t>(shelfY_ + row) * static_cast<size_t>(width_) +
                             static_cast<size_t>(shelfX_)],
                    sdf + static_cast<size_t>(row) * static_cast<size_t>(w), static_cast<size_t>(w));
      g.x0 = static_cast<float>(xoff) / BakeEm;
      g.x1 = static_cast<float>(xoff + w) / BakeEm;
      // yoff counts down from the baseline to the bitmap's top, hence the sign change: yoff -40
      // and h 50 give y1 = 40/48 and y0 = -10/48.
      g.y1 = static_cast<float>(-yoff) / BakeEm;
      g.y0 = static_cast<float>(-yoff - h) / BakeEm;
      g.u0 = static_cast<float>(shelfX_) / static_cast<float>(width_);
      g.u1 = static_cast<float>(shelfX_ + w) / static_cast<float>(width_);
      g.v0 = static_cast<float>(shelfY_);  // divided by the final height later
      g.v1 = static_cast<float>(shelfY_ + h);
      g.visible = true;
      shelfX_ += w + 1;
      if (h > shelfH_) shelfH_ = h;
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    face.glyphs[cp] = g;
  }
  if (face.glyphs.empty()) {
    error_ = "the font has no usable glyphs";
    return false;
  }
  return true;
}

Vec2 FontAtlas::Layout(std::string_view utf8, float fontSize, bool bold, std::vector<PlacedGlyph>* out,
                       std::vector<float>* lineWidths, std::vector<int>* glyphLine) const {
  if (!ok_ || fontSize <= 0) return {0, 0};
  const FontFace& face = Face(bold);
  const float lineHeight = (face.ascent - face.descent + face.lineGap) * fontSize;
  float penX = 0, maxWidth = 0;
  // The block's top is y = 0, so the first baseline lies one ascent below it.
  float baseline = -face.ascent * fontSize;
  int line = 0, prevIndex = 0;
  auto endLine = [&]() {
    if (lineWidths) lineWidths->push_back(penX);
    if (penX > maxWidth) maxWidth = penX;
  };
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = NextCodepoint(utf8, i);
    if (cp == '\r') continue;
    if (cp == '\n') {
      endLine();
      penX = 0;
      // Forgetting the previous glyph keeps kerning from reaching across the line break.
      prevIndex = 0;
      baseline -= lineHeight;
      ++line;
      continue;
    }
    const Glyph& g = face.Find(cp);
    penX += face.Kern(prevIndex, g.index) * fontSize;
    if (g.visible && out) {
      // The quad's bottom y0 is paired with g.v1 because v runs down the texture while y runs up.
      out->push_back({penX + g.x0 * fontSize, baseline + g.y0 * fontSize, penX + g.x1 * fontSize,
                      baseline + g.y1 * fontSize, g.u0, g.v1, g.u1, g.v0});
      // Pushed only together with a quad, so glyphLine[i] belongs to the i-th quad added by this
      // call.
      if (glyphLine) glyphLine->push_back(line);
    }
    penX += g.advance * fontSize;
    prevIndex = g.index;
  }
  // The last line has no newline to close it; an empty text therefore reports one line of width 0.
  endLine();
  // The line gap counts only between lines: ascent 0.9, descent -0.2 and gap 0.1 at size 20 give
  // 22 + 24 = 46 for two lines.
  float height = (face.ascent - face.descent) * fontSize + static_cast<float>(line) * lineHeight;
  return {maxWidth, height};
}

}  // namespace Ostrel::Engine::Render
