// Builds every item kind's model from primitives, with its collider and label colours, once per run.
#include "scene/ItemCatalogue.h"

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include "engine/render/MeshBuilder.h"

namespace Ostrel::Trivane {

using Engine::Color;
using Engine::MeshBuilder;
using Engine::MeshData;
using Engine::MeshTransform;
using Engine::Quat;
using Engine::ShapeDesc;
using Engine::ShapeKind;
using Engine::Vec2;
using Engine::Vec3;
using MB = MeshBuilder;
constexpr float Pi = Engine::Pi;

namespace {

// Bright, friendly colours shared by the models.
namespace Pal {
constexpr Color Red = Color::Hex(0xE8453C);
constexpr Color Cherry = Color::Hex(0xD8233F);
constexpr Color Green = Color::Hex(0x5DBB4A);
constexpr Color Leaf = Color::Hex(0x3FA34D);
constexpr Color DarkGreen = Color::Hex(0x2E7D32);
constexpr Color Yellow = Color::Hex(0xFFD53D);
constexpr Color Lemon = Color::Hex(0xFFE55C);
constexpr Color Orange = Color::Hex(0xFF9A2E);
constexpr Color Pink = Color::Hex(0xFF8FB8);
constexpr Color HotPink = Color::Hex(0xFF5D9E);
constexpr Color Purple = Color::Hex(0x8C5CD6);
constexpr Color Grape = Color::Hex(0x7B4BC4);
constexpr Color Blue = Color::Hex(0x3D8BFF);
constexpr Color Sky = Color::Hex(0x7CCBFF);
constexpr Color Teal = Color::Hex(0x2EC4B6);
constexpr Color Mint = Color::Hex(0x9EE6C4);
constexpr Color Brown = Color::Hex(0x8B5A2B);
constexpr Color Chocolate = Color::Hex(0x6B3E26);
constexpr Color Wood = Color::Hex(0xC98B52);
constexpr Color Tan = Color::Hex(0xE3B778);
constexpr Color Dough = Color::Hex(0xE8AE62);
constexpr Color Cream = Color::Hex(0xFFF3D6);
constexpr Color White = Color::Hex(0xF8F8F5);
constexpr Color Black = Color::Hex(0x2A2A33);
constexpr Color Grey = Color::Hex(0x8E97A3);
constexpr Color Silver = Color::Hex(0xCDD3DB);
constexpr Color Gold = Color::Hex(0xF5B82E);
constexpr Color Terracotta = Color::Hex(0xD9774B);
}  // namespace Pal

MeshTransform At(Vec3 p, Vec3 eulerDeg = {}, Vec3 s = {1, 1, 1}) { return {p, Quat::Euler(eulerDeg), s}; }

// Rotation taking direction a onto direction b.
Quat FromTo(Vec3 a, Vec3 b) {
  a = a.Normalized();
  b = b.Normalized();
  float d = a.Dot(b);
  if (d > 0.9999f) return Quat::Identity();
  if (d < -0.9999f) {
    Vec3 axis = std::fabs(a.x) < 0.9f ? a.Cross({1, 0, 0}) : a.Cross({0, 1, 0});
    return Quat::AngleAxis(180.0f, axis);
  }
  return Quat::AngleAxis(std::acos(d) * Engine::Rad2Deg, a.Cross(b));
}

// Places a y-standing primitive at p with its y axis along dir.
MeshTransform Along(Vec3 p, Vec3 dir, Vec3 s = {1, 1, 1}) { return {p, FromTo({0, 1, 0}, dir), s}; }

void Add(MeshData& into, const MeshData& part) { MB::Append(into, part); }

// Gives every triangle its own vertices, coloured by its centroid, so that stripes and patches stay crisp.
void PaintFaces(MeshData& mesh, const std::function<Color(Vec3 centroid, Color current)>& paint) {
  MeshData out;
  out.vertices.reserve(mesh.indices.size());
  out.indices.reserve(mesh.indices.size());
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const auto& a = mesh.vertices[mesh.indices[t]];
    const auto& b = mesh.vertices[mesh.indices[t + 1]];
    const auto& c = mesh.vertices[mesh.indices[t + 2]];
    Color col = paint((a.position + b.position + c.position) / 3.0f, a.color);
    for (const auto* v : {&a, &b, &c}) {
      out.indices.push_back(static_cast<uint32_t>(out.vertices.size()));
      out.vertices.push_back({v->position, v->normal, col});
    }
  }
  mesh.vertices = std::move(out.vertices);
  mesh.indices = std::move(out.indices);
}

// Radius of a lathe profile at height y (profile sorted by y along its outer side).
float ProfileRadius(const std::vector<Vec2>& profile, float y) {
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    Vec2 a = profile[i], b = profile[i + 1];
    if ((y >= a.y && y <= b.y) || (y <= a.y && y >= b.y)) {
      float t = std::fabs(b.y - a.y) > 1e-6f ? (y - a.y) / (b.y - a.y) : 0.0f;
      return a.x + (b.x - a.x) * t;
    }
  }
  return 0.0f;
}

// A point and outward direction on an ellipsoid with the given radii, at polar angle and azimuth (radians).
std::pair<Vec3, Vec3> OnEllipsoid(Vec3 centre, Vec3 radii, float polar, float azimuth) {
  Vec3 u{std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)};
  Vec3 p = centre + u.Scale(radii);
  Vec3 n = Vec3{u.x / radii.x, u.y / radii.y, u.z / radii.z}.Normalized();
  return {p, n};
}

// Small leaf: a flattened, pointed ellipsoid lying along dir with its flat side facing up-ish.
MeshData Leaf(Vec3 p, Vec3 dir, float length, Color c = Pal::Leaf) {
  dir = dir.Normalized();
  MeshData m = MB::Ellipsoid({length * 0.22f, length * 0.5f, length * 0.05f}, c, 8, 6);
  Quat q = FromTo({0, 1, 0}, dir);
  // Turn the leaf about its own axis so that its flat side faces up as far as it can.
  Vec3 flat = q * Vec3{0, 0, 1};
  Vec3 want = (Vec3{0, 1, 0} - dir * dir.y).Normalized();
  if (want.Length() > 0.5f)
    q = Quat::AngleAxis(std::atan2(dir.Dot(flat.Cross(want)), flat.Dot(want)) * Engine::Rad2Deg, dir) * q;
  MB::Transform(m, p + dir * (length * 0.5f), q);
  return m;
}

// A handle loop standing in the xy plane: a torus arc centred on the direction facingDeg (0 is +x, 90 is +y).
MeshData Handle(Vec3 centre, float major, float minor, float arcDeg, float facingDeg, Color c) {
  MeshData m = MB::Torus(major, minor, c, 14, 6, arcDeg);
  // The arc runs from +x towards +z; standing it up maps its angles u to -u in the xy plane.
  MB::Transform(m, {}, Quat::AngleAxis(90.0f, {1, 0, 0}));
  MB::Transform(m, centre, Quat::AngleAxis(facingDeg + arcDeg * 0.5f, {0, 0, 1}));
  return m;
}

// Deterministic pseudo-random value in [0, 1) for decoration placement.
float Hash(int i, int salt) {
  uint32_t x = static_cast<uint32_t>(i) * 747796405u + static_cast<uint32_t>(salt) * 2891336453u + 12345u;
  x ^= x >> 16;
  x *= 2246822519u;
  x ^= x >> 13;
  x *= 3266489917u;
  x ^= x >> 16;
  return static_cast<float>(x & 0xFFFFFF) / 16777216.0f;
}

// Points of the classic two-lobed seam of a tennis ball or baseball on a sphere of radius r.
std::vector<Vec3> SeamPath(float r, int points) {
  const float a = 0.7f, b = 0.3f, c = 2.0f * std::sqrt(a * b);
  std::vector<Vec3> path;
  for (int i = 0; i <= points; ++i) {
    float t = 2.0f * Pi * static_cast<float>(i) / static_cast<float>(points);
    path.push_back(Vec3{a * std::cos(t) + b * std::cos(3 * t), c * std::sin(2 * t),
                        a * std::sin(t) - b * std::sin(3 * t)} *
                   r);
  }
  return path;
}

