// Paints the tileable playfield surfaces and the app icon from periodic gradient noise and distance fields.
#include "scene/BackgroundTextures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace Ostrel::Trivane {

using Engine::Color;
using Engine::ImageData;

namespace {

// Each painter hands Paint a shader that turns a pixel's position into a colour, and Paint runs it
// over the image and stores RGBA bytes. All variation comes from Hash with fixed seeds, so a
// texture is the same on each run. To tile, a playfield surface repeats its noise over whole cells
// and wraps its rows and columns at the edges. The icon is built differently, by laying shapes
// given as signed distances over one another, and the thumbnail is an area average of a finished
// image.
constexpr float TwoPi = 6.28318530718f;

// Unsigned arithmetic wraps by definition, so negative coordinates and overflowing products are
// fine. The shifts fold high bits into the low ones, which matters because callers take a few low
// bits, such as & 15 or & 255.
uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h =
      seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Uniform in [0, 1).
float Hash01(int x, int y, uint32_t seed) { return (Hash(x, y, seed) >> 8) / 16777216.0f; }

// The % operator keeps the sign of its left side, so a second step is needed: for period 8, -1
// gives -1, then 7, then 7. The period must be positive.
int Wrap(int i, int period) { return ((i % period) + period) % period; }

// Runs from 0 to 1 with zero slope and zero curvature at both ends, so neighbouring noise cells
// join without a visible crease.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// The two edges must differ, as their difference divides. They may run downward: MakeAppIcon
// passes 0 and -r, and x = -r/2 then gives 0.5.
float Smoothstep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Gradient noise on a lattice that repeats every periodX by periodY cells, so a whole number of cells
// across the texture tiles without a seam. Roughly in [-1, 1].
float PeriodicNoise(float x, float y, int periodX, int periodY, uint32_t seed) {
  // The half step starts the directions at 11.25 degrees, so none lies along an axis. The table
  // must keep 16 entries to match the & 15 below.
  static const std::array<std::array<float, 2>, 16> Gradients = [] {
    std::array<std::array<float, 2>, 16> g{};
    for (int i = 0; i < 16; ++i)
      g[i] = {std::cos(TwoPi * (i + 0.5f) / 16.0f), std::sin(TwoPi * (i + 0.5f) / 16.0f)};
    return g;
  }();
  // A plain cast rounds toward zero and would put -0.3 in cell 0 instead of -1; LightMarble's warp
  // can lead to such coordinates.
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - ix, fy = y - iy;
  auto corner = [&](int cx, int cy) {
    // Wrapping the corner makes the last cell share its far side with the first: with period 4,
    // cell 3 and cx = 1 give lattice column 0.
    const auto& g = Gradients[Hash(Wrap(ix + cx, periodX), Wrap(iy + cy, periodY), seed) & 15];
    return g[0] * (fx - cx) + g[1] * (fy - cy);
  };
  float u = Fade(fx), v = Fade(fy);
  float top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * u;
  float bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * u;
  // With unit gradients the blend reaches at most about 0.707 either way; the factor stretches
  // that to about 1.
  return 1.41f * (top + (bottom - top) * v);
}

// Fractal sum over octaves; u, v in [0, 1) across the texture, cellsX/cellsY the coarsest lattice.
float Fbm(float u, float v, int cellsX, int cellsY, int octaves, uint32_t seed) {
  float sum = 0.0f, amp = 1.0f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    // Lattice and period double together, so each octave still fits a whole number of cells across
    // the texture. The seed moves on with the octave to keep the layers from repeating one
    // another.
    int cx = cellsX << o, cy = cellsY << o;
    sum += amp * PeriodicNoise(u * cx, v * cy, cx, cy, seed + 101u * o);
    norm += amp;
    amp *= 0.5f;
  }
  // Dividing by the summed amplitudes (1.75 for three octaves) keeps the range independent of the
  // octave count, which must be at least 1.
  return sum / norm;
}

// Leaves alpha alone and may push a channel above 1; ToByte cuts it later.
Color Scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Clamped before the conversion, since 1.2 would otherwise become 306 and wrap round in a byte.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

ImageData Paint(const char* name, int size,
                const std::function<Color(int x, int y, float u, float v)>& shade) {
  ImageData image{name, size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4)};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Samples pixel centres: at size 4, u is 0.125, 0.375, 0.625 and 0.875. It stays strictly
      // between 0 and 1, so a cell index such as int(u * 8) stays within 0 to 7.
      Color c = shade(x, y, (x + 0.5f) / size, (y + 0.5f) / size);
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = ToByte(c.r);
      p[1] = ToByte(c.g);
      p[2] = ToByte(c.b);
      p[3] = ToByte(c.a);
    }
  return image;
}

