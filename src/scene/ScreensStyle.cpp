// Icon masks painted from signed distances and plate textures.
#include "scene/ScreensStyle.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/Runtime.h"

namespace Ostrel::Trivane::Scene::Look {

using Engine::ImageData;
using Engine::World;

namespace {

// Distances in icon units (the icon is the unit square, v down).
struct P {
  float x, y;
};
float Len(float x, float y) { return std::sqrt(x * x + y * y); }
// Negative inside, zero on the edge, positive outside. The other shapes keep this sign, and Union,
// Cut and the alpha step in PaintIcon depend on it.
float Circle(P p, P c, float r) { return Len(p.x - c.x, p.y - c.y) - r; }
// Folds the circle's distance around its outline, so half is half the stroke: r 0.42 with half
// 0.06 covers radii 0.36 to 0.48.
float Ring(P p, P c, float r, float half) { return std::fabs(Circle(p, c, r)) - half; }
// half is the full half-size with the rounded corners included; r rounds within it, so it should
// not exceed the smaller half.
float Box(P p, P c, P half, float r) {
  float qx = std::fabs(p.x - c.x) - half.x + r, qy = std::fabs(p.y - c.y) - half.y + r;
  // Only one of the first two terms is nonzero: the distance from the shrunken core when outside
  // it, or the negative depth when within it. Taking off r grows the core back with round corners.
  return Len(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}
float Capsule(P p, P a, P b, float r) {
  float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
  // How far along a to b the nearest point lies. Clamping to the ends gives the round caps; a and
  // b must differ, or this divides by zero.
  float h = std::clamp((px * bx + py * by) / (bx * bx + by * by), 0.0f, 1.0f);
  return Len(px - bx * h, py - by * h) - r;
}
// A convex polygon given clockwise or counter-clockwise; close enough to a true distance for masks.
float Polygon(P p, std::initializer_list<P> pts) {
  std::vector<P> v(pts);
  float area = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    P a = v[i], b = v[(i + 1) % v.size()];
    // Sums to twice the signed area. Only its sign is used, to tell which way round the points
    // run.
    area += a.x * b.y - b.x * a.y;
  }
  float sign = area > 0 ? 1.0f : -1.0f;
  float d = -1e9f;
  for (std::size_t i = 0; i < v.size(); ++i) {
    P a = v[i], b = v[(i + 1) % v.size()];
    float ex = b.x - a.x, ey = b.y - a.y, l = Len(ex, ey);
    // For Play the area sum is about -0.26, so sign is -1; its first edge runs straight down the
    // left side and gets the normal (-1, 0), pointing left, away from the shape.
    float nx = sign * ey / l, ny = -sign * ex / l;  // outward normal
    // Inside, each edge gives a negative value and the largest belongs to the nearest edge. One
    // positive value is enough to put the point outside, which is why the shape must be convex.
    d = std::max(d, (p.x - a.x) * nx + (p.y - a.y) * ny);
  }
  return d;
}
float Union(std::initializer_list<float> ds) { return std::min(ds); }
// Inside b, -b is positive and wins, so the point counts as outside: a = -0.1 with b = -0.05 gives
// 0.05.
float Cut(float a, float b) { return std::max(a, -b); }

float IconDistance(Icon icon, P p) {
  switch (icon) {
    case Icon::Pause:
      return Union(
          {Box(p, {0.35f, 0.5f}, {0.09f, 0.3f}, 0.05f), Box(p, {0.65f, 0.5f}, {0.09f, 0.3f}, 0.05f)});
    case Icon::Play:
      // Subtracting from a polygon's distance moves each edge outwards by that much; the corners
      // stay sharp.
      return Polygon(p, {{0.34f, 0.22f}, {0.34f, 0.78f}, {0.8f, 0.5f}}) - 0.03f;
    case Icon::Shop: {
      float body = Polygon(p, {{0.18f, 0.38f}, {0.82f, 0.38f}, {0.76f, 0.86f}, {0.24f, 0.86f}}) - 0.03f;
      // v runs down, so p.y - 0.38 is negative above that height: only the upper half of the ring
      // is left, ending inside the body.
      float handle = std::max(Ring(p, {0.5f, 0.38f}, 0.16f, 0.04f), p.y - 0.38f);
      return Union({body, handle});
    }
    case Icon::Home: {
      float roof = Polygon(p, {{0.5f, 0.12f}, {0.9f, 0.5f}, {0.1f, 0.5f}}) - 0.02f;
      float body = Box(p, {0.5f, 0.66f}, {0.28f, 0.22f}, 0.04f);
      // The door reaches down to 0.90 while the body ends at 0.88, so the opening breaks through
      // the bottom edge.
      return Cut(Union({roof, body}), Box(p, {0.5f, 0.76f}, {0.08f, 0.14f}, 0.03f));
    }
    case Icon::Music:
      return Union({Circle(p, {0.33f, 0.74f}, 0.12f), Circle(p, {0.69f, 0.66f}, 0.12f),
                    Capsule(p, {0.43f, 0.74f}, {0.43f, 0.26f}, 0.035f),
                    Capsule(p, {0.79f, 0.66f}, {0.79f, 0.18f}, 0.035f),
                    Capsule(p, {0.43f, 0.26f}, {0.79f, 0.18f}, 0.06f)});
    case Icon::Vibration: {
      float phone =
          Cut(Box(p, {0.5f, 0.5f}, {0.17f, 0.3f}, 0.06f), Box(p, {0.5f, 0.48f}, {0.11f, 0.22f}, 0.02f));
      return Union({phone, Capsule(p, {0.22f, 0.36f}, {0.22f, 0.64f}, 0.03f),
                    Capsule(p, {0.78f, 0.36f}, {0.78f, 0.64f}, 0.03f),
                    Capsule(p, {0.1f, 0.43f}, {0.1f, 0.57f}, 0.03f),
                    Capsule(p, {0.9f, 0.43f}, {0.9f, 0.57f}, 0.03f), Circle(p, {0.5f, 0.74f}, 0.03f)});
    }
    case Icon::Close:
      return Union({Capsule(p, {0.27f, 0.27f}, {0.73f, 0.73f}, 0.08f),
                    Capsule(p, {0.73f, 0.27f}, {0.27f, 0.73f}, 0.08f)});
    case Icon::Hand:
      return Union(
          {Capsule(p, {0.42f, 0.14f}, {0.42f, 0.52f}, 0.085f), Box(p, {0.55f, 0.7f}, {0.21f, 0.19f}, 0.11f),
           Capsule(p, {0.57f, 0.5f}, {0.57f, 0.58f}, 0.08f), Capsule(p, {0.7f, 0.53f}, {0.7f, 0.6f}, 0.075f),
           Capsule(p, {0.32f, 0.66f}, {0.2f, 0.52f}, 0.07f)});
    case Icon::Snowflake: {
      float d = Circle(p, {0.5f, 0.5f}, 0.07f);
      for (int i = 0; i < 6; ++i) {
        // Steps of a sixth of a turn, in radians.
        float a = float(i) * 1.0471976f;
        float cx = std::cos(a), cy = std::sin(a);
        P end{0.5f + cx * 0.38f, 0.5f + cy * 0.38f};
        d = std::min(d, Capsule(p, {0.5f, 0.5f}, end, 0.035f));
        P mid{0.5f + cx * 0.25f, 0.5f + cy * 0.25f};
        for (float s : {-1.0f, 1.0f}) {
          // Two barbs leave each arm at mid, turned 0.7 radians (about 40 degrees) to either side
          // of it.
          float ba = a + s * 0.7f;
          d = std::min(d,
                       Capsule(p, mid, {mid.x + std::cos(ba) * 0.12f, mid.y + std::sin(ba) * 0.12f}, 0.03f));
        }
      }
      return d;
    }
    case Icon::Magnet: {
      // Keeps the lower half of the ring. Its radii, 0.14 to 0.32, meet the legs, which span 0.18
      // to 0.36 on the left and mirror that on the right.
      float bend = std::max(Ring(p, {0.5f, 0.5f}, 0.23f, 0.09f), 0.5f - p.y);
      float legs =
          Union({Box(p, {0.27f, 0.36f}, {0.09f, 0.16f}, 0.0f), Box(p, {0.73f, 0.36f}, {0.09f, 0.16f}, 0.0f)});
      // A thin slit across the full width parts the tips from the legs.
      return Cut(Union({bend, legs}), Box(p, {0.5f, 0.3f}, {0.5f, 0.018f}, 0.0f));
    }
    case Icon::Video:
      return Union({Box(p, {0.41f, 0.5f}, {0.27f, 0.2f}, 0.06f),
                    Polygon(p, {{0.64f, 0.5f}, {0.9f, 0.3f}, {0.9f, 0.7f}}) - 0.02f});
    case Icon::Clock:
      return Union({Ring(p, {0.5f, 0.5f}, 0.36f, 0.055f), Capsule(p, {0.5f, 0.5f}, {0.5f, 0.3f}, 0.045f),
                    Capsule(p, {0.5f, 0.5f}, {0.65f, 0.56f}, 0.045f)});
    case Icon::Lock: {
      float shackle = std::max(Ring(p, {0.5f, 0.42f}, 0.17f, 0.05f), p.y - 0.5f);
      float body = Box(p, {0.5f, 0.68f}, {0.27f, 0.2f}, 0.06f);
      return Cut(Union({shackle, body}),
                 Union({Circle(p, {0.5f, 0.64f}, 0.055f), Box(p, {0.5f, 0.72f}, {0.025f, 0.07f}, 0.0f)}));
    }
    case Icon::Ring:
      return Ring(p, {0.5f, 0.5f}, 0.42f, 0.06f);
    case Icon::Globe: {
      // An outline, the equator and the central meridian, one pair of meridians and one of parallels.
      const P c{0.5f, 0.5f};
      const float r = 0.36f, w = 0.042f;
      // Scaling the axes turns the ellipse into a unit circle; multiplying by 0.17 returns to icon
      // units. That is exact only at the equator, so the lines thicken towards the poles.
      const float meridians = std::fabs((Len((p.x - c.x) / 0.17f, (p.y - c.y) / r) - 1) * 0.17f) - w * 0.85f;
      // The lines are drawn wider than the globe, and the max with the circle trims them to its
      // outline.
      const float parallels = std::max(Union({Capsule(p, {0.1f, 0.33f}, {0.9f, 0.33f}, w * 0.85f),
                                              Capsule(p, {0.1f, 0.67f}, {0.9f, 0.67f}, w * 0.85f)}),
                                       Circle(p, c, r));
      return Union({Ring(p, c, r, w), Capsule(p, {c.x - r, c.y}, {c.x + r, c.y}, w * 0.85f),
                    Capsule(p, {c.x, c.y - r}, {c.x, c.y + r}, w * 0.85f), meridians, parallels});
    }
    case Icon::Motion:
      // A ball with the streaks it leaves behind.
      return Union({Circle(p, {0.66f, 0.5f}, 0.2f), Capsule(p, {0.12f, 0.36f}, {0.36f, 0.36f}, 0.035f),
                    Capsule(p, {0.06f, 0.5f}, {0.36f, 0.5f}, 0.035f),
                    Capsule(p, {0.12f, 0.64f}, {0.36f, 0.64f}, 0.035f)});
    case Icon::Tick:
      return Union({Capsule(p, {0.2f, 0.52f}, {0.42f, 0.74f}, 0.08f),
                    Capsule(p, {0.42f, 0.74f}, {0.8f, 0.28f}, 0.08f)});
    case Icon::Disc:
      return Circle(p, {0.5f, 0.5f}, 0.47f);
  }
  // For a value outside the enum: far outside the shape, so the mask comes out fully transparent.
  return 1;
}

// These names also form the resource paths in IconSprite, so two icons sharing one would share a
// cached picture.
const char* IconName(Icon icon) {
  switch (icon) {
    case Icon::Pause:
      return "pause";
    case Icon::Play:
      return "play";
    case Icon::Shop:
      return "shop";
    case Icon::Home:
      return "home";
    case Icon::Music:
      return "music";
    case Icon::Vibration:
      return "vibration";
    case Icon::Close:
      return "close";
    case Icon::Hand:
      return "hand";
    case Icon::Snowflake:
      return "snowflake";
    case Icon::Magnet:
      return "magnet";
    case Icon::Video:
      return "video";
    case Icon::Clock:
      return "clock";
    case Icon::Lock:
      return "lock";
    case Icon::Ring:
      return "ring";
    case Icon::Globe:
      return "globe";
    case Icon::Motion:
      return "motion";
    case Icon::Tick:
      return "tick";
    case Icon::Disc:
      return "disc";
  }
  return "icon";
}

ImageData Paint(const std::string& name, int w, int h, const std::function<Color(float u, float v)>& shade) {
  ImageData img;
  img.name = name;
  img.width = w;
  img.height = h;
  img.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Samples at pixel centres: with w = 128 the first column is at u = 0.5 / 128. Row 0 is v =
      // 0, the top of the icon.
      Color c = shade((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h));
      uint8_t* px = &img.rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
      // Clamped before the cast, as a value beyond 255 would wrap in a byte.
      px[0] = uint8_t(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
      px[1] = uint8_t(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
      px[2] = uint8_t(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
      px[3] = uint8_t(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255));
    }
  return img;
}

// Painted when first drawn, so building a screen that is never shown (or a headless run) paints nothing.
std::shared_ptr<const Engine::Texture> Cached(World& w, const std::string& path, const std::string& name,
                                              int width, int height, std::function<ImageData()> make) {
  auto& resources = w.GetRuntime().Content();
  // A hit ignores make, so whatever affects the picture must be part of the path or stay the same
  // for it.
  if (auto t = resources.Load<Engine::Texture>(path)) return t;
  // The size is given ahead of the pixels, so it must match what make later paints.
  auto t = Engine::Texture::Painted(name, width, height, std::move(make));
  resources.Add<Engine::Texture>(path, t);
  return t;
}

}  // namespace

const std::vector<std::pair<std::string, Icon>>& IconNames() {
  static const std::vector<std::pair<std::string, Icon>> names = [] {
    std::vector<std::pair<std::string, Icon>> all;
    // Relies on Disc being the last enumerator and on the values having no gaps; an icon added
    // after Disc would be left out.
    for (int i = 0; i <= int(Icon::Disc); ++i) all.emplace_back(IconName(Icon(i)), Icon(i));
    return all;
  }();
  return names;
}

ImageData PaintIcon(Icon icon, int size) {
  const float px = 1.0f / float(size);
  return Paint(IconName(icon), size, size, [&](float u, float v) {
    float d = IconDistance(icon, {u, v});
    // Dividing by px turns the distance into pixels, and the edge fades over one of them: alpha is
    // 1 half a pixel inside, 0.5 on the edge and 0 half a pixel outside.
    return Color{1, 1, 1, std::clamp(0.5f - d / px, 0.0f, 1.0f)};
  });
}

Engine::Sprite IconSprite(World& w, Icon icon) {
  Engine::Sprite s;
  s.name = std::string("icon_") + IconName(icon);
  s.texture = Cached(w, std::string("UI/Icons/") + IconName(icon), IconName(icon), 128, 128,
                     [icon] { return PaintIcon(icon, 128); });
  return s;
}

// The cache is keyed by name alone: a second call with the same name and other colours gets the
// first plate back.
Engine::Sprite PlateSprite(World& w, const std::string& name, Color top, Color bottom) {
  Engine::Sprite s;
  s.name = name;
  constexpr int width = 256, height = 96;
  // Captured by value, because the painting can happen after this call has returned; the inner
  // lambda may use references, as Paint runs it at once.
  s.texture = Cached(w, "UI/Plates/" + name, name, width, height, [name, top, bottom] {
    return Paint(name, width, height, [&](float u, float v) {
      // Measured in pixels, since the plate is not square. A margin of 2 leaves room for the soft
      // edge, and the radius of 96 / 2 - 2 = 46 equals the half-height, giving fully round ends.
      float d = Box({u * width, v * height}, {width * 0.5f, height * 0.5f},
                    {width * 0.5f - 2, height * 0.5f - 2}, height * 0.5f - 2);
      Color c = Color::Lerp(top, bottom, v);
      // White is strongest at the top, 18%, falls to 9% at v = 0.225 and is gone at 0.45, so there
      // is no visible step.
      if (v < 0.45f) c = Color::Lerp(c, Color{1, 1, 1, 1}, 0.18f * (1 - v / 0.45f));  // a soft gloss
      // The distance is already in pixels, so unlike in PaintIcon it needs no scaling. This
      // replaces any alpha the given colours had.
      c.a = std::clamp(0.5f - d, 0.0f, 1.0f);
      return c;
    });
  });
  return s;
}

}  // namespace Ostrel::Trivane::Scene::Look