std::vector<Vec2> Circle(float r, int n, float startDeg = 0) {
  std::vector<Vec2> out;
  for (int i = 0; i < n; ++i) {
    float a = (startDeg + 360.0f * static_cast<float>(i) / static_cast<float>(n)) * Engine::Deg2Rad;
    out.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return out;
}

// ---- Fruit and vegetables ----

MeshData Apple() {
  MeshData m;
  Add(m, MB::Lathe({{0, 0.012f},
                    {0.05f, 0},
                    {0.1f, 0.025f},
                    {0.122f, 0.085f},
                    {0.118f, 0.15f},
                    {0.09f, 0.2f},
                    {0.04f, 0.208f},
                    {0, 0.19f}},
                   Pal::Red, 20, 60));
  Add(m, MB::Cylinder(0.008f, 0.006f, 0.07f, Pal::Brown, 6, true, At({0.005f, 0.22f, 0}, {0, 0, -12})));
  Add(m, Leaf({0.012f, 0.235f, 0}, {1, 0.35f, -0.2f}, 0.08f));
  return m;
}

MeshData Pear() {
  MeshData m;
  Add(m, MB::Lathe({{0, 0},
                    {0.06f, 0.004f},
                    {0.095f, 0.04f},
                    {0.102f, 0.085f},
                    {0.085f, 0.135f},
                    {0.058f, 0.18f},
                    {0.047f, 0.22f},
                    {0.034f, 0.258f},
                    {0, 0.272f}},
                   Color::Hex(0xC9DB4E), 18, 60));
  Add(m, MB::Cylinder(0.008f, 0.006f, 0.06f, Pal::Brown, 6, true, At({-0.008f, 0.295f, 0}, {0, 0, 15})));
  Add(m, Leaf({-0.01f, 0.3f, 0}, {-1, 0.4f, -0.3f}, 0.08f));
  return m;
}

MeshData Banana() {
  MeshData m;
  std::vector<Vec3> path;
  std::vector<float> radii;
  const int n = 14;
  for (int i = 0; i <= n; ++i) {
    float t = static_cast<float>(i) / n;
    float a = (-42.0f + 84.0f * t) * Engine::Deg2Rad;
    path.push_back({0.3f * std::sin(a), 0.05f * std::sin(Pi * t), -0.3f * std::cos(a)});
    radii.push_back(0.012f + 0.036f * std::pow(std::max(0.0f, std::sin(Pi * t)), 0.6f));
  }
  Add(m, MB::Sweep(path, radii, Pal::Yellow, 7));
  // Brown tips at both ends.
  Vec3 d0 = (path[0] - path[1]).Normalized(), d1 = (path[n] - path[n - 1]).Normalized();
  Add(m, MB::Cylinder(0.012f, 0.009f, 0.03f, Pal::Brown, 6, true, Along(path[0] + d0 * 0.012f, d0)));
  Add(m, MB::Cylinder(0.012f, 0.01f, 0.05f, Color::Hex(0x9A7A3A), 6, true, Along(path[n] + d1 * 0.022f, d1)));
  return m;
}

MeshData Cherries() {
  MeshData m;
  const Vec3 joint{0.02f, 0.2f, 0.0f};
  for (int side = -1; side <= 1; side += 2) {
    Vec3 c{0.058f * side, 0.055f, side * 0.015f};
    Add(m, MB::Sphere(0.056f, Pal::Cherry, 14, 10, At(c)));
    std::vector<Vec3> stem;
    for (int i = 0; i <= 6; ++i) {
      float t = i / 6.0f;
      Vec3 p = Vec3::Lerp(c + Vec3{0, 0.05f, 0}, joint, t);
      p.x += side * 0.025f * std::sin(Pi * t);
      stem.push_back(p);
    }
    Add(m, MB::Sweep(stem, {0.006f}, Color::Hex(0x6D8A2E), 5));
  }
  Add(m, Leaf(joint, {1, 0.3f, -0.3f}, 0.09f));
  return m;
}

MeshData Lemon() {
  MeshData m;
  Add(m, MB::Lathe({{0, 0},
                    {0.016f, 0.008f},
                    {0.05f, 0.03f},
                    {0.08f, 0.075f},
                    {0.088f, 0.13f},
                    {0.08f, 0.185f},
                    {0.05f, 0.23f},
                    {0.016f, 0.252f},
                    {0, 0.26f}},
                   Pal::Lemon, 18, 60, At({}, {0, 0, 90})));
  Add(m,
      MB::Cylinder(0.007f, 0.005f, 0.012f, Color::Hex(0x8DB33A), 6, true, At({-0.262f, 0, 0}, {0, 0, 90})));
  Add(m, Leaf({-0.262f, 0.004f, 0}, {-0.3f, 0.5f, -1.0f}, 0.08f));
  return m;
}

MeshData OrangeFruit() {
  MeshData m;
  Add(m, MB::Sphere(0.115f, Pal::Orange, 20, 14));
  Add(m, MB::Cylinder(0.014f, 0.012f, 0.015f, Color::Hex(0x6D8A2E), 6, true, At({0, 0.118f, 0})));
  Add(m, Leaf({0.01f, 0.12f, 0}, {1, 0.25f, -0.6f}, 0.09f));
  return m;
}

MeshData Strawberry() {
  MeshData m;
  const std::vector<Vec2> prof{{0, 0},           {0.03f, 0.015f}, {0.068f, 0.07f}, {0.09f, 0.14f},
                               {0.086f, 0.185f}, {0.06f, 0.208f}, {0, 0.212f}};
  Add(m, MB::Lathe(prof, Pal::Red, 18, 60));
  for (int ring = 0; ring < 4; ++ring) {
    float y = 0.045f + 0.042f * ring;
    float r = ProfileRadius(prof, y);
    for (int k = 0; k < 7; ++k) {
      float a = (k + 0.5f * (ring % 2)) * 2.0f * Pi / 7.0f;
      Vec3 n{std::cos(a), 0.25f, std::sin(a)};
      Add(m, MB::Ellipsoid({0.006f, 0.01f, 0.004f}, Pal::Lemon, 4, 3,
                           {Vec3{r * std::cos(a), y, r * std::sin(a)}, FromTo({0, 0, 1}, n), {1, 1, 1}}));
    }
  }
  for (int k = 0; k < 6; ++k) {
    float a = k * 2.0f * Pi / 6.0f;
    Add(m, Leaf({0, 0.205f, 0}, {std::cos(a), 0.25f, std::sin(a)}, 0.075f));
  }
  Add(m, MB::Cylinder(0.007f, 0.005f, 0.04f, Pal::Leaf, 6, true, At({0, 0.225f, 0})));
  MB::Transform(m, {}, {}, {1.15f, 1.15f, 1.15f});
  return m;
}

MeshData Grapes() {
  MeshData m;
  const int rows[] = {4, 3, 3, 2, 1};
  const float r = 0.04f;
  for (int row = 0; row < 5; ++row) {
    int count = rows[row];
    for (int k = 0; k < count; ++k) {
      float x = (k - (count - 1) * 0.5f) * r * 1.75f;
      float z = ((k + row) % 2 == 0 ? -1.0f : 1.0f) * 0.018f;
      Add(m, MB::Sphere(r, Pal::Grape, 9, 6, At({x, 0.24f - row * r * 1.55f, z})));
    }
  }
  Add(m, MB::Cylinder(0.008f, 0.006f, 0.06f, Pal::Brown, 6, true, At({0, 0.29f, 0}, {0, 0, 10})));
  Add(m, Leaf({0.0f, 0.28f, 0}, {1, 0.5f, -0.4f}, 0.11f, Pal::Green));
  return m;
}

MeshData Watermelon() {
  MeshData m;
  auto half = [](float r) {
    std::vector<Vec2> out;
    for (int i = 0; i <= 16; ++i) {
      float a = Pi * i / 16.0f;
      out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
  };
  // Outlines lie in x/z; standing them up turns z into height and thickness into depth.
  const MeshTransform stand = At({}, {-90, 0, 0});
  Add(m, MB::Prism(half(0.22f), 0.06f, Pal::DarkGreen, stand));
  Add(m, MB::Prism(half(0.203f), 0.07f, Color::Hex(0xE9F5C9), At({0, 0.004f, 0}, {-90, 0, 0})));
  Add(m, MB::Prism(half(0.19f), 0.08f, Color::Hex(0xFF5A5F), At({0, 0.006f, 0}, {-90, 0, 0})));
  for (int side = -1; side <= 1; side += 2) {
    for (int k = 0; k < 7; ++k) {
      float a = Pi * (0.14f + 0.72f * k / 6.0f);
      float rr = (k % 2 == 0) ? 0.11f : 0.14f;
      Add(m, MB::Ellipsoid({0.008f, 0.013f, 0.004f}, Pal::Black, 6, 4,
                           At({rr * std::cos(a), 0.006f + rr * std::sin(a), side * 0.04f},
                              {0, 0, (a - Pi / 2) * Engine::Rad2Deg})));
    }
  }
  return m;
}

MeshData Pineapple() {
  MeshData m;
  const std::vector<Vec2> prof{{0, 0},         {0.06f, 0.004f}, {0.094f, 0.05f}, {0.1f, 0.11f},
                               {0.09f, 0.17f}, {0.06f, 0.21f},  {0, 0.22f}};
  Add(m, MB::Lathe(prof, Color::Hex(0xF2B33D), 16, 60));
  for (int ring = 0; ring < 6; ++ring) {
    float y = 0.025f + 0.033f * ring;
    float r = ProfileRadius(prof, y);
    for (int k = 0; k < 8; ++k) {
      float a = (k + 0.5f * (ring % 2)) * 2.0f * Pi / 8.0f;
      Add(m, MB::Ellipsoid({0.011f, 0.011f, 0.006f}, Color::Hex(0xB9781F), 4, 2,
                           {Vec3{r * std::cos(a), y, r * std::sin(a)},
                            FromTo({0, 0, 1}, {std::cos(a), 0, std::sin(a)}),
                            {1, 1, 1}}));
    }
  }
  for (int k = 0; k < 7; ++k) {
    float a = k * 2.0f * Pi / 7.0f;
    float tilt = (k % 2 == 0) ? 0.5f : 0.22f;
    float len = (k % 2 == 0) ? 0.15f : 0.2f;
    Add(m, Leaf({0, 0.205f, 0}, {tilt * std::cos(a), 1, tilt * std::sin(a)}, len, Pal::Green));
  }
  return m;
}

MeshData Carrot() {
  MeshData m;
  const std::vector<Vec2> prof{{0, 0},         {0.01f, 0.015f}, {0.045f, 0.24f},
                               {0.058f, 0.3f}, {0.05f, 0.322f}, {0, 0.326f}};
  MeshData body = MB::Lathe(prof, Pal::Orange, 14, 50);
  for (int k = 0; k < 5; ++k) {
    float y = 0.07f + 0.045f * k;
    Add(body, MB::Torus(ProfileRadius(prof, y), 0.004f, Color::Hex(0xE5801A), 12, 4, 360, At({0, y, 0})));
  }
  for (int k = -1; k <= 1; ++k) {
    Vec3 dir{0.25f * k, 1, 0.25f * (k == 0 ? 1 : -0.5f)};
    Add(body, MB::Cylinder(0.006f, 0.005f, 0.05f, Pal::Leaf, 5, true,
                           Along(Vec3{0, 0.32f, 0} + dir.Normalized() * 0.025f, dir)));
    Add(body, Leaf(Vec3{0, 0.32f, 0} + dir.Normalized() * 0.04f, dir, 0.1f, Pal::Green));
  }
  MB::Transform(body, {}, Quat::Euler({0, 0, -90}));
  Add(m, body);
  return m;
}

MeshData Mushroom() {
  MeshData m;
  Add(m, MB::Lathe({{0, 0}, {0.046f, 0}, {0.05f, 0.01f}, {0.042f, 0.06f}, {0.04f, 0.1f}, {0, 0.1f}},
                   Pal::Cream, 14, 50));
  std::vector<Vec2> cap{{0, 0.082f}};
  for (int i = 0; i <= 8; ++i) {
    float a = 0.5f * Pi * (1 - i / 8.0f);
    cap.push_back({0.13f * std::sin(a), 0.088f + 0.105f * std::cos(a)});
  }
  Add(m, MB::Lathe(cap, Pal::Red, 20, 50));
  const float polar[] = {0.35f, 0.75f, 0.75f, 0.75f, 0.75f, 1.15f, 1.15f, 1.15f, 1.15f, 1.15f};
  for (int k = 0; k < 10; ++k) {
    float az = (k == 0) ? 0.0f : (k * 2.3f + (k > 4 ? 0.6f : 0.0f));
    auto [p, n] = OnEllipsoid({0, 0.088f, 0}, {0.13f, 0.105f, 0.13f}, polar[k], az);
    float s = k == 0 ? 0.024f : 0.018f;
    Add(m, MB::Ellipsoid({s, 0.006f, s}, Pal::White, 8, 4, {p, FromTo({0, 1, 0}, n), {1, 1, 1}}));
  }
  return m;
}

MeshData Corn() {
  MeshData m;
  MeshData cob = MB::Capsule(0.055f, 0.32f, Color::Hex(0xFFD23F), 12, 4);
  PaintFaces(cob, [](Vec3 c, Color) {
    int band = static_cast<int>(std::floor((c.y + 1) * 60.0f));
    int seg = static_cast<int>(std::floor((std::atan2(c.z, c.x) + Pi) / (2 * Pi) * 12.0f));
    return ((band + seg) % 2 == 0) ? Color::Hex(0xFFD23F) : Color::Hex(0xFFE27A);
  });
  Add(m, cob);
  for (int k = 0; k < 3; ++k) {
    float a = k * 2.0f * Pi / 3.0f + 0.4f;
    Vec3 off{0.05f * std::cos(a), -0.17f, 0.05f * std::sin(a)};
    Add(m, MB::Ellipsoid({0.04f, 0.13f, 0.012f}, Pal::Green, 8, 8,
                         {off,
                          FromTo({0, 1, 0}, Vec3{std::cos(a) * 0.2f, 1, std::sin(a) * 0.2f}) *
                              Quat::AngleAxis(a * Engine::Rad2Deg + 90, {0, 1, 0}),
                          {1, 1, 1}}));
  }
  Add(m, MB::Cylinder(0.02f, 0.015f, 0.05f, Color::Hex(0x9BC25A), 8, true, At({0, -0.29f, 0})));
  MB::Transform(m, {}, Quat::Euler({0, 0, 90}));
  return m;
}

// ---- Food ----

MeshData Donut() {
  MeshData m;
  Add(m, MB::Torus(0.1f, 0.052f, Pal::Dough, 22, 10));
  Add(m, MB::Torus(0.1f, 0.053f, Pal::Pink, 22, 10, 360, At({0, 0.02f, 0}, {}, {1, 0.62f, 1})));
  const Color sprinkles[] = {Pal::White, Pal::Yellow, Pal::Blue, Pal::Teal, Pal::Purple};
  for (int k = 0; k < 16; ++k) {
    float a = k * 2.0f * Pi / 16.0f + 0.3f * Hash(k, 1);
    float rr = 0.1f + 0.035f * (Hash(k, 2) - 0.5f) * 2.0f;
    float y = 0.02f + 0.6f * std::sqrt(std::max(0.0f, 0.053f * 0.053f - (rr - 0.1f) * (rr - 0.1f)));
    Add(m, MB::Box({0.022f, 0.007f, 0.007f}, sprinkles[k % 5],
                   At({rr * std::cos(a), y + 0.002f, rr * std::sin(a)}, {0, Hash(k, 3) * 180, 0})));
  }
  return m;
}

MeshData Burger() {
  MeshData m;
  const Color bun = Color::Hex(0xE9A24F);
  Add(m, MB::Lathe({{0, 0}, {0.13f, 0}, {0.148f, 0.014f}, {0.15f, 0.035f}, {0, 0.035f}}, bun, 20, 50));
  Add(m, MB::Cylinder(0.155f, 0.155f, 0.014f, Color::Hex(0x7ACC3F), 14, true, At({0, 0.04f, 0})));
  Add(m, MB::Lathe({{0, 0}, {0.15f, 0}, {0.156f, 0.02f}, {0.15f, 0.04f}, {0, 0.04f}}, Color::Hex(0x7A3E22),
                   20, 50, At({0, 0.046f, 0})));
  Add(m, MB::Box({0.24f, 0.012f, 0.24f}, Pal::Yellow, At({0, 0.09f, 0}, {0, 45, 0})));
  Add(m, MB::Cylinder(0.13f, 0.13f, 0.016f, Color::Hex(0xF0443A), 16, true, At({0, 0.103f, 0})));
  std::vector<Vec2> top{{0, 0}, {0.152f, 0}};
  for (int i = 1; i <= 7; ++i) {
    float a = 0.5f * Pi * i / 7.0f;
    top.push_back({0.152f * std::cos(a), 0.1f * std::sin(a)});
  }
  Add(m, MB::Lathe(top, bun, 20, 50, At({0, 0.112f, 0})));
  for (int k = 0; k < 12; ++k) {
    float polar = 0.35f + 0.7f * Hash(k, 5);
    float az = k * 2.4f;
    auto [p, n] = OnEllipsoid({0, 0.112f, 0}, {0.152f, 0.1f, 0.152f}, polar, az);
    Add(m, MB::Ellipsoid({0.008f, 0.004f, 0.014f}, Pal::Cream, 6, 3,
                         {p, FromTo({0, 1, 0}, n) * Quat::AngleAxis(az * 60, {0, 1, 0}), {1, 1, 1}}));
  }
  return m;
}

MeshData Cupcake() {
  MeshData m;
  MeshData wrap = MB::Lathe({{0, 0}, {0.075f, 0}, {0.1f, 0.11f}, {0, 0.11f}}, Pal::Sky, 16, 30);
  PaintFaces(wrap, [](Vec3 c, Color cur) {
    if (c.y > 0.109f || c.y < 0.001f) return cur;
    int seg = static_cast<int>(std::floor((std::atan2(c.z, c.x) + Pi) / (2 * Pi) * 16.0f));
    return seg % 2 == 0 ? Pal::Sky : Color::Hex(0x5CB3F0);
  });
  Add(m, wrap);
  Add(m, MB::Torus(0.08f, 0.04f, Pal::Pink, 18, 8, 360, At({0, 0.125f, 0})));
  Add(m, MB::Torus(0.056f, 0.034f, Pal::Pink, 16, 8, 360, At({0, 0.17f, 0})));
  Add(m, MB::Torus(0.032f, 0.027f, Pal::Pink, 12, 8, 360, At({0, 0.207f, 0})));
  Add(m, MB::Cone(0.03f, 0.05f, Pal::Pink, 12, At({0, 0.235f, 0})));
  Add(m, MB::Sphere(0.026f, Pal::Cherry, 10, 8, At({0, 0.27f, 0})));
  Add(m, MB::Cylinder(0.003f, 0.003f, 0.04f, Pal::Brown, 4, true, At({0.01f, 0.3f, 0}, {0, 0, -25})));
  const Color sprinkles[] = {Pal::White, Pal::Yellow, Pal::Blue, Pal::Teal};
  for (int k = 0; k < 10; ++k) {
    float a = k * 2.0f * Pi / 10.0f;
    float y = k % 2 == 0 ? 0.145f : 0.188f;
    float rr = k % 2 == 0 ? 0.094f : 0.066f;
    Add(m, MB::Box({0.018f, 0.006f, 0.006f}, sprinkles[k % 4],
                   At({rr * std::cos(a), y, rr * std::sin(a)}, {0, k * 47.0f, 20})));
  }
  return m;
}

MeshData IceCream() {
  MeshData m;
  MeshData cone = MB::Cone(0.068f, 0.22f, Color::Hex(0xE0A458), 16, At({0, 0.11f, 0}, {180, 0, 0}));
  PaintFaces(cone, [](Vec3 c, Color) {
    float a = (std::atan2(c.z, c.x) + Pi) / (2 * Pi);
    int u = static_cast<int>(std::floor(a * 8 + c.y * 30));
    int v = static_cast<int>(std::floor(a * 8 - c.y * 30 + 100));
    return ((u + v) % 2 == 0) ? Color::Hex(0xE0A458) : Color::Hex(0xC98A3F);
  });
  Add(m, cone);
  Add(m, MB::Torus(0.066f, 0.014f, Pal::Mint, 18, 6, 360, At({0, 0.225f, 0})));
  Add(m, MB::Sphere(0.074f, Pal::Mint, 16, 10, At({0, 0.26f, 0})));
  Add(m, MB::Sphere(0.066f, Pal::Pink, 16, 10, At({0, 0.345f, 0})));
  Add(m, MB::Sphere(0.022f, Pal::Cherry, 10, 8, At({0, 0.418f, 0})));
  Add(m, MB::Cylinder(0.003f, 0.003f, 0.035f, Pal::Brown, 4, true, At({0.008f, 0.45f, 0}, {0, 0, -20})));
  return m;
}

MeshData PizzaSlice() {
  MeshData m;
  const std::vector<Vec2> tri{{0, -0.22f}, {0.15f, 0.13f}, {-0.15f, 0.13f}};
  Add(m, MB::Prism(tri, 0.02f, Color::Hex(0xE8B56A), At({0, 0.01f, 0})));
  Add(m, MB::Prism({{0, -0.205f}, {0.138f, 0.125f}, {-0.138f, 0.125f}}, 0.012f, Color::Hex(0xFFC93F),
                   At({0, 0.025f, 0})));
  std::vector<Vec3> crust;
  for (int i = 0; i <= 8; ++i) {
    float t = i / 8.0f;
    crust.push_back({-0.155f + 0.31f * t, 0.03f, 0.135f + 0.02f * std::sin(Pi * t)});
  }
  Add(m,
      MB::Sweep(crust, {0.02f, 0.03f, 0.032f, 0.033f, 0.033f, 0.033f, 0.032f, 0.03f, 0.02f}, Pal::Dough, 8));
  const Vec2 pep[] = {{0, -0.1f}, {-0.05f, 0.02f}, {0.055f, 0.04f}, {0.0f, 0.085f}};
  for (Vec2 p : pep)
    Add(m, MB::Cylinder(0.03f, 0.03f, 0.008f, Color::Hex(0xD63B2F), 12, true, At({p.x, 0.033f, p.y})));
  const Vec2 basil[] = {{0.02f, -0.04f}, {-0.07f, 0.085f}, {0.08f, 0.095f}};
  for (Vec2 p : basil)
    Add(m,
        MB::Ellipsoid({0.016f, 0.004f, 0.009f}, Pal::Leaf, 6, 3, At({p.x, 0.033f, p.y}, {0, p.x * 900, 0})));
  return m;
}

MeshData Cheese() {
  MeshData m;
  const Color cheese = Color::Hex(0xFFD54A), hole = Color::Hex(0xE9A93A);
  const std::vector<Vec2> tri{{0.16f, -0.15f}, {0.16f, 0.15f}, {-0.17f, 0.0f}};
  Add(m, MB::Prism(tri, 0.14f, cheese));
  const Vec3 topHoles[] = {{0.07f, 0, -0.05f}, {0.02f, 0, 0.04f}, {0.11f, 0, 0.07f}, {-0.06f, 0, 0.0f}};
  const float topSize[] = {0.028f, 0.02f, 0.016f, 0.015f};
  for (int k = 0; k < 4; ++k)
    Add(m, MB::Cylinder(topSize[k], topSize[k], 0.004f, hole, 12, true, At(topHoles[k] + Vec3{0, 0.07f, 0})));
  // Holes on the two long sides facing the camera and the side.
  Vec3 edge = Vec3{0.16f, 0, -0.15f} - Vec3{-0.17f, 0, 0};
  Vec3 out = Vec3{edge.z, 0, -edge.x}.Normalized() * -1.0f;
  if (out.z > 0) out = -out;
  const float along[] = {0.3f, 0.55f, 0.8f};
  const float height[] = {-0.02f, 0.03f, -0.03f};
  const float size[] = {0.02f, 0.016f, 0.024f};
  for (int k = 0; k < 3; ++k) {
    Vec3 p = Vec3{-0.17f, height[k], 0} + edge * along[k];
    Add(m, MB::Cylinder(size[k], size[k], 0.004f, hole, 12, true, Along(p, out)));
  }
  Add(m, MB::Cylinder(0.022f, 0.022f, 0.004f, hole, 12, true, Along({0.16f, -0.01f, 0.03f}, {1, 0, 0})));
  Add(m, MB::Cylinder(0.014f, 0.014f, 0.004f, hole, 12, true, Along({0.16f, 0.035f, -0.07f}, {1, 0, 0})));
  return m;
}

MeshData Egg() {
  MeshData m;
  Add(m, MB::Lathe({{0, 0},
                    {0.04f, 0.005f},
                    {0.068f, 0.035f},
                    {0.078f, 0.08f},
                    {0.073f, 0.13f},
                    {0.054f, 0.178f},
                    {0.03f, 0.203f},
                    {0, 0.212f}},
                   Color::Hex(0xFFF1DC), 18, 60, At({0, 0.06f, 0})));
  Add(m, MB::Lathe({{0, 0},
                    {0.05f, 0},
                    {0.05f, 0.012f},
                    {0.02f, 0.03f},
                    {0.02f, 0.05f},
                    {0.07f, 0.07f},
                    {0.082f, 0.12f},
                    {0.074f, 0.12f},
                    {0.06f, 0.085f},
                    {0, 0.08f}},
                   Pal::Red, 18, 40));
  return m;
}

MeshData Croissant() {
  MeshData m;
  std::vector<Vec3> path;
  std::vector<float> radii;
  // Seven rolled layers of three path segments each, every layer bulging between its seams.
  const int layers = 7, perLayer = 3, n = layers * perLayer;
  const float startDeg = -105.0f, spanDeg = 210.0f;
  for (int i = 0; i <= n; ++i) {
    float t = static_cast<float>(i) / n;
    float a = (startDeg + spanDeg * t) * Engine::Deg2Rad;
    path.push_back({0.15f * std::sin(a), 0.0f, -0.15f * std::cos(a)});
    float bulge = std::pow(std::max(0.0f, std::sin(Pi * t)), 0.8f);
    float ridge = (i % perLayer == 0) ? 0.86f : 1.04f;
    radii.push_back(0.012f + 0.062f * bulge * ridge);
  }
  MeshData body = MB::Sweep(path, radii, Color::Hex(0xE49B43), 12);
  PaintFaces(body, [&](Vec3 c, Color) {
    float deg = std::atan2(c.x, -c.z) * Engine::Rad2Deg;
    int seg = static_cast<int>(std::floor((deg - startDeg) / spanDeg * n));
    return (seg / perLayer) % 2 == 0 ? Color::Hex(0xE49B43) : Color::Hex(0xF2C27A);
  });
  Add(m, body);
  MB::Transform(m, {}, {}, {1, 0.7f, 1});
  return m;
}

MeshData Candy() {
  MeshData m;
  // Striped lengthwise: built standing so that the stripes follow its slices, then laid along x.
  MeshData body = MB::Ellipsoid({0.062f, 0.075f, 0.062f}, Pal::HotPink, 16, 10);
  PaintFaces(body, [](Vec3 c, Color) {
    int seg = static_cast<int>(std::floor((std::atan2(c.z, c.x) + Pi) / (2 * Pi) * 16.0f));
    return seg % 2 == 0 ? Pal::HotPink : Pal::White;
  });
  MB::Transform(body, {}, Quat::Euler({0, 0, 90}));
  Add(m, body);
  for (int side = -1; side <= 1; side += 2) {
    Add(m, MB::Sphere(0.016f, Pal::HotPink, 8, 6, At({side * 0.082f, 0, 0})));
    Add(m, MB::Cylinder(0.012f, 0.05f, 0.065f, Pal::Pink, 10, true,
                        Along({side * 0.12f, 0, 0}, {side * 1.0f, 0, 0})));
  }
  return m;
}

MeshData Lollipop() {
  MeshData m;
  Add(m, MB::Lathe({{0, 0}, {0.1f, 0}, {0.11f, 0.018f}, {0.1f, 0.036f}, {0, 0.036f}}, Pal::HotPink, 18, 50,
                   At({0, -0.018f, 0})));
  // The swirl: a white spiral laid over the top face.
  std::vector<Vec3> swirl;
  for (int i = 0; i <= 54; ++i) {
    float t = i / 54.0f;
    float a = t * 2 * Pi * 2.75f;
    float r = 0.012f + 0.082f * t;
    swirl.push_back({r * std::cos(a), 0.017f, r * std::sin(a)});
  }
  Add(m, MB::Sweep(swirl, {0.009f}, Pal::White, 5));
  Add(m, MB::Cylinder(0.009f, 0.009f, 0.2f, Pal::White, 8, true, Along({0, 0, -0.16f}, {0, 0, -1})));
  Add(m, MB::Torus(0.02f, 0.008f, Pal::Sky, 10, 5, 360, Along({0, 0, -0.12f}, {0, 0, 1})));
  return m;
}

MeshData Cookie() {
  MeshData m;
  Add(m, MB::Lathe({{0, 0}, {0.15f, 0}, {0.162f, 0.02f}, {0.15f, 0.04f}, {0, 0.042f}}, Color::Hex(0xDDA25F),
                   22, 50));
  for (int k = 0; k < 11; ++k) {
    float a = k * 2.4f;
    float rr = 0.035f + 0.09f * std::sqrt(Hash(k, 7));
    Add(m, MB::Ellipsoid({0.017f, 0.01f, 0.015f}, Pal::Chocolate, 6, 4,
                         At({rr * std::cos(a), 0.042f, rr * std::sin(a)}, {0, k * 33.0f, 0})));
  }
  return m;
}

MeshData HotDog() {
  MeshData m;
  for (int side = -1; side <= 1; side += 2)
    Add(m,
        MB::Capsule(0.048f, 0.36f, Color::Hex(0xEDB06A), 12, 4, At({0, 0.045f, side * 0.042f}, {0, 0, 90})));
  Add(m, MB::Capsule(0.036f, 0.42f, Color::Hex(0xC9503A), 12, 4, At({0, 0.075f, 0}, {0, 0, 90})));
  std::vector<Vec3> mustard;
  for (int i = 0; i <= 24; ++i) {
    float t = i / 24.0f;
    mustard.push_back({-0.16f + 0.32f * t, 0.112f, 0.022f * std::sin(t * 2 * Pi * 5)});
  }
  Add(m, MB::Sweep(mustard, {0.008f}, Pal::Yellow, 5));
  return m;
}

MeshData Popsicle() {
  MeshData m;
  MeshData ice = MB::RoundedBox({0.15f, 0.055f, 0.23f}, 0.05f, Color::Hex(0x7FE0C0), 3, At({0, 0, 0.04f}));
  PaintFaces(ice, [](Vec3 c, Color cur) {
    float edge = 0.07f + 0.012f * std::sin(c.x * 70.0f);
    return c.z > edge ? Pal::Chocolate : cur;
  });
  Add(m, ice);
  Add(m, MB::RoundedBox({0.034f, 0.014f, 0.13f}, 0.012f, Color::Hex(0xE6C08A), 2, At({0, 0, -0.12f})));
  return m;
}

MeshData Macaron() {
  MeshData m;
  // Each shell: a ruffled foot, then the smooth dome.
  const std::vector<Vec2> foot{{0, 0}, {0.108f, 0}, {0.114f, 0.012f}, {0.108f, 0.022f}, {0, 0.022f}};
  const std::vector<Vec2> dome{{0, 0},          {0.11f, 0},      {0.108f, 0.016f},
                               {0.09f, 0.036f}, {0.05f, 0.046f}, {0, 0.048f}};
  const Color shell = Pal::Pink, ruffle = Color::Hex(0xF57AA8);
  Add(m, MB::Lathe(foot, ruffle, 20, 50, At({0, -0.028f, 0})));
  Add(m, MB::Lathe(dome, shell, 20, 50, At({0, -0.028f, 0}, {180, 0, 0})));
  Add(m, MB::Lathe({{0, 0}, {0.1f, 0}, {0.104f, 0.014f}, {0.1f, 0.028f}, {0, 0.028f}}, Color::Hex(0xFFFBF2),
                   20, 50, At({0, -0.014f, 0})));
  Add(m, MB::Lathe(foot, ruffle, 20, 50, At({0, 0.006f, 0})));
  Add(m, MB::Lathe(dome, shell, 20, 50, At({0, 0.028f, 0})));
  // Tipped back a little so that the filling shows from the playfield camera.
  MB::Transform(m, {}, Quat::Euler({35, 0, 0}));
  return m;
}

MeshData Pudding() {
  MeshData m;
  Add(m, MB::Lathe({{0, 0}, {0.13f, 0}, {0.135f, 0.008f}, {0.12f, 0.015f}, {0, 0.015f}}, Pal::White, 20, 50));
  MeshData flan =
      MB::Lathe({{0, 0}, {0.1f, 0}, {0.095f, 0.02f}, {0.075f, 0.1f}, {0.065f, 0.11f}, {0, 0.112f}},
                Color::Hex(0xFFD66B), 18, 35, At({0, 0.015f, 0}));
  PaintFaces(flan, [](Vec3 c, Color cur) {
    float a = std::atan2(c.z, c.x);
    float drip = 0.1f - 0.018f * (1 + std::cos(a * 6));
    return c.y > drip ? Color::Hex(0xA0521D) : cur;
  });
  Add(m, flan);
  Add(m, MB::Sphere(0.028f, Pal::White, 10, 8, At({0, 0.13f, 0}, {}, {1, 0.7f, 1})));
  Add(m, MB::Sphere(0.02f, Pal::Cherry, 10, 8, At({0, 0.16f, 0})));
  return m;
}

// ---- Toys ----

MeshData RubberDuck() {
  MeshData m;
  const Color duck = Color::Hex(0xFFD23F);
  Add(m, MB::Ellipsoid({0.13f, 0.085f, 0.1f}, duck, 18, 12, At({0.01f, 0.085f, 0})));
  Add(m, MB::Cone(0.04f, 0.07f, duck, 10, At({0.13f, 0.13f, 0}, {0, 0, -45})));
  Add(m, MB::Sphere(0.068f, duck, 16, 12, At({-0.07f, 0.195f, 0})));
  Add(m, MB::Ellipsoid({0.045f, 0.013f, 0.032f}, Pal::Orange, 10, 6, At({-0.135f, 0.19f, 0})));
  Add(m, MB::Ellipsoid({0.04f, 0.009f, 0.028f}, Color::Hex(0xF07E1F), 10, 6, At({-0.13f, 0.175f, 0})));
  for (int side = -1; side <= 1; side += 2) {
    Add(m, MB::Sphere(0.013f, Pal::Black, 8, 6, At({-0.11f, 0.215f, side * 0.045f})));
    Add(m, MB::Ellipsoid({0.06f, 0.035f, 0.012f}, Color::Hex(0xFFC61A), 10, 6,
                         At({0.03f, 0.1f, side * 0.095f}, {0, 0, 15})));
  }
  MB::Transform(m, {}, Quat::Euler({0, -35, 0}));
  return m;
}

MeshData TeddyBear() {
  MeshData m;
  const Color fur = Color::Hex(0xB9793F), light = Color::Hex(0xE8C08A);
  Add(m, MB::Sphere(0.11f, fur, 16, 10));
  for (int side = -1; side <= 1; side += 2) {
    Add(m, MB::Sphere(0.042f, fur, 10, 6, At({side * 0.082f, 0.082f, 0.01f})));
    Add(m, MB::Ellipsoid({0.025f, 0.025f, 0.01f}, light, 10, 6, At({side * 0.086f, 0.086f, -0.028f})));
    Add(m, MB::Sphere(0.013f, Pal::Black, 8, 6, At({side * 0.04f, 0.028f, -0.098f})));
  }
  Add(m, MB::Ellipsoid({0.052f, 0.04f, 0.035f}, light, 14, 8, At({0, -0.03f, -0.088f})));
  Add(m, MB::Ellipsoid({0.02f, 0.014f, 0.012f}, Pal::Black, 10, 6, At({0, -0.012f, -0.122f})));
  Add(m, MB::Box({0.004f, 0.02f, 0.004f}, Pal::Black, At({0, -0.04f, -0.123f})));
  Add(m, MB::Torus(0.03f, 0.012f, Pal::Red, 10, 6, 360, At({0, -0.1f, 0}, {}, {1, 0.5f, 1})));
  return m;
}

MeshData Dice() {
  MeshData m;
  const float s = 0.17f, h = s * 0.5f;
  Add(m, MB::RoundedBox({s, s, s}, 0.028f, Pal::Red, 3));
  // Pip layouts on a 3 x 3 grid, cells numbered 0..8 from the top-left.
  const std::vector<int> layouts[] = {{4},          {0, 8},          {0, 4, 8},
                                      {0, 2, 6, 8}, {0, 2, 4, 6, 8}, {0, 2, 3, 5, 6, 8}};
  struct Face {
    Vec3 normal, u, v;
    int value;
  };
  const Face faces[] = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 5},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 2},
                        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 3}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 4},
                        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 6}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1}};
  for (const Face& f : faces) {
    for (int cell : layouts[f.value - 1]) {
      float cu = (cell % 3 - 1) * 0.045f, cv = (1 - cell / 3) * 0.045f;
      float r = f.value == 1 ? 0.024f : 0.016f;
      Vec3 p = f.normal * (h - 0.0015f) + f.u * cu + f.v * cv;
      Add(m, MB::Cylinder(r, r, 0.006f, Pal::White, 8, true, Along(p, f.normal)));
    }
  }
  MB::Transform(m, {}, Quat::Euler({0, 20, 0}));
  return m;
}