constexpr int S = BackgroundTextureSize;

ImageData WoodPlanks() {
  constexpr int Planks = 8;
  constexpr float PlankPx = float(S) / Planks;
  const Color light = Color::Hex(0xDDBA92), dark = Color::Hex(0xC99E72), gap = Color::Hex(0x7A5638);
  return Paint("bg1", S, [&](int, int, float u, float v) {
    int row = static_cast<int>(v * Planks);
    float local = v * Planks - row;
    // Two butt joints per plank, at an offset of its own.
    float jointAt = Hash01(row, 1, 11);
    float along = u - jointAt;
    // Wraps the distance from the joint round the texture, so boards run on across the seam. With
    // the joint at 0.7, u = 0.3 gives -0.4, then 0.6: segment 1, a fifth of the way along it.
    along -= std::floor(along);
    int segment = static_cast<int>(along * 2.0f);
    float toJoint = std::min(along * 2.0f - segment, 1.0f - (along * 2.0f - segment)) * (S / 2.0f);
    // One hash describes the whole board: the low byte picks its tone, the next byte shifts its
    // rings and the full value seeds its noise, so the grain changes at each joint.
    uint32_t board = Hash(row, segment, 12);
    Color base = Color::Lerp(light, dark, (board & 255) / 255.0f);

    float wobble = Fbm(u, v, 2, 8, 3, board);
    float rings =
        0.5f + 0.5f * std::sin(TwoPi * (local * 2.5f + 1.6f * wobble + (board >> 8 & 255) / 255.0f));
    // The power narrows the sine's peaks to thin dark lines: the midpoint 0.5 falls to about 0.03.
    float grain = std::pow(rings, 5.0f);
    // Few cells along the plank and many across it stretch the noise into long streaks.
    float streaks = Fbm(u, v, 2, 64, 3, board + 7);
    float fine = Hash01(static_cast<int>(u * S), static_cast<int>(v * S), 13) - 0.5f;
    float k = 1.0f - 0.13f * grain + 0.05f * streaks + 0.025f * fine;

    float fromTop = local * PlankPx, fromBottom = (1.0f - local) * PlankPx;
    // Lightens the upper edge by up to 7% and darkens the lower by up to 9%, each fading out over
    // 5 pixels, which makes the plank look raised.
    k *= 1.0f + 0.07f * (1.0f - Smoothstep(0.0f, 5.0f, fromTop)) -
         0.09f * (1.0f - Smoothstep(0.0f, 5.0f, fromBottom));
    Color c = Scale(base, k);
    // The stronger of the two gaps wins, so they do not add up where they cross; the butt joint is
    // narrower and a little fainter than the gap between planks.
    float seam = std::max(1.0f - Smoothstep(0.6f, 1.8f, std::min(fromTop, fromBottom)),
                          0.8f * (1.0f - Smoothstep(0.4f, 1.4f, toJoint)));
    return Color::Lerp(c, gap, seam);
  });
}

ImageData GreenFelt() {
  const Color base = Color::Hex(0x568A6C), deep = Color::Hex(0x457462);
  return Paint("bg2", S, [&](int x, int y, float u, float v) {
    // Three scales, each with a seed of its own so that they do not line up: broad patches, fine
    // fibres and single-pixel specks.
    float mottle = Fbm(u, v, 3, 3, 4, 21);
    float fibres = Fbm(u, v, 96, 96, 2, 22);
    float speck = Hash01(x, y, 23) - 0.5f;
    Color c = Color::Lerp(base, deep, 0.7f * Smoothstep(-0.7f, 0.7f, mottle));
    return Scale(c, 1.0f + 0.06f * fibres + 0.05f * speck);
  });
}

