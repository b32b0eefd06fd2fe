// Small value types for positions, rotations and colours shared by every layer.
#pragma once

#include <algorithm>
#include <cmath>

namespace Ostrel::Engine {

// Plain value types for the geometry and colour arithmetic of the layers above. Angles are passed
// in and out as degrees and turned into radians only for the trigonometric calls. Euler angles
// become a Quat through AngleAxis and quaternion products, and Mat4::TRS turns a Quat with a
// position and a scale into a matrix for TransformPoint. In products of both Quat and Mat4 the
// right-hand factor acts first.
constexpr float Pi = 3.14159265358979323846f;
constexpr float Deg2Rad = Pi / 180.0f;
constexpr float Rad2Deg = 180.0f / Pi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float ax, float ay) : x(ax), y(ay) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  // Compares exactly, with no tolerance, so results of different arithmetic can differ in the last
  // bit and count as unequal.
  constexpr bool operator==(const Vec3&) const = default;
  constexpr float Dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
  // Order matters, as swapping the operands flips the sign: x (1, 0, 0) cross y (0, 1, 0) gives z
  // (0, 0, 1).
  constexpr Vec3 Cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  constexpr Vec3 Scale(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
  float Length() const { return std::sqrt(Dot(*this)); }
  Vec3 Normalized() const {
    float l = Length();
    // A vector too short to have a usable direction gives zero instead of dividing by almost
    // nothing, so callers that need a unit vector must allow for zero.
    return l > 1e-8f ? *this / l : Vec3{};
  }
  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  // t is not clamped: 1.5 goes past b by half the distance.
  static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float ar, float ag, float ab, float aa = 1.0f) : r(ar), g(ag), b(ab), a(aa) {}
  constexpr bool operator==(const Color&) const = default;
  static Color Lerp(Color p, Color q, float t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
  }
  // 0xRRGGBB, opaque.
  static constexpr Color Hex(unsigned v) {
    // 0xFF8000 gives 1, 128 / 255 (about 0.502) and 0. Bits above the lowest 24 are ignored.
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1.0f};
  }
};

// Unit quaternion; Euler angles are degrees applied in the order Z, then X, then Y
// (the usual convention of left-handed game engines with y up and z forward).
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
  constexpr bool operator==(const Quat&) const = default;

  static constexpr Quat Identity() { return {0, 0, 0, 1}; }
  // The axis need not be unit length. A quaternion holds half the angle, so 90 degrees about y
  // gives (0, 0.7071, 0, 0.7071).
  static Quat AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    float h = degrees * Deg2Rad * 0.5f, s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
  }
  constexpr Quat operator*(Quat q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Rotates without building a matrix, and holds only for a unit quaternion. For 90 degrees about
  // y and v = (0, 0, 1), t is (1.4142, 0, 0), t * w adds (1, 0, 0) and the last term (0, 0, -1),
  // so forward turns to (1, 0, 0).
  constexpr Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = u.Cross(v) * 2.0f;
    return v + t * w + u.Cross(t);
  }
  // Negating the vector part inverts the rotation only at unit length, since nothing is divided by
  // the squared length.
  constexpr Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    return l > 1e-8f ? Quat{x / l, y / l, z / l, w / l} : Identity();
  }
  static Quat Euler(Vec3 deg) {
    return AngleAxis(deg.y, {0, 1, 0}) * AngleAxis(deg.x, {1, 0, 0}) * AngleAxis(deg.z, {0, 0, 1});
  }
  // Euler degrees in [0, 360), matching Euler() above.
  Vec3 ToEuler() const {
    // fmod keeps the sign, so -90 comes out as 270. Angles just short of a full turn become 0, so
    // rounding noise such as -0.0001 does not show up as 359.9999.
    auto wrap = [](float d) {
      d = std::fmod(d, 360.0f);
      if (d < 0) d += 360.0f;
      return d >= 359.9995f ? 0.0f : d;
    };
    float sinx = 2.0f * (w * x - y * z);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    sinx = std::clamp(sinx, -1.0f, 1.0f);
    float ex, ey, ez;
    // With X near 90 degrees either way, Y and Z turn about the same line and cannot be told
    // apart. Z is set to 0 and Y takes the whole turn: (90, 30, 10) comes back as (90, 20, 0), the
    // same rotation. The limit is reached at about 89.74 degrees, from where X is reported as
    // exactly 90.
    if (std::fabs(sinx) > 0.99999f) {
      ex = std::copysign(90.0f, sinx);
      ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * Rad2Deg;
      ez = 0;
    } else {
      ex = std::asin(sinx) * Rad2Deg;
      ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * Rad2Deg;
      ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * Rad2Deg;
    }
    return {wrap(ex), wrap(ey), wrap(ez)};
  }
  static Quat Slerp(Quat a, Quat b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negative are the same rotation, so flipping b makes the blend take the
    // shorter way round.
    if (d < 0) {
      b = {-b.x, -b.y, -b.z, -b.w};
      d = -d;
    }
    // For nearly equal rotations sin(th) nears 0 and the division below would lose its precision.
    // A straight blend is close enough there, but has to be brought back to unit length.
    if (d > 0.9995f) {
      return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
          .Normalized();
    }
    float th = std::acos(d), s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  }
};

// Column-major 4x4 matrix (m[col*4+row]), as OpenGL expects.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& At(int row, int col) { return m[col * 4 + row]; }
  float At(int row, int col) const { return m[col * 4 + row]; }
  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += At(rr, k) * o.At(k, c);
        r.At(rr, c) = s;
      }
    return r;
  }
  Vec3 TransformPoint(Vec3 p) const {
    float x = At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3);
    float y = At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3);
    float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
    float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
    // The divide matters for projection matrices; with a TRS matrix w is 1. When w is almost 0 the
    // point is returned undivided.
    return std::fabs(w) > 1e-8f ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
  }
  static Mat4 TRS(Vec3 t, Quat q, Vec3 s) {
    Mat4 r;
    // The columns are the scaled axes after rotation, so a point is scaled, then rotated, then
    // moved. With scale 2, 90 degrees about y and t = (5, 0, 0), the point (0, 0, 1) lands on (7,
    // 0, 0).
    Vec3 cx = q * Vec3{s.x, 0, 0}, cy = q * Vec3{0, s.y, 0}, cz = q * Vec3{0, 0, s.z};
    r.m[0] = cx.x;
    r.m[1] = cx.y;
    r.m[2] = cx.z;
    r.m[3] = 0;
    r.m[4] = cy.x;
    r.m[5] = cy.y;
    r.m[6] = cy.z;
    r.m[7] = 0;
    r.m[8] = cz.x;
    r.m[9] = cz.y;
    r.m[10] = cz.z;
    r.m[11] = 0;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    r.m[15] = 1;
    return r;
  }
};

// A half-line from a point: what a screen point casts into the scene.
struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  // distance is a true length only because direction has unit length; a negative one gives a point
  // behind the origin.
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace Ostrel::Engine