MeshData ToyCar() {
  MeshData m;
  Add(m, MB::RoundedBox({0.38f, 0.085f, 0.2f}, 0.035f, Pal::Red, 2, At({0, 0.085f, 0})));
  Add(m, MB::RoundedBox({0.2f, 0.085f, 0.17f}, 0.035f, Pal::Red, 2, At({0.02f, 0.15f, 0})));
  Add(m, MB::Box({0.16f, 0.05f, 0.176f}, Color::Hex(0x9ED8FF), At({0.02f, 0.155f, 0})));
  Add(m, MB::Box({0.1f, 0.05f, 0.005f}, Color::Hex(0x9ED8FF), At({0.02f, 0.152f, 0})));
  Add(m, MB::Box({0.206f, 0.05f, 0.12f}, Color::Hex(0x9ED8FF), At({0.02f, 0.153f, 0})));
  for (int sx = -1; sx <= 1; sx += 2) {
    for (int sz = -1; sz <= 1; sz += 2) {
      Vec3 c{sx * 0.115f, 0.045f, sz * 0.095f};
      Add(m, MB::Cylinder(0.047f, 0.047f, 0.04f, Pal::Black, 14, true, Along(c, {0, 0, 1})));
      Add(m, MB::Cylinder(0.022f, 0.022f, 0.044f, Pal::Silver, 10, true, Along(c, {0, 0, 1})));
    }
    Add(m, MB::Sphere(0.016f, sx < 0 ? Pal::Yellow : Color::Hex(0xFF3B3B), 8, 6,
                      At({sx * 0.186f, 0.1f, 0.06f})));
    Add(m, MB::Sphere(0.016f, sx < 0 ? Pal::Yellow : Color::Hex(0xFF3B3B), 8, 6,
                      At({sx * 0.186f, 0.1f, -0.06f})));
  }
  return m;
}