// Signed distance to the outline, negative inside. With half sizes 10 and radius 5, the point (12,
// 0) gives qx = 7 and qy = -5, so 7 + 0 - 5 = 2 outside; the centre gives -10. The radius must not
// exceed either half size.
float RoundedBox(float px, float py, float halfX, float halfY, float radius) {
  float qx = std::fabs(px) - halfX + radius, qy = std::fabs(py) - halfY + radius;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

ImageData BlueTiles() {
  constexpr int Tiles = 8;
  // Each tile stops 2.5 pixels short of its cell's border, which leaves 5 pixels of grout between
  // neighbours.
  constexpr float TilePx = float(S) / Tiles, Half = TilePx / 2.0f - 2.5f;
  const Color glaze = Color::Hex(0xA9CCE6), pale = Color::Hex(0xBCD9EE), grout = Color::Hex(0xE8ECEE);
  return Paint("bg3", S, [&](int x, int y, float u, float v) {
    int tx = static_cast<int>(u * Tiles), ty = static_cast<int>(v * Tiles);
    float px = (u * Tiles - tx - 0.5f) * TilePx, py = (v * Tiles - ty - 0.5f) * TilePx;
    float d = RoundedBox(px, py, Half, Half, 5.0f);
    Color tile = Color::Lerp(glaze, pale, Hash01(tx, ty, 31) * 0.8f);
    // Glazed edges catch the light on their upper left: shade the rim by its outward normal.
    float rim = Smoothstep(-6.0f, 0.0f, d);
    // The difference of the distance across one pixel in x and in y gives the outward direction of
    // the nearest edge.
    float nx = RoundedBox(px + 0.5f, py, Half, Half, 5.0f) - RoundedBox(px - 0.5f, py, Half, Half, 5.0f);
    float ny = RoundedBox(px, py + 0.5f, Half, Half, 5.0f) - RoundedBox(px, py - 0.5f, Half, Half, 5.0f);
    // Positive toward the upper left, since y grows downward, and negative toward the lower right.
    // The small term avoids a division by zero at the tile's centre, where both differences
    // vanish.
    float facing = -(nx + ny) / (std::hypot(nx, ny) + 1e-4f);
    float k = 1.0f + 0.03f * Fbm(u, v, 4, 4, 3, 32) + rim * 0.06f * facing;
    tile = Scale(tile, k);
    Color g = Scale(grout, 1.0f + 0.04f * (Hash01(x, y, 33) - 0.5f) - 0.05f * Smoothstep(0.0f, 2.5f, d));
    return Color::Lerp(tile, g, Smoothstep(-0.7f, 0.7f, d));
  });
}

ImageData LightMarble() {
  const Color base = Color::Hex(0xEFEDE9), cloud = Color::Hex(0xE2E0DD), vein = Color::Hex(0xA5A7AC);
  return Paint("bg4", S, [&](int, int, float u, float v) {
    // Veins are the zero lines of a domain-warped noise; the warp stretches them into long flowing strands.
    float wu = u + 0.12f * Fbm(u, v, 2, 2, 3, 44), wv = v + 0.12f * Fbm(u, v, 2, 2, 3, 45);
    // The warped position may leave the texture, but the noise wraps and the warp itself repeats,
    // so the veins still meet at the seam.
    float main = 1.0f - std::fabs(Fbm(wu, wv, 2, 3, 5, 41));
    float minor = 1.0f - std::fabs(Fbm(wu, wv, 4, 4, 4, 42));
    // High powers leave thin lines: where the noise is 0.1 off zero, 0.9 to the 22nd is about 0.1
    // and 0.9 to the 40th about 0.015.
    float veins = 0.5f * std::pow(main, 22.0f) + 0.22f * std::pow(minor, 40.0f);
    Color c = Color::Lerp(base, cloud, Smoothstep(-0.3f, 0.7f, Fbm(u, v, 2, 2, 4, 43)));
    return Color::Lerp(c, vein, std::clamp(veins, 0.0f, 1.0f));
  });
}

ImageData PolkaDots() {
  constexpr int Columns = 8, Rows = 8;
  constexpr float CellX = float(S) / Columns, CellY = float(S) / Rows, Radius = 13.0f;
  const Color cream = Color::Hex(0xFBF1E3), peach = Color::Hex(0xF6C1A6), pink = Color::Hex(0xF2B5C4);
  return Paint("bg5", S, [&](int x, int y, float u, float v) {
    Color c = Scale(cream, 1.0f + 0.02f * (Hash01(x, y, 51) - 0.5f) + 0.015f * Fbm(u, v, 6, 6, 2, 52));
    float fx = u * S, fy = v * S;
    // Every other row shifts by half a cell; check the nearest dots of the two neighbouring rows.
    int row = static_cast<int>(std::floor(fy / CellY - 0.5f));
    // Row r has its centre at r + 0.5 cells: at 2.2 cells down, the rows tried are 1 and 2, with
    // centres at 1.5 and 2.5.
    for (int r = row; r <= row + 1; ++r) {
      // Row -1 counts as row 7, so the shift carries on over the top edge. This needs an even
      // number of rows, or two rows with the same shift would meet at the seam.
      float shift = (Wrap(r, Rows) % 2) * CellX * 0.5f;
      float cy = (r + 0.5f) * CellY;
      // Rounds to the nearest dot centre without limiting the column, so a dot cut by the left or
      // right edge is completed on the other side.
      float cx = std::round((fx - shift - CellX * 0.5f) / CellX) * CellX + CellX * 0.5f + shift;
      float d = std::hypot(fx - cx, fy - cy);
      Color dot = Wrap(r, Rows) % 2 ? pink : peach;
      dot = Scale(dot, 1.0f - 0.05f * Smoothstep(Radius * 0.5f, Radius, d));
      // Full colour up to half a pixel inside the radius, none from half a pixel outside, which
      // smooths the rim.
      c = Color::Lerp(c, dot, std::clamp(Radius - d + 0.5f, 0.0f, 1.0f));
    }
    return c;
  });
}

ImageData DarkSlate() {
  constexpr int Rows = 8, Columns = 4;
  constexpr float SlabX = float(S) / Columns, SlabY = float(S) / Rows;
  const Color stone = Color::Hex(0x3E4654), joint = Color::Hex(0x2A3039);
  return Paint("bg6", S, [&](int x, int y, float u, float v) {
    float fx = u * S, fy = v * S;
    int row = static_cast<int>(fy / SlabY);
    float sx = fx + (row % 2) * SlabX * 0.5f;
    // A shifted row ends in half a slab: there the index reaches 4 and wraps to 0, so both halves
    // share one hash and look like the same slab.
    int column = Wrap(static_cast<int>(std::floor(sx / SlabX)), Columns);
    float lx = sx - std::floor(sx / SlabX) * SlabX, ly = fy - row * SlabY;
    float edge = std::min({lx, SlabX - lx, ly, SlabY - ly});
    uint32_t slab = Hash(column, row, 61);
    float tone = 0.92f + 0.14f * ((slab & 255) / 255.0f);
    float layers = Fbm(u, v, 2, 24, 3, slab);
    float mottle = Fbm(u, v, 4, 4, 4, 62);
    float k = tone * (1.0f + 0.05f * layers + 0.06f * mottle + 0.03f * (Hash01(x, y, 63) - 0.5f));
    // A lighter upper rim that fades over 4 pixels; the second factor is 0 at the slab's border
    // and 1 from one pixel in, which keeps the light off the joint.
    k *= 1.0f + 0.05f * (1.0f - Smoothstep(0.0f, 4.0f, ly)) * Smoothstep(1.0f, 2.0f, edge + 1.0f);
    return Color::Lerp(Scale(stone, k), joint, 1.0f - Smoothstep(0.8f, 2.0f, edge));
  });
}

// Source-over of a colour with the given coverage onto an RGBA accumulator (straight alpha).
void Over(Color& dst, Color src, float coverage) {
  float a = std::clamp(src.a * coverage, 0.0f, 1.0f);
  float outA = a + dst.a * (1.0f - a);
  // Both layers are empty here, and going on would divide by zero.
  if (outA <= 0.0f) return;
  // Colours are weighted by alpha and divided by the total again. An opaque source at half
  // coverage over nothing keeps its full colour with alpha 0.5, so edges gain no dark fringe.
  dst = {(src.r * a + dst.r * dst.a * (1.0f - a)) / outA, (src.g * a + dst.g * dst.a * (1.0f - a)) / outA,
         (src.b * a + dst.b * dst.a * (1.0f - a)) / outA, outA};
}

float Circle(float px, float py, float radius) { return std::hypot(px, py) - radius; }

// Five-pointed star, point up; inner radius as a fraction of the outer one.
float Star(float px, float py, float radius, float inner) {
  float angle = std::atan2(px, -py);
  float sector = TwoPi / 5.0f;
  float a = std::fmod(angle + sector * 10.0f, sector) - sector * 0.5f;
  float r = std::hypot(px, py);
  // Taking the absolute value mirrors each sector onto one half, so a single straight edge stands
  // for all ten of the star's sides.
  float qx = std::fabs(r * std::sin(a)), qy = r * std::cos(a);
  // Edge from the tip (0, radius) to the notch at half a sector.
  float tx = 0.0f, ty = radius;
  float nx = radius * inner * std::sin(sector * 0.5f), ny = radius * inner * std::cos(sector * 0.5f);
  float ex = nx - tx, ey = ny - ty;
  // The clamp holds the nearest point on the edge itself, so past an end the distance is measured
  // to that corner.
  float t = std::clamp(((qx - tx) * ex + (qy - ty) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
  float dist = std::hypot(qx - tx - ex * t, qy - ty - ey * t);
  // The cross product tells the side of the edge: the star's centre gives radius * ex, which is
  // positive, so positive means inside.
  float side = (qx - tx) * ey - (qy - ty) * ex;
  return side > 0.0f ? -dist : dist;
}

}  // namespace

std::vector<ImageData> MakeBackgroundTextures() {
  return {WoodPlanks(), GreenFelt(), BlueTiles(), LightMarble(), PolkaDots(), DarkSlate()};
}

const std::vector<std::string>& BackgroundNames() {
  static const std::vector<std::string> names = {"bg1", "bg2", "bg3", "bg4", "bg5", "bg6"};
  return names;
}

ImageData MakeBackgroundTexture(const std::string& name) {
  using Painter = ImageData (*)();
  // Matched to BackgroundNames by index, so both lists must keep the same order and length; a name
  // without a painter would read past this array.
  static const Painter painters[] = {WoodPlanks, GreenFelt, BlueTiles, LightMarble, PolkaDots, DarkSlate};
  const auto& names = BackgroundNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return painters[i]();
  // An unknown name yields an image of size 0 that carries the name; MakeBackgroundThumbnail turns
  // such an image into another empty one.
  return {name, 0, 0, {}};
}

ImageData MakeAppIcon(int size, bool maskable) {
  if (size < 1) return {"icon", 0, 0, {}};
  // The maskable form draws the picture smaller about the centre, on a sky that reaches every edge.
  const float shrink = maskable ? 0.74f : 1.0f;
  float px1 = 1.0f / (size * shrink);  // one pixel in icon units, the width of the anti-aliased edges
  // Turns a signed distance into coverage: half a pixel inside gives 1, on the edge 0.5, half a
  // pixel outside 0.
  auto cover = [px1](float d) { return std::clamp(0.5f - d / px1, 0.0f, 1.0f); };
  const Color skyTop = Color::Hex(0x7CCBE0), skyBottom = Color::Hex(0x3F88C9);
  const Color wood = Color::Hex(0xE6AE6C), woodDark = Color::Hex(0xB77A40), woodLip = Color::Hex(0xF0C489);
  const Color outline = Color::Hex(0x5A3A22);
  struct Item {
    float x, y, r;
    Color fill;
    int shape;  // 0 ball, 1 star, 2 rounded box
  };
  // Painted in this order, so the star, being last, lies over the other two where they meet.
  const Item items[] = {{0.33f, 0.555f, 0.105f, Color::Hex(0xEF5B5B), 0},
                        {0.665f, 0.56f, 0.095f, Color::Hex(0x58C070), 2},
                        {0.5f, 0.47f, 0.15f, Color::Hex(0xFFCD3C), 1}};
  return Paint("icon", size, [&](int, int, float u, float v) {
    Color c{0, 0, 0, 0};
    // Dividing spreads the sample points, which shrinks the picture: at 0.74 the image's left edge
    // samples about -0.18. The plate distance of -1 below still covers such points fully.
    u = 0.5f + (u - 0.5f) / shrink;
    v = 0.5f + (v - 0.5f) / shrink;
    float plate = maskable ? -1.0f : RoundedBox(u - 0.5f, v - 0.5f, 0.47f, 0.47f, 0.2f);
    Color sky = Color::Lerp(skyTop, skyBottom, Smoothstep(0.05f, 0.95f, v));
    sky = Color::Lerp(sky, Color(1, 1, 1, 1),
                      0.18f * (1.0f - Smoothstep(0.0f, 0.45f, std::hypot(u - 0.35f, v - 0.2f))));
    Over(c, sky, cover(plate));
    // Outside the plate the pixel stays transparent, so none of the later shapes can spill past
    // the rounded corners.
    if (c.a <= 0.0f) return c;

    float shadow = RoundedBox(u - 0.5f, v - 0.82f, 0.33f, 0.03f, 0.03f);
    Over(c, Color(0.05f, 0.1f, 0.2f, 0.25f), 1.0f - Smoothstep(-0.02f, 0.035f, shadow));
    float body = RoundedBox(u - 0.5f, v - 0.68f, 0.35f, 0.13f, 0.06f);
    // Subtracting from a distance grows the shape: the outline is the body widened by 0.012, and
    // the wood painted next leaves just that rim visible.
    Over(c, outline, cover(body - 0.012f));
    Over(c, wood, cover(body));
    Over(c, woodDark, cover(RoundedBox(u - 0.5f, v - 0.635f, 0.3f, 0.075f, 0.04f)));
    for (const Item& it : items) {
      float dx = u - it.x, dy = v - it.y;
      float d = it.shape == 0   ? Circle(dx, dy, it.r)
                : it.shape == 1 ? Star(dx, dy, it.r, 0.5f) - 0.012f
                                : RoundedBox(dx, dy, it.r, it.r, 0.035f);
      Over(c, Scale(it.fill, 0.62f), cover(d - 0.012f));
      // The edges run upward from the item's middle, so the upper half grows lighter, by at most a
      // tenth.
      Color lit = Color::Lerp(it.fill, Color(1, 1, 1, 1), 0.1f * Smoothstep(0.0f, -it.r, dy));
      Over(c, lit, cover(d));
      // Scaling dx by 1.4 squeezes the circle into an upright oval, set toward the item's upper
      // left.
      Over(c, Color(1, 1, 1, 0.45f),
           cover(Circle((dx + it.r * 0.35f) * 1.4f, dy + it.r * 0.42f, it.r * 0.28f)));
    }
    // Has the body's width and its lower edge (0.75 + 0.06 and 0.68 + 0.13 are both 0.81), so it
    // reads as the front of the same tray.
    float lip = RoundedBox(u - 0.5f, v - 0.75f, 0.35f, 0.06f, 0.045f);
    Over(c, outline, cover(lip - 0.012f));
    Over(c, wood, cover(lip));
    Over(c, woodLip, cover(RoundedBox(u - 0.5f, v - 0.705f, 0.32f, 0.008f, 0.008f)));
    return c;
  });
}

ImageData MakeBackgroundThumbnail(const ImageData& image, int size) {
  ImageData out{image.name, 0, 0, {}};
  if (size < 1 || image.width < 1 || image.height < 1 ||
      image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
    return out;
  out.width = out.height = size;
  out.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
  double scaleX = double(image.width) / size, scaleY = double(image.height) / size;
  for (int oy = 0; oy < size; ++oy)
    for (int ox = 0; ox < size; ++ox) {
      // Exact area of each source pixel under the output pixel's footprint.
      double x0 = ox * scaleX, x1 = (ox + 1) * scaleX, y0 = oy * scaleY, y1 = (oy + 1) * scaleY;
      double sum[4] = {0, 0, 0, 0}, area = 0;
      // Weights each source pixel by the part of it inside the footprint. Shrinking 5 pixels to 2
      // makes each footprint 2.5 wide: the first takes pixels 0 and 1 whole and half of pixel 2,
      // and the second takes the other half. The upper limit guards against a bound rounded past
      // the image.
      for (int sy = static_cast<int>(y0); sy < std::min(image.height, static_cast<int>(std::ceil(y1)));
           ++sy) {
        double wy = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
        for (int sx = static_cast<int>(x0); sx < std::min(image.width, static_cast<int>(std::ceil(x1)));
             ++sx) {
          double w = wy * (std::min(x1, sx + 1.0) - std::max(x0, double(sx)));
          const uint8_t* p = &image.rgba[(static_cast<size_t>(sy) * image.width + sx) * 4];
          double a = p[3] / 255.0;
          // Weighted by alpha as well, so the hidden colour of transparent pixels does not bleed
          // into the result.
          for (int ch = 0; ch < 3; ++ch) sum[ch] += w * a * p[ch];
          sum[3] += w * p[3];
          area += w;
        }
      }
      uint8_t* q = &out.rgba[(static_cast<size_t>(oy) * size + ox) * 4];
      // Brings the alpha sum to the 0 to 1 scale used for the colour weights, so the division
      // below yields the mean colour; a fully transparent footprint becomes black with alpha 0.
      double alphaWeight = sum[3] / 255.0;
      for (int ch = 0; ch < 3; ++ch)
        q[ch] = alphaWeight > 0
                    ? static_cast<uint8_t>(std::lround(std::clamp(sum[ch] / alphaWeight, 0.0, 255.0)))
                    : 0;
      // Alpha is averaged over the whole area, transparent parts included, so a half-covered pixel
      // comes out half transparent.
      q[3] = static_cast<uint8_t>(std::lround(std::clamp(sum[3] / area, 0.0, 255.0)));
    }
  return out;
}

}  // namespace Ostrel::Trivane