MeshData Rocket() {
  MeshData m;
  MeshData body = MB::Lathe({{0, 0},
                             {0.048f, 0},
                             {0.06f, 0.05f},
                             {0.065f, 0.14f},
                             {0.06f, 0.21f},
                             {0.042f, 0.27f},
                             {0.018f, 0.305f},
                             {0, 0.315f}},
                            Pal::White, 18, 45);
  PaintFaces(body, [](Vec3 c, Color cur) { return c.y > 0.225f || c.y < 0.02f ? Pal::Red : cur; });
  Add(m, body);
  Add(m, MB::Cylinder(0.03f, 0.03f, 0.02f, Pal::Sky, 14, true, Along({0, 0.165f, -0.058f}, {0, 0, -1})));
  Add(m, MB::Torus(0.031f, 0.007f, Pal::Silver, 16, 6, 360, Along({0, 0.165f, -0.066f}, {0, 0, -1})));
  for (int k = 0; k < 3; ++k) {
    float yaw = 90.0f + 120.0f * k;
    MeshData fin = MB::Prism({{0.04f, -0.01f}, {0.115f, -0.03f}, {0.105f, 0.03f}, {0.05f, 0.11f}}, 0.014f,
                             Pal::Red, At({}, {-90, 0, 0}));
    MB::Transform(fin, {}, Quat::Euler({0, yaw, 0}));
    Add(m, fin);
  }
  Add(m, MB::Cone(0.04f, 0.07f, Pal::Orange, 12, At({0, -0.035f, 0}, {180, 0, 0})));
  Add(m, MB::Cone(0.024f, 0.05f, Pal::Yellow, 10, At({0, -0.035f, 0}, {180, 0, 0})));
  return m;
}

MeshData SpinningTop() {
  MeshData m;
  MeshData body = MB::Lathe({{0, 0},
                             {0.014f, 0.01f},
                             {0.09f, 0.07f},
                             {0.122f, 0.095f},
                             {0.12f, 0.112f},
                             {0.07f, 0.17f},
                             {0.024f, 0.2f},
                             {0, 0.2f}},
                            Pal::Purple, 20, 35);
  PaintFaces(body, [](Vec3 c, Color) {
    if (c.y > 0.09f && c.y < 0.115f) return Pal::Yellow;
    if (c.y >= 0.115f)
      return static_cast<int>(std::floor((c.y - 0.115f) / 0.024f)) % 2 == 0 ? Pal::HotPink : Pal::White;
    return Pal::Purple;
  });
  Add(m, body);
  Add(m, MB::Cylinder(0.016f, 0.016f, 0.07f, Pal::Teal, 10, true, At({0, 0.235f, 0})));
  Add(m, MB::Sphere(0.022f, Pal::Teal, 10, 8, At({0, 0.275f, 0})));
  Add(m, MB::Cone(0.012f, 0.02f, Pal::Grey, 8, At({0, 0.002f, 0}, {180, 0, 0})));
  MB::Transform(m, {}, Quat::Euler({0, 0, 18}));
  return m;
}

MeshData YoYo() {
  MeshData m;
  const std::vector<Vec2> half{{0, 0},          {0.09f, 0},     {0.105f, 0.015f},
                               {0.108f, 0.03f}, {0.1f, 0.045f}, {0, 0.045f}};
  for (int side = -1; side <= 1; side += 2) {
    Add(m, MB::Lathe(half, Pal::Blue, 20, 40, At({0, side * 0.012f, 0}, {side > 0 ? 0.0f : 180.0f, 0, 0})));
    Add(m, MB::Cylinder(0.05f, 0.05f, 0.004f, Pal::Yellow, 16, true, At({0, side * 0.058f, 0})));
    Add(m, MB::Cylinder(0.02f, 0.02f, 0.006f, Pal::Red, 10, true, At({0, side * 0.06f, 0})));
  }
  Add(m, MB::Cylinder(0.015f, 0.015f, 0.03f, Pal::White, 8, true));
  // The string leaves the gap between the halves and curls loosely on the floor beside the yo-yo.
  std::vector<Vec3> string{{0.015f, 0, 0}, {0.09f, 0, -0.02f}};
  for (int i = 0; i <= 10; ++i) {
    float a = Pi * (1.2f - 1.5f * i / 10.0f);
    string.push_back(Vec3{0.125f, 0, -0.05f} + Vec3{0.04f * std::cos(a), 0, 0.05f * std::sin(a)});
  }
  Add(m, MB::Sweep(string, {0.005f}, Pal::White, 5));
  Add(m, MB::Torus(0.02f, 0.005f, Pal::White, 10, 4, 360, At(string.back() + Vec3{0.012f, 0, -0.015f})));
  return m;
}

MeshData Brick() {
  MeshData m;
  const Color c = Pal::Blue;
  Add(m, MB::RoundedBox({0.3f, 0.11f, 0.15f}, 0.008f, c, 1));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 2; ++j)
      Add(m, MB::Cylinder(0.03f, 0.03f, 0.032f, c, 14, true,
                          At({-0.1125f + 0.075f * i, 0.07f, -0.0375f + 0.075f * j})));
  return m;
}

MeshData StackingRings() {
  MeshData m;
  Add(m, MB::Lathe({{0, 0}, {0.12f, 0}, {0.125f, 0.015f}, {0.12f, 0.03f}, {0, 0.03f}}, Pal::Wood, 18, 50));
  Add(m, MB::Cylinder(0.018f, 0.018f, 0.3f, Pal::Wood, 10, true, At({0, 0.17f, 0})));
  struct Ring {
    float major, minor, y;
    Color color;
  };
  const Ring rings[] = {{0.08f, 0.036f, 0.066f, Pal::Red},
                        {0.066f, 0.032f, 0.132f, Pal::Orange},
                        {0.054f, 0.029f, 0.191f, Pal::Yellow},
                        {0.043f, 0.026f, 0.244f, Pal::Green},
                        {0.034f, 0.023f, 0.292f, Pal::Blue}};
  for (const Ring& r : rings) Add(m, MB::Torus(r.major, r.minor, r.color, 16, 7, 360, At({0, r.y, 0})));
  Add(m, MB::Sphere(0.03f, Pal::Purple, 10, 6, At({0, 0.335f, 0})));
  return m;
}

MeshData Drum() {
  MeshData m;
  Add(m, MB::Cylinder(0.15f, 0.15f, 0.15f, Pal::Red, 22, true));
  Add(m, MB::Cylinder(0.146f, 0.146f, 0.006f, Pal::White, 22, true, At({0, 0.077f, 0})));
  Add(m, MB::Torus(0.152f, 0.012f, Pal::Gold, 24, 6, 360, At({0, 0.075f, 0})));
  Add(m, MB::Torus(0.152f, 0.012f, Pal::Gold, 24, 6, 360, At({0, -0.075f, 0})));
  std::vector<Vec3> zig;
  for (int i = 0; i <= 16; ++i) {
    float a = 2 * Pi * i / 16.0f;
    float y = (i % 2 == 0) ? 0.062f : -0.062f;
    zig.push_back({0.153f * std::cos(a), y, 0.153f * std::sin(a)});
  }
  Add(m, MB::Sweep(zig, {0.005f}, Pal::Gold, 4));
  for (int side = -1; side <= 1; side += 2) {
    Vec3 dir = Vec3{1, 0, side * 0.45f}.Normalized();
    Vec3 c{0.02f, 0.1f + (side > 0 ? 0.012f : 0.0f), 0};
    Add(m, MB::Cylinder(0.008f, 0.011f, 0.26f, Pal::Wood, 8, true, Along(c, dir)));
    Add(m, MB::Sphere(0.015f, Pal::Cream, 8, 6, At(c + dir * 0.13f)));
  }
  return m;
}

MeshData Balloon() {
  MeshData m;
  Add(m, MB::Lathe({{0, 0},
                    {0.03f, 0.012f},
                    {0.08f, 0.065f},
                    {0.1f, 0.135f},
                    {0.092f, 0.2f},
                    {0.058f, 0.245f},
                    {0, 0.258f}},
                   Pal::HotPink, 18, 60, At({0, 0.19f, 0})));
  Add(m, MB::Cone(0.018f, 0.025f, Pal::HotPink, 8, At({0, 0.182f, 0})));
  Add(m, MB::Ellipsoid({0.018f, 0.03f, 0.008f}, Color::Hex(0xFFD1E3), 8, 6,
                       At({-0.05f, 0.37f, -0.075f}, {20, 0, 30})));
  std::vector<Vec3> string;
  for (int i = 0; i <= 10; ++i) {
    float t = i / 10.0f;
    string.push_back({0.02f * std::sin(t * 2 * Pi), 0.17f - 0.17f * t, 0});
  }
  Add(m, MB::Sweep(string, {0.003f}, Pal::White, 4));
  return m;
}

MeshData Sailboat() {
  MeshData m;
  const std::vector<Vec2> hull{{-0.2f, 0},     {-0.14f, -0.065f}, {0.15f, -0.065f}, {0.2f, -0.035f},
                               {0.2f, 0.035f}, {0.15f, 0.065f},   {-0.14f, 0.065f}};
  Add(m, MB::Prism(hull, 0.05f, Pal::Red, At({0, 0.025f, 0})));
  Add(m, MB::Prism(hull, 0.014f, Pal::White, At({0, 0.057f, 0}, {}, {1.01f, 1, 1.03f})));
  Add(m, MB::Prism(hull, 0.01f, Pal::Wood, At({0, 0.069f, 0}, {}, {0.96f, 1, 0.9f})));
  Add(m, MB::Cylinder(0.008f, 0.007f, 0.3f, Pal::Wood, 8, true, At({0.03f, 0.22f, 0})));
  const MeshTransform standX = At({}, {-90, 0, 0});
  MeshData sail = MB::Prism({{0.02f, 0.09f}, {0.18f, 0.09f}, {0.02f, 0.35f}}, 0.008f, Pal::White, standX);
  Add(m, sail);
  Add(m, MB::Prism({{0.0f, 0.1f}, {-0.15f, 0.1f}, {0.0f, 0.3f}}, 0.008f, Pal::Sky, standX));
  Add(m, MB::Prism({{0.03f, 0.34f}, {0.03f, 0.38f}, {-0.04f, 0.36f}}, 0.006f, Pal::Yellow, standX));
  return m;
}

MeshData Crown() {
  MeshData m;
  const float r = 0.15f;
  Add(m,
      MB::Lathe({{r - 0.012f, 0}, {r + 0.006f, 0}, {r + 0.006f, 0.09f}, {r - 0.012f, 0.09f}, {r - 0.012f, 0}},
                Pal::Gold, 24, 40));
  Add(m, MB::Torus(r + 0.004f, 0.012f, Color::Hex(0xFFCD4D), 24, 6, 360, At({0, 0.008f, 0})));
  for (int k = 0; k < 7; ++k) {
    float a = k * 2 * Pi / 7 + 0.2f;
    Vec3 c{r * std::cos(a), 0.125f, r * std::sin(a)};
    Add(m, MB::Cone(0.034f, 0.08f, Pal::Gold, 8, At(c)));
    Add(m, MB::Sphere(0.016f, Color::Hex(0xFFE27A), 6, 4, At(c + Vec3{0, 0.045f, 0})));
    float ja = a + Pi / 7;
    Add(m, MB::Sphere(0.018f, k % 2 == 0 ? Color::Hex(0xE8304A) : Pal::Blue, 6, 4,
                      At({(r + 0.006f) * std::cos(ja), 0.05f, (r + 0.006f) * std::sin(ja)}, {}, {1, 1, 1})));
  }
  return m;
}

// ---- Tools ----

MeshData Hammer() {
  MeshData m;
  Add(m, MB::Cylinder(0.017f, 0.02f, 0.3f, Pal::Wood, 10, true, At({-0.01f, 0, 0}, {0, 0, 90})));
  Add(m, MB::Capsule(0.026f, 0.11f, Pal::Red, 10, 3, At({-0.13f, 0, 0}, {0, 0, 90})));
  Add(m, MB::RoundedBox({0.07f, 0.07f, 0.12f}, 0.01f, Pal::Grey, 1, At({0.15f, 0, 0.0f})));
  Add(m, MB::Cylinder(0.036f, 0.04f, 0.04f, Pal::Silver, 14, true, Along({0.15f, 0, -0.08f}, {0, 0, -1})));
  Add(m, MB::Wedge({0.06f, 0.05f, 0.09f}, Pal::Silver, At({0.15f, 0.0f, 0.1f}, {0, 180, 0})));
  return m;
}

MeshData Wrench() {
  MeshData m;
  const Color steel = Pal::Silver;
  Add(m, MB::RoundedBox({0.27f, 0.024f, 0.048f}, 0.01f, steel, 1));
  Add(m, MB::RoundedBox({0.14f, 0.03f, 0.054f}, 0.012f, Pal::Blue, 2, At({-0.01f, 0, 0})));
  Add(m, MB::Torus(0.042f, 0.019f, steel, 18, 6, 280, At({0.165f, 0, 0}, {0, 40, 0}, {1, 0.7f, 1})));
  Add(m, MB::Torus(0.036f, 0.016f, steel, 18, 6, 360, At({-0.17f, 0, 0}, {}, {1, 0.8f, 1})));
  return m;
}

MeshData Screwdriver() {
  MeshData m;
  MeshData handle = MB::Lathe(
      {{0, 0}, {0.034f, 0}, {0.042f, 0.02f}, {0.042f, 0.12f}, {0.034f, 0.16f}, {0.018f, 0.18f}, {0, 0.18f}},
      Pal::Red, 12, 35);
  PaintFaces(handle, [](Vec3 c, Color) {
    int seg = static_cast<int>(std::floor((std::atan2(c.z, c.x) + Pi) / (2 * Pi) * 12.0f));
    return c.y > 0.12f ? Pal::Yellow : (seg % 2 == 0 ? Pal::Red : Color::Hex(0xC92F2F));
  });
  Add(m, handle);
  Add(m, MB::Cylinder(0.009f, 0.009f, 0.24f, Pal::Silver, 8, true, At({0, 0.29f, 0})));
  Add(m, MB::Box({0.024f, 0.03f, 0.005f}, Pal::Silver, At({0, 0.42f, 0})));
  MB::Transform(m, {}, Quat::Euler({0, 0, -90}));
  return m;
}

MeshData Paintbrush() {
  MeshData m;
  Add(m, MB::Lathe({{0, 0}, {0.016f, 0}, {0.024f, 0.1f}, {0.024f, 0.2f}, {0.02f, 0.24f}, {0, 0.24f}},
                   Pal::Red, 10, 35));
  Add(m, MB::Cylinder(0.026f, 0.032f, 0.06f, Pal::Silver, 12, true, At({0, 0.27f, 0}, {}, {1, 1, 0.7f})));
  MeshData bristles = MB::Lathe({{0, 0}, {0.032f, 0}, {0.036f, 0.04f}, {0.026f, 0.1f}, {0, 0.13f}},
                                Color::Hex(0xF0D9A8), 12, 60, At({0, 0.3f, 0}, {}, {1, 1, 0.6f}));
  PaintFaces(bristles, [](Vec3 c, Color cur) { return c.y > 0.37f ? Pal::Blue : cur; });
  Add(m, bristles);
  MB::Transform(m, {}, Quat::Euler({0, 0, -90}));
  return m;
}

MeshData Pencil() {
  MeshData m;
  Add(m, MB::Prism(Circle(0.024f, 6, 30), 0.29f, Pal::Yellow, At({0, 0.145f, 0})));
  MeshData tip = MB::Cylinder(0.0235f, 0.0f, 0.07f, Pal::Tan, 6, true, At({0, 0.325f, 0}, {0, 30, 0}));
  PaintFaces(tip, [](Vec3 c, Color cur) { return c.y > 0.343f ? Pal::Black : cur; });
  Add(m, tip);
  Add(m, MB::Cylinder(0.025f, 0.025f, 0.03f, Pal::Silver, 12, true, At({0, -0.012f, 0})));
  Add(m, MB::Lathe({{0, 0}, {0.023f, 0}, {0.023f, 0.026f}, {0.018f, 0.034f}, {0, 0.034f}}, Pal::Pink, 12, 40,
                   At({0, -0.027f, 0}, {180, 0, 0})));
  MB::Transform(m, {}, Quat::Euler({0, 0, -90}));
  return m;
}

MeshData Magnet() {
  MeshData m;
  Add(m, MB::Torus(0.08f, 0.032f, Pal::Red, 18, 10, 180));
  for (int side = -1; side <= 1; side += 2) {
    Add(m,
        MB::Cylinder(0.032f, 0.032f, 0.1f, Pal::Red, 10, true, Along({side * 0.08f, 0, -0.05f}, {0, 0, -1})));
    Add(m, MB::Cylinder(0.032f, 0.032f, 0.045f, Pal::Silver, 10, true,
                        Along({side * 0.08f, 0, -0.122f}, {0, 0, -1})));
  }
  return m;
}

MeshData Flashlight() {
  MeshData m;
  Add(m, MB::Cylinder(0.038f, 0.038f, 0.22f, Pal::Blue, 14, true, At({0, 0.11f, 0})));
  Add(m, MB::Cylinder(0.038f, 0.062f, 0.06f, Pal::Blue, 16, true, At({0, 0.25f, 0})));
  Add(m, MB::Torus(0.062f, 0.008f, Pal::Silver, 18, 5, 360, At({0, 0.28f, 0})));
  Add(m, MB::Cylinder(0.056f, 0.056f, 0.006f, Color::Hex(0xFFF2A8), 16, true, At({0, 0.281f, 0})));
  Add(m, MB::RoundedBox({0.02f, 0.04f, 0.018f}, 0.006f, Pal::Yellow, 1, At({0, 0.17f, -0.038f})));
  for (int k = 0; k < 3; ++k)
    Add(m, MB::Torus(0.039f, 0.004f, Color::Hex(0x2E6BD6), 14, 4, 360, At({0, 0.03f + 0.03f * k, 0})));
  MB::Transform(m, {}, Quat::Euler({0, 0, -90}));
  return m;
}

MeshData Scissors() {
  MeshData m;
  for (int side = -1; side <= 1; side += 2) {
    MeshData half;
    Add(half,
        MB::Torus(0.036f, 0.011f, Pal::Orange, 16, 6, 360, At({-0.1f, 0, side * 0.038f}, {}, {1.15f, 1, 1})));
    Add(half,
        MB::Prism(
            {{-0.06f, side * 0.02f}, {0.0f, side * 0.01f}, {0.0f, -side * 0.008f}, {-0.07f, side * 0.008f}},
            0.012f, Pal::Orange));
    Add(half,
        MB::Prism(
            {{0.0f, -side * 0.008f}, {0.0f, side * 0.012f}, {0.17f, side * 0.0f}, {0.17f, -side * 0.004f}},
            0.006f, Pal::Silver, At({0, side * 0.004f, 0})));
    MB::Transform(half, {}, Quat::Euler({0, side * 10.0f, 0}));
    Add(m, half);
  }
  Add(m, MB::Cylinder(0.008f, 0.008f, 0.03f, Pal::Grey, 8, true));
  return m;
}

// ---- Sports ----

MeshData SoccerBall() {
  MeshData m;
  const float r = 0.115f;
  Add(m, MB::Sphere(r, Pal::White, 20, 14));
  const float phi = 1.618034f;
  const Vec3 ico[] = {{0, 1, phi},  {0, 1, -phi},  {0, -1, phi}, {0, -1, -phi}, {1, phi, 0},  {1, -phi, 0},
                      {-1, phi, 0}, {-1, -phi, 0}, {phi, 0, 1},  {phi, 0, -1},  {-phi, 0, 1}, {-phi, 0, -1}};
  for (Vec3 v : ico) {
    Vec3 d = v.Normalized();
    Add(m, MB::Cylinder(0.043f, 0.043f, 0.012f, Pal::Black, 5, true, Along(d * (r - 0.004f), d)));
  }
  MB::Transform(m, {}, Quat::Euler({20, 10, 0}));
  return m;
}

MeshData Basketball() {
  MeshData m;
  const float r = 0.125f;
  Add(m, MB::Sphere(r, Color::Hex(0xF5832A), 18, 12));
  const Color seam = Color::Hex(0x3A2A22);
  Add(m, MB::Torus(r, 0.004f, seam, 28, 4, 360, At({}, {90, 0, 0})));
  Add(m, MB::Torus(r, 0.004f, seam, 28, 4, 360, At({}, {0, 0, 90})));
  for (int side = -1; side <= 1; side += 2) {
    float off = 0.075f;
    float rr = std::sqrt(r * r - off * off);
    Add(m, MB::Torus(rr, 0.004f, seam, 24, 4, 360, Along({side * off, 0, 0}, {1, 0, 0})));
  }
  MB::Transform(m, {}, Quat::Euler({25, 30, 0}));
  return m;
}

MeshData TennisBall() {
  MeshData m;
  const float r = 0.082f;
  Add(m, MB::Sphere(r, Color::Hex(0xD7EC3A), 18, 12));
  Add(m, MB::Sweep(SeamPath(r + 0.001f, 48), {0.005f}, Pal::White, 5));
  MB::Transform(m, {}, Quat::Euler({30, 20, 0}));
  return m;
}

MeshData Baseball() {
  MeshData m;
  const float r = 0.092f;
  Add(m, MB::Sphere(r, Pal::White, 18, 12));
  std::vector<Vec3> seam = SeamPath(r, 48);
  Add(m, MB::Sweep(seam, {0.0035f}, Color::Hex(0xE04040), 4));
  for (size_t i = 0; i + 1 < seam.size(); i += 2) {
    Vec3 t = (seam[i + 1] - seam[i]).Normalized();
    Vec3 n = seam[i].Normalized();
    Vec3 side = t.Cross(n);
    Add(m, MB::Box({0.004f, 0.02f, 0.004f}, Color::Hex(0xE04040), Along(seam[i] * 1.005f, side + t * 0.5f)));
  }
  MB::Transform(m, {}, Quat::Euler({-20, 40, 0}));
  return m;
}

MeshData BowlingPin() {
  MeshData m;
  const std::vector<Vec2> prof{{0, 0},          {0.048f, 0},     {0.068f, 0.05f},  {0.078f, 0.1f},
                               {0.072f, 0.15f}, {0.05f, 0.2f},   {0.034f, 0.245f}, {0.037f, 0.29f},
                               {0.044f, 0.33f}, {0.04f, 0.365f}, {0.024f, 0.39f},  {0, 0.396f}};
  Add(m, MB::Lathe(prof, Pal::White, 18, 50));
  for (float y : {0.238f, 0.262f})
    Add(m, MB::Torus(ProfileRadius(prof, y), 0.006f, Pal::Red, 18, 5, 360, At({0, y, 0})));
  return m;
}

MeshData Dumbbell() {
  MeshData m;
  Add(m, MB::Cylinder(0.016f, 0.016f, 0.4f, Pal::Silver, 10, true, At({}, {0, 0, 90})));
  Add(m, MB::Cylinder(0.02f, 0.02f, 0.12f, Pal::Grey, 10, true, At({}, {0, 0, 90})));
  for (int side = -1; side <= 1; side += 2) {
    Add(m, MB::Prism(Circle(0.072f, 6), 0.045f, Pal::Purple, At({side * 0.1f, 0, 0}, {0, 0, 90})));
    Add(m, MB::Prism(Circle(0.058f, 6), 0.035f, Pal::HotPink, At({side * 0.14f, 0, 0}, {0, 0, 90})));
    Add(m, MB::Cylinder(0.022f, 0.022f, 0.02f, Pal::Silver, 10, true, At({side * 0.195f, 0, 0}, {0, 0, 90})));
  }
  return m;
}

MeshData HockeyPuck() {
  MeshData m;
  MeshData puck =
      MB::Lathe({{0, 0}, {0.095f, 0}, {0.1f, 0.006f}, {0.1f, 0.056f}, {0.095f, 0.062f}, {0, 0.062f}},
                Pal::Black, 22, 35);
  PaintFaces(puck, [](Vec3 c, Color cur) {
    if (c.y > 0.012f && c.y < 0.05f) {
      int seg = static_cast<int>(std::floor((std::atan2(c.z, c.x) + Pi) / (2 * Pi) * 44.0f));
      return seg % 2 == 0 ? Color::Hex(0x44444F) : cur;
    }
    return cur;
  });
  Add(m, puck);
  Add(m, MB::Torus(0.055f, 0.006f, Pal::Sky, 22, 4, 360, At({0, 0.062f, 0}, {}, {1, 0.4f, 1})));
  Add(m, MB::Prism({{0, -0.03f}, {0.03f, 0.0f}, {0, 0.03f}, {-0.03f, 0}}, 0.004f, Pal::Orange,
                   At({0, 0.063f, 0})));
  return m;
}

MeshData Shuttlecock() {
  MeshData m;
  std::vector<Vec2> cork;
  for (int i = 0; i <= 6; ++i) {
    float a = 0.5f * Pi * i / 6.0f;
    cork.push_back({0.04f * std::sin(a), 0.045f - 0.04f * std::cos(a)});
  }
  cork.push_back({0, 0.045f});
  Add(m, MB::Lathe(cork, Pal::White, 16, 40));
  Add(m, MB::Cylinder(0.041f, 0.041f, 0.012f, Pal::Red, 16, true, At({0, 0.045f, 0})));
  MeshData skirt = MB::Lathe(
      {{0.03f, 0.05f}, {0.036f, 0.05f}, {0.118f, 0.27f}, {0.11f, 0.27f}, {0.03f, 0.05f}}, Pal::White, 16, 40);
  PaintFaces(skirt, [](Vec3 c, Color cur) {
    int seg = static_cast<int>(std::floor((std::atan2(c.z, c.x) + Pi) / (2 * Pi) * 16.0f));
    return seg % 2 == 0 ? Color::Hex(0xE9EEF5) : cur;
  });
  Add(m, skirt);
  for (float y : {0.13f, 0.18f}) {
    float r = 0.036f + (0.118f - 0.036f) * (y - 0.05f) / 0.22f;
    Add(m, MB::Torus(r, 0.004f, Pal::Blue, 18, 4, 360, At({0, y, 0})));
  }
  return m;
}

MeshData RugbyBall() {
  MeshData m;
  const std::vector<Vec2> prof{{0, 0},           {0.035f, 0.02f}, {0.072f, 0.065f}, {0.09f, 0.14f},
                               {0.072f, 0.215f}, {0.035f, 0.26f}, {0, 0.28f}};
  // Built standing, then laid along -x.
  const Vec3 squash{1, 1, 0.9f};
  Add(m, MB::Lathe(prof, Color::Hex(0xA65A2E), 16, 60, At({}, {0, 0, 90}, squash)));
  Add(m, MB::RoundedBox({0.09f, 0.006f, 0.008f}, 0.003f, Pal::White, 1, At({-0.14f, 0.082f, 0})));
  for (int k = 0; k < 4; ++k)
    Add(m, MB::RoundedBox({0.008f, 0.006f, 0.03f}, 0.003f, Pal::White, 1,
                          At({-0.175f + 0.023f * k, 0.084f, 0})));
  for (float y : {0.05f, 0.23f})
    Add(m, MB::Torus(ProfileRadius(prof, y), 0.004f, Pal::White, 16, 4, 360,
                     At({-y, 0, 0}, {0, 0, 90}, squash)));
  return m;
}

MeshData Trophy() {
  MeshData m;
  Add(m, MB::RoundedBox({0.14f, 0.05f, 0.14f}, 0.01f, Color::Hex(0x5B3A8E), 1, At({0, 0.025f, 0})));
  Add(m, MB::Box({0.07f, 0.02f, 0.004f}, Pal::Gold, At({0, 0.025f, -0.071f})));
  Add(m, MB::Lathe({{0, 0}, {0.045f, 0}, {0.02f, 0.02f}, {0.014f, 0.07f}, {0.03f, 0.09f}, {0, 0.1f}},
                   Pal::Gold, 14, 40, At({0, 0.05f, 0})));
  Add(m, MB::Lathe({{0, 0},
                    {0.03f, 0.005f},
                    {0.075f, 0.04f},
                    {0.098f, 0.13f},
                    {0.088f, 0.13f},
                    {0.066f, 0.05f},
                    {0, 0.03f}},
                   Pal::Gold, 18, 40, At({0, 0.14f, 0})));
  for (int side = -1; side <= 1; side += 2)
    Add(m, Handle({side * 0.09f, 0.225f, 0}, 0.04f, 0.009f, 230, side > 0 ? 0.0f : 180.0f, Pal::Gold));
  Add(m, MB::Prism(Circle(0.022f, 5, 90), 0.006f, Color::Hex(0xFFE27A), At({0, 0.2f, -0.083f}, {-95, 0, 0})));
  return m;
}

MeshData BeachBall() {
  MeshData m;
  MeshData ball = MB::Sphere(0.155f, Pal::White, 24, 14);
  const Color gores[] = {Pal::Red, Pal::White, Pal::Blue, Pal::Yellow, Pal::White, Pal::Green};
  PaintFaces(ball, [&](Vec3 c, Color) {
    if (std::fabs(c.y) > 0.14f) return Pal::White;
    int seg = static_cast<int>(std::floor((std::atan2(c.z, c.x) + Pi) / (2 * Pi) * 6.0f));
    return gores[seg % 6];
  });
  Add(m, ball);
  MB::Transform(m, {}, Quat::Euler({-35, 15, 0}));
  return m;
}

// ---- Household ----

MeshData Mug() {
  MeshData m;
  Add(m, MB::Lathe({{0, 0},
                    {0.082f, 0},
                    {0.09f, 0.01f},
                    {0.09f, 0.18f},
                    {0.077f, 0.18f},
                    {0.077f, 0.016f},
                    {0, 0.016f}},
                   Pal::Teal, 20, 40));
  Add(m, MB::Cylinder(0.077f, 0.077f, 0.004f, Color::Hex(0x7A4A2A), 18, true, At({0, 0.15f, 0})));
  Add(m, Handle({0.088f, 0.095f, 0}, 0.046f, 0.014f, 210, 0, Pal::Teal));
  Add(m, MB::Torus(0.09f, 0.006f, Pal::White, 20, 4, 360, At({0, 0.14f, 0})));
  Add(m, MB::Torus(0.09f, 0.006f, Pal::White, 20, 4, 360, At({0, 0.05f, 0})));
  return m;
}

MeshData Teapot() {
  MeshData m;
  const Color body = Color::Hex(0xFF8A80);
  Add(m, MB::Lathe({{0, 0},
                    {0.08f, 0},
                    {0.115f, 0.04f},
                    {0.128f, 0.09f},
                    {0.112f, 0.15f},
                    {0.07f, 0.182f},
                    {0, 0.185f}},
                   body, 20, 40));
  Add(m, MB::Lathe({{0, 0}, {0.07f, 0}, {0.068f, 0.012f}, {0.04f, 0.035f}, {0, 0.04f}}, Pal::White, 16, 40,
                   At({0, 0.178f, 0})));
  Add(m, MB::Sphere(0.02f, body, 10, 8, At({0, 0.228f, 0})));
  std::vector<Vec3> spout;
  for (int i = 0; i <= 8; ++i) {
    float t = i / 8.0f;
    spout.push_back({-0.09f - 0.1f * t, 0.06f + 0.1f * t * t + 0.02f * t, 0});
  }
  Add(m,
      MB::Sweep(spout, {0.032f, 0.028f, 0.024f, 0.021f, 0.018f, 0.016f, 0.015f, 0.015f, 0.016f}, body, 10));
  Add(m, Handle({0.125f, 0.1f, 0}, 0.055f, 0.014f, 220, 0, Pal::White));
  Add(m, MB::Torus(0.128f, 0.008f, Pal::White, 24, 4, 360, At({0, 0.09f, 0})));
  return m;
}

MeshData Lamp() {
  MeshData m;
  const Color body = Color::Hex(0xFF6F61);
  Add(m, MB::Lathe({{0, 0}, {0.08f, 0}, {0.082f, 0.014f}, {0.06f, 0.026f}, {0, 0.028f}}, body, 18, 40));
  const Vec3 foot{0.02f, 0.03f, 0}, elbow{0.085f, 0.19f, 0}, head{-0.04f, 0.29f, 0};
  Add(m, MB::Cylinder(0.009f, 0.009f, (elbow - foot).Length(), Pal::Silver, 8, true,
                      Along((foot + elbow) * 0.5f, elbow - foot)));
  Add(m, MB::Cylinder(0.009f, 0.009f, (head - elbow).Length(), Pal::Silver, 8, true,
                      Along((elbow + head) * 0.5f, head - elbow)));
  for (Vec3 j : {foot, elbow}) Add(m, MB::Sphere(0.018f, body, 10, 6, At(j)));
  // The shade hangs from the end of the arm with its mouth turned down and forward.
  Vec3 axis = Vec3{0.55f, 1, 0}.Normalized();
  Add(m, MB::Lathe(
             {{0.01f, -0.002f}, {0.075f, 0}, {0.07f, 0.012f}, {0.035f, 0.06f}, {0.018f, 0.08f}, {0, 0.085f}},
             body, 18, 40, Along(head - axis * 0.07f, axis)));
  Add(m, MB::Sphere(0.032f, Color::Hex(0xFFF3A0), 10, 6, At(head - axis * 0.065f)));
  MB::Transform(m, {}, Quat::Euler({0, -20, 0}));
  return m;
}

MeshData AlarmClock() {
  MeshData m;
  const Color body = Pal::Red;
  Add(m, MB::Cylinder(0.1f, 0.1f, 0.07f, body, 22, true, At({0, 0.12f, 0}, {90, 0, 0})));
  Add(m, MB::Torus(0.093f, 0.01f, Pal::Silver, 24, 6, 360, At({0, 0.12f, -0.036f}, {90, 0, 0})));
  Add(m, MB::Cylinder(0.088f, 0.088f, 0.004f, Pal::White, 22, true, At({0, 0.12f, -0.036f}, {90, 0, 0})));
  for (int k = 0; k < 12; ++k) {
    float a = k * 2 * Pi / 12;
    Add(m, MB::Box({0.008f, 0.008f, 0.004f}, Pal::Black,
                   At({0.072f * std::cos(a), 0.12f + 0.072f * std::sin(a), -0.039f})));
  }
  Add(m, MB::Box({0.008f, 0.055f, 0.004f}, Pal::Black, At({0, 0.142f, -0.041f})));
  Add(m, MB::Box({0.042f, 0.008f, 0.004f}, Pal::Black, At({0.018f, 0.12f, -0.043f})));
  for (int side = -1; side <= 1; side += 2) {
    Add(m, MB::Lathe({{0, 0}, {0.045f, 0}, {0.04f, 0.025f}, {0.022f, 0.042f}, {0, 0.045f}}, Pal::Gold, 14, 50,
                     At({side * 0.062f, 0.2f, 0}, {0, 0, side * -35.0f})));
    Add(m, MB::Cylinder(0.012f, 0.012f, 0.06f, Pal::Black, 8, true,
                        At({side * 0.065f, 0.03f, 0}, {0, 0, side * 25.0f})));
  }
  Add(m, MB::Cylinder(0.006f, 0.006f, 0.1f, Pal::Black, 6, true, At({0, 0.238f, 0}, {0, 0, 90})));
  return m;
}

MeshData Key() {
  MeshData m;
  const Color gold = Pal::Gold;
  Add(m, MB::Torus(0.044f, 0.015f, gold, 18, 6, 360, At({-0.1f, 0, 0}, {}, {1, 0.8f, 1})));
  Add(m, MB::RoundedBox({0.18f, 0.022f, 0.026f}, 0.006f, gold, 1, At({0.03f, 0, 0})));
  Add(m, MB::RoundedBox({0.022f, 0.02f, 0.045f}, 0.005f, gold, 1, At({0.1f, 0, 0.03f})));
  Add(m, MB::RoundedBox({0.016f, 0.02f, 0.03f}, 0.005f, gold, 1, At({0.065f, 0, 0.024f})));
  Add(m, MB::Sphere(0.016f, Pal::Blue, 10, 6, At({-0.1f, 0, 0}, {}, {1, 0.4f, 1})));
  return m;
}

MeshData Lightbulb() {
  MeshData m;
  Add(m, MB::Lathe({{0.03f, 0.08f},
                    {0.036f, 0.11f},
                    {0.072f, 0.17f},
                    {0.078f, 0.22f},
                    {0.062f, 0.26f},
                    {0.03f, 0.282f},
                    {0, 0.286f}},
                   Color::Hex(0xFFF3A0), 18, 60));
  Add(m, MB::Cylinder(0.032f, 0.032f, 0.06f, Pal::Silver, 14, true, At({0, 0.05f, 0})));
  for (int k = 0; k < 3; ++k)
    Add(m, MB::Torus(0.032f, 0.005f, Pal::Grey, 14, 4, 360, At({0, 0.03f + 0.018f * k, 0})));
  Add(m, MB::Cylinder(0.012f, 0.02f, 0.02f, Pal::Black, 10, true, At({0, 0.012f, 0})));
  std::vector<Vec3> filament;
  for (int i = 0; i <= 8; ++i) {
    float t = i / 8.0f;
    filament.push_back({-0.025f + 0.05f * t, 0.2f + 0.006f * std::sin(t * 2 * Pi * 3), -0.0f});
  }
  Add(m, MB::Sweep(filament, {0.004f}, Pal::Orange, 4));
  return m;
}

MeshData Cactus() {
  MeshData m;
  Add(m, MB::Lathe({{0, 0},
                    {0.06f, 0},
                    {0.075f, 0.08f},
                    {0.086f, 0.085f},
                    {0.086f, 0.105f},
                    {0.074f, 0.105f},
                    {0.074f, 0.095f},
                    {0, 0.095f}},
                   Pal::Terracotta, 18, 35));
  Add(m, MB::Capsule(0.045f, 0.26f, Pal::Green, 12, 4, At({0, 0.2f, 0})));
  for (int side = -1; side <= 1; side += 2) {
    float y = side < 0 ? 0.2f : 0.24f;
    std::vector<Vec3> arm{
        {0, y, 0}, {side * 0.045f, y, 0}, {side * 0.072f, y + 0.012f, 0}, {side * 0.078f, y + 0.05f, 0}};
    Add(m, MB::Sweep(arm, {0.022f}, Pal::Green, 8));
    Add(m, MB::Sphere(0.022f, Pal::Green, 8, 6, At(arm.back())));
  }
  for (int k = 0; k < 5; ++k) {
    float a = k * 2 * Pi / 5;
    Add(m, MB::Sphere(0.014f, Pal::HotPink, 8, 6,
                      At({0.012f * std::cos(a), 0.33f, 0.012f * std::sin(a)}, {}, {1, 0.6f, 1})));
  }
  Add(m, MB::Sphere(0.008f, Pal::Yellow, 6, 4, At({0, 0.336f, 0})));
  return m;
}

MeshData Book() {
  MeshData m;
  // An open book lying on its back: the cover, two page blocks sloping down to the spine, lines of text.
  const Color cover = Pal::Blue;
  Add(m, MB::RoundedBox({0.36f, 0.014f, 0.26f}, 0.005f, cover, 1, At({0, 0.007f, 0})));
  for (int side = -1; side <= 1; side += 2) {
    MeshData page;
    Add(page, MB::RoundedBox({0.165f, 0.03f, 0.24f}, 0.006f, Pal::Cream, 1, At({side * 0.0825f, 0, 0})));
    for (int line = 0; line < 6; ++line)
      Add(page,
          MB::Box({0.12f - (line == 5 ? 0.05f : 0.0f), 0.003f, 0.008f}, Color::Hex(0xB8BFCC),
                  At({side * 0.0825f - (line == 5 ? side * 0.025f : 0.0f), 0.015f, 0.08f - 0.032f * line})));
    MB::Transform(page, {side * 0.004f, 0.026f, 0}, Quat::AngleAxis(side * 5.0f, {0, 0, 1}));
    Add(m, page);
  }
  Add(m, MB::Box({0.008f, 0.03f, 0.24f}, Color::Hex(0xE8DCC0), At({0, 0.022f, 0})));
  Add(m, MB::Box({0.012f, 0.003f, 0.08f}, Pal::Red, At({0.06f, 0.043f, -0.15f}, {0, 10, 0})));
  return m;
}

MeshData Candle() {
  MeshData m;
  Add(m, MB::Lathe({{0, 0}, {0.085f, 0}, {0.09f, 0.015f}, {0.08f, 0.022f}, {0.04f, 0.018f}, {0, 0.018f}},
                   Pal::Gold, 18, 40));
  Add(m, MB::Torus(0.026f, 0.007f, Pal::Gold, 12, 5, 360, At({0.1f, 0.012f, 0}, {0, 0, 0}, {1, 0.6f, 1})));
  Add(m, MB::Cylinder(0.044f, 0.044f, 0.16f, Pal::Pink, 16, true, At({0, 0.098f, 0})));
  for (int k = 0; k < 5; ++k) {
    float a = k * 2 * Pi / 5 + 0.4f;
    float len = 0.02f + 0.02f * Hash(k, 9);
    Add(m, MB::Capsule(0.009f, len + 0.018f, Color::Hex(0xFFB3CF), 6, 2,
                       At({0.044f * std::cos(a), 0.178f - len * 0.5f, 0.044f * std::sin(a)})));
  }
  Add(m, MB::Cylinder(0.004f, 0.003f, 0.02f, Pal::Black, 5, true, At({0, 0.188f, 0})));
  Add(m, MB::Lathe({{0, 0}, {0.016f, 0.012f}, {0.018f, 0.026f}, {0.01f, 0.05f}, {0, 0.066f}}, Pal::Orange, 12,
                   60, At({0, 0.19f, 0})));
  Add(m, MB::Lathe({{0, 0}, {0.009f, 0.008f}, {0.01f, 0.018f}, {0.005f, 0.03f}, {0, 0.038f}}, Pal::Yellow, 10,
                   60, At({0, 0.192f, -0.008f})));
  return m;
}

MeshData Bell() {
  MeshData m;
  Add(m, MB::Lathe({{0, 0.012f},
                    {0.1f, 0.0f},
                    {0.108f, 0.012f},
                    {0.09f, 0.035f},
                    {0.07f, 0.09f},
                    {0.064f, 0.15f},
                    {0.045f, 0.19f},
                    {0, 0.2f}},
                   Pal::Gold, 20, 45));
  Add(m, MB::Sphere(0.024f, Color::Hex(0xD9961F), 10, 8, At({0, -0.005f, 0})));
  Add(m, MB::Cylinder(0.03f, 0.02f, 0.02f, Color::Hex(0xD9961F), 12, true, At({0, 0.205f, 0})));
  Add(m, MB::Lathe({{0, 0},
                    {0.02f, 0},
                    {0.016f, 0.03f},
                    {0.018f, 0.08f},
                    {0.024f, 0.1f},
                    {0.018f, 0.118f},
                    {0, 0.12f}},
                   Pal::Wood, 12, 50, At({0, 0.21f, 0})));
  return m;
}

MeshData Headphones() {
  MeshData m;
  std::vector<Vec3> band;
  for (int i = 0; i <= 16; ++i) {
    float a = Pi * i / 16.0f;
    band.push_back({0.125f * std::cos(a), 0.13f * std::sin(a), 0});
  }
  Add(m, MB::Sweep(band, {0.015f}, Pal::Black, 8));
  Add(m, MB::Sweep(std::vector<Vec3>(band.begin() + 5, band.end() - 5), {0.02f}, Pal::HotPink, 8));
  for (int side = -1; side <= 1; side += 2) {
    Add(m, MB::Lathe({{0, 0}, {0.055f, 0}, {0.062f, 0.012f}, {0.062f, 0.04f}, {0.05f, 0.05f}, {0, 0.05f}},
                     Pal::HotPink, 18, 40, Along({side * 0.112f, -0.01f, 0}, {side * 1.0f, 0, 0})));
    Add(m, MB::Torus(0.045f, 0.016f, Pal::Black, 16, 6, 360, Along({side * 0.105f, -0.01f, 0}, {1, 0, 0})));
  }
  return m;
}

MeshData Gift() {
  MeshData m;
  const Color box = Pal::Purple, ribbon = Pal::Yellow;
  Add(m, MB::RoundedBox({0.28f, 0.18f, 0.28f}, 0.008f, box, 1, At({0, 0.09f, 0})));
  Add(m, MB::RoundedBox({0.3f, 0.04f, 0.3f}, 0.01f, box, 1, At({0, 0.19f, 0})));
  Add(m, MB::Box({0.05f, 0.222f, 0.302f}, ribbon, At({0, 0.1f, 0})));
  Add(m, MB::Box({0.302f, 0.222f, 0.05f}, ribbon, At({0, 0.1f, 0})));
  Add(m, MB::Box({0.05f, 0.04f, 0.304f}, ribbon, At({0, 0.191f, 0})));
  Add(m, MB::Box({0.304f, 0.04f, 0.05f}, ribbon, At({0, 0.191f, 0})));
  for (int side = -1; side <= 1; side += 2)
    Add(m, MB::Torus(0.04f, 0.014f, ribbon, 14, 6, 360,
                     At({side * 0.04f, 0.235f, 0}, {90, 0, side * 35.0f}, {1, 1, 0.7f})));
  Add(m, MB::Sphere(0.02f, ribbon, 10, 6, At({0, 0.22f, 0})));
  return m;
}

enum class Fit { Hull, Sphere };

struct KindRow {
  const char* name;
  ItemCategory category;
  MeshData (*build)();
  Fit fit;
};

// The catalogue in its fixed order. Order is part of the game's determinism: the spawner draws kinds by
// index.
const KindRow Kinds[] = {
    {"Apple", ItemCategory::Fruit, Apple, Fit::Hull},
    {"Pear", ItemCategory::Fruit, Pear, Fit::Hull},
    {"Banana", ItemCategory::Fruit, Banana, Fit::Hull},
    {"Cherries", ItemCategory::Fruit, Cherries, Fit::Hull},
    {"Lemon", ItemCategory::Fruit, Lemon, Fit::Hull},
    {"Orange", ItemCategory::Fruit, OrangeFruit, Fit::Hull},
    {"Strawberry", ItemCategory::Fruit, Strawberry, Fit::Hull},
    {"Grapes", ItemCategory::Fruit, Grapes, Fit::Hull},
    {"Watermelon", ItemCategory::Fruit, Watermelon, Fit::Hull},
    {"Pineapple", ItemCategory::Fruit, Pineapple, Fit::Hull},
    {"Carrot", ItemCategory::Fruit, Carrot, Fit::Hull},
    {"Mushroom", ItemCategory::Fruit, Mushroom, Fit::Hull},
    {"Corn", ItemCategory::Fruit, Corn, Fit::Hull},
    {"Donut", ItemCategory::Food, Donut, Fit::Hull},
    {"Burger", ItemCategory::Food, Burger, Fit::Hull},
    {"Cupcake", ItemCategory::Food, Cupcake, Fit::Hull},
    {"IceCream", ItemCategory::Food, IceCream, Fit::Hull},
    {"PizzaSlice", ItemCategory::Food, PizzaSlice, Fit::Hull},
    {"Cheese", ItemCategory::Food, Cheese, Fit::Hull},
    {"Egg", ItemCategory::Food, Egg, Fit::Hull},
    {"Croissant", ItemCategory::Food, Croissant, Fit::Hull},
    {"Candy", ItemCategory::Food, Candy, Fit::Hull},
    {"Lollipop", ItemCategory::Food, Lollipop, Fit::Hull},
    {"Cookie", ItemCategory::Food, Cookie, Fit::Hull},
    {"HotDog", ItemCategory::Food, HotDog, Fit::Hull},
    {"Popsicle", ItemCategory::Food, Popsicle, Fit::Hull},
    {"Macaron", ItemCategory::Food, Macaron, Fit::Hull},
    {"Pudding", ItemCategory::Food, Pudding, Fit::Hull},
    {"RubberDuck", ItemCategory::Toy, RubberDuck, Fit::Hull},
    {"TeddyBear", ItemCategory::Toy, TeddyBear, Fit::Hull},
    {"Dice", ItemCategory::Toy, Dice, Fit::Hull},
    {"ToyCar", ItemCategory::Toy, ToyCar, Fit::Hull},
    {"Rocket", ItemCategory::Toy, Rocket, Fit::Hull},
    {"SpinningTop", ItemCategory::Toy, SpinningTop, Fit::Hull},
    {"YoYo", ItemCategory::Toy, YoYo, Fit::Hull},
    {"Brick", ItemCategory::Toy, Brick, Fit::Hull},
    {"StackingRings", ItemCategory::Toy, StackingRings, Fit::Hull},
    {"Drum", ItemCategory::Toy, Drum, Fit::Hull},
    {"Balloon", ItemCategory::Toy, Balloon, Fit::Hull},
    {"Sailboat", ItemCategory::Toy, Sailboat, Fit::Hull},
    {"Crown", ItemCategory::Toy, Crown, Fit::Hull},
    {"Hammer", ItemCategory::Tool, Hammer, Fit::Hull},
    {"Wrench", ItemCategory::Tool, Wrench, Fit::Hull},
    {"Screwdriver", ItemCategory::Tool, Screwdriver, Fit::Hull},
    {"Paintbrush", ItemCategory::Tool, Paintbrush, Fit::Hull},
    {"Pencil", ItemCategory::Tool, Pencil, Fit::Hull},
    {"Magnet", ItemCategory::Tool, Magnet, Fit::Hull},
    {"Flashlight", ItemCategory::Tool, Flashlight, Fit::Hull},
    {"Scissors", ItemCategory::Tool, Scissors, Fit::Hull},
    {"SoccerBall", ItemCategory::Sport, SoccerBall, Fit::Sphere},
    {"Basketball", ItemCategory::Sport, Basketball, Fit::Sphere},
    {"TennisBall", ItemCategory::Sport, TennisBall, Fit::Sphere},
    {"Baseball", ItemCategory::Sport, Baseball, Fit::Sphere},
    {"BowlingPin", ItemCategory::Sport, BowlingPin, Fit::Hull},
    {"Dumbbell", ItemCategory::Sport, Dumbbell, Fit::Hull},
    {"HockeyPuck", ItemCategory::Sport, HockeyPuck, Fit::Hull},
    {"Shuttlecock", ItemCategory::Sport, Shuttlecock, Fit::Hull},
    {"RugbyBall", ItemCategory::Sport, RugbyBall, Fit::Hull},
    {"Trophy", ItemCategory::Sport, Trophy, Fit::Hull},
    {"BeachBall", ItemCategory::Sport, BeachBall, Fit::Sphere},
    {"Mug", ItemCategory::Household, Mug, Fit::Hull},
    {"Teapot", ItemCategory::Household, Teapot, Fit::Hull},
    {"Lamp", ItemCategory::Household, Lamp, Fit::Hull},
    {"AlarmClock", ItemCategory::Household, AlarmClock, Fit::Hull},
    {"Key", ItemCategory::Household, Key, Fit::Hull},
    {"Lightbulb", ItemCategory::Household, Lightbulb, Fit::Hull},
    {"Cactus", ItemCategory::Household, Cactus, Fit::Hull},
    {"Book", ItemCategory::Household, Book, Fit::Hull},
    {"Candle", ItemCategory::Household, Candle, Fit::Hull},
    {"Bell", ItemCategory::Household, Bell, Fit::Hull},
    {"Headphones", ItemCategory::Household, Headphones, Fit::Hull},
    {"Gift", ItemCategory::Household, Gift, Fit::Hull},
};

constexpr int HullPoints = 32;

// The colour covering the largest surface area.
Color DominantColor(const MeshData& mesh) {
  std::map<std::tuple<int, int, int>, std::pair<float, Color>> area;
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const auto& a = mesh.vertices[mesh.indices[t]];
    const auto& b = mesh.vertices[mesh.indices[t + 1]];
    const auto& c = mesh.vertices[mesh.indices[t + 2]];
    float s = (b.position - a.position).Cross(c.position - a.position).Length() * 0.5f;
    auto key =
        std::make_tuple(static_cast<int>(a.color.r * 255 + 0.5f), static_cast<int>(a.color.g * 255 + 0.5f),
                        static_cast<int>(a.color.b * 255 + 0.5f));
    auto& slot = area[key];
    slot.first += s;
    slot.second = a.color;
  }
  Color best = Pal::White;
  float bestArea = -1;
  for (const auto& [key, entry] : area)
    if (entry.first > bestArea) {
      bestArea = entry.first;
      best = entry.second;
    }
  return best;
}

// A pale tint of the main colour; very light or very dark models get a soft blue instead.
Color IconBackground(Color main) {
  float luma = 0.299f * main.r + 0.587f * main.g + 0.114f * main.b;
  if (luma > 0.8f) return Color::Hex(0xCFE8FF);
  if (luma < 0.25f) return Color::Hex(0xD5EEF7);
  return Color::Lerp(main, Color(1, 1, 1, 1), 0.62f);
}

ItemKind MakeKind(const KindRow& row) {
  ItemKind kind;
  kind.name = row.name;
  kind.category = row.category;
  kind.mesh = row.build();
  kind.mesh.name = row.name;
  MB::Recenter(kind.mesh);
  kind.mainColor = DominantColor(kind.mesh);
  kind.iconBackground = IconBackground(kind.mainColor);
  ShapeDesc shape;
  if (row.fit == Fit::Sphere) {
    shape.kind = ShapeKind::Sphere;
    float r = 0;
    for (const auto& v : kind.mesh.vertices) r = std::max(r, v.position.Length());
    shape.radius = r;
  } else {
    shape.kind = ShapeKind::ConvexHull;
    shape.points = MB::ConvexHullPoints(kind.mesh, HullPoints);
  }
  kind.collider.push_back(std::move(shape));
  return kind;
}

}  // namespace

const std::vector<ItemKind>& ItemCatalogue() {
  static const std::vector<ItemKind> catalogue = [] {
    // Items are seen at about 70 to 140 pixels a model unit: outlines within half a pixel of the true curve
    // look as round as more segments would, for a third fewer triangles.
    MeshBuilder::CurveTolerance tolerance(0.005f);
    std::vector<ItemKind> out;
    for (const KindRow& row : Kinds) out.push_back(MakeKind(row));
    return out;
  }();
  return catalogue;
}

const ItemKind* FindItemKind(std::string_view name) {
  for (const ItemKind& kind : ItemCatalogue())
    if (kind.name == name) return &kind;
  return nullptr;
}

float FootprintDiagonal(const MeshData& mesh) {
  Vec3 lo, hi;
  mesh.Bounds(lo, hi);
  Vec3 size = hi - lo;
  return std::sqrt(size.x * size.x + size.z * size.z);
}

}  // namespace Ostrel::Trivane
