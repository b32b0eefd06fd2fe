// glTF binaries through tinygltf (its one implementation unit lives here), flattened into vertex colours.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include "engine/render/GltfLoader.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

// After <fstream>: the implementation's writers use it without including it.
#include <tiny_gltf.h>

namespace Ostrel::Engine {

namespace {

// Files of this game are small: past these a file is refused rather than read into memory.
constexpr std::size_t MaxElements = 1 << 20;
// Roots start at depth 0 and depth 64 still passes, so a chain of 65 nodes loads and the 66th
// fails. Flattener::Node keeps no list of visited nodes, so this limit is also what ends a cycle
// of children.
constexpr int MaxNodeDepth = 64;

using Matrix = std::array<double, 16>;  // column-major, as glTF writes it

Matrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Row r of column c sits at c * 4 + r. The product applies b first and then a, so a parent's
// matrix goes on the left and the child's on the right.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + r] * b[c * 4 + k];
      m[c * 4 + r] = s;
    }
  return m;
}

// A full 16-number matrix wins over separate parts. Otherwise missing parts stay identity and the
// rest combine as T * R * S, scale first: with scale 2 and translation 5 along x, a point at x = 1
// lands at 2 * 1 + 5 = 7.
Matrix NodeMatrix(const tinygltf::Node& node) {
  if (node.matrix.size() == 16) {
    Matrix m;
    for (int i = 0; i < 16; ++i) m[i] = node.matrix[i];
    return m;
  }
  Matrix t = Identity(), r = Identity(), s = Identity();
  if (node.translation.size() == 3)
    for (int i = 0; i < 3; ++i) t[12 + i] = node.translation[i];
  if (node.rotation.size() == 4) {
    // The quaternion comes as x, y, z, w and is used without normalising. For (0, 0, 0.7071,
    // 0.7071) the first column becomes about (0, 1, 0): a quarter turn taking x to y.
    double x = node.rotation[0], y = node.rotation[1], z = node.rotation[2], w = node.rotation[3];
    r = {1 - 2 * (y * y + z * z),
         2 * (x * y + z * w),
         2 * (x * z - y * w),
         0,
         2 * (x * y - z * w),
         1 - 2 * (x * x + z * z),
         2 * (y * z + x * w),
         0,
         2 * (x * z + y * w),
         2 * (y * z - x * w),
         1 - 2 * (x * x + y * y),
         0,
         0,
         0,
         0,
         1};
  }
  // Steps of 5 hit elements 0, 5 and 10, the diagonal.
  if (node.scale.size() == 3)
    for (int i = 0; i < 3; ++i) s[i * 5] = node.scale[i];
  return Multiply(t, Multiply(r, s));
}

// Treats p as a position (w = 1), so the translation in elements 12 to 14 applies; the bottom row
// is ignored.
Vec3 Point(const Matrix& m, Vec3 p) {
  return {float(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]),
          float(m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]),
          float(m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14])};
}

// Only the sign matters to the callers here: a scale of (-1, 1, 1) gives -1, meaning the node
// mirrors, which decides both the direction of normals and the winding in Flattener::Primitive.
double Determinant3(const Matrix& m) {
  return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
         m[8] * (m[1] * m[6] - m[5] * m[2]);
}

// Normals go through the inverse transpose of the upper 3x3: the cofactor matrix, up to a scale that the
// normalising drops (its sign is the determinant's, put back by the caller).
Vec3 Normal(const Matrix& m, Vec3 n, double det) {
  // The letters run along the rows, a b c being the first, while m is stored by columns. With
  // scale (2, 1, 1) the cofactors are 1, 2, 2, so a normal (1, 1, 0) becomes (1, 2, 0) before
  // normalising and stays perpendicular to the stretched surface.
  const double a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
  double x = (e * i - f * h) * n.x + (f * g - d * i) * n.y + (d * h - e * g) * n.z;
  double y = (c * h - b * i) * n.x + (a * i - c * g) * n.y + (b * g - a * h) * n.z;
  double z = (b * f - c * e) * n.x + (c * d - a * f) * n.y + (a * e - b * d) * n.z;
  if (det < 0) x = -x, y = -y, z = -z;
  return Vec3{float(x), float(y), float(z)}.Normalized();
}

// Decodes an sRGB screen value, e.g. 0.5 to about 0.214. Sample needs this because texture colours
// are multiplied with material and vertex colours in linear light.
float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
// Back to screen values, in the 256 steps of a colour written as #RRGGBB, so that colours from a file compare
// as the palette's do.
float ToDisplay(float c) {
  // Clamping first keeps negative input out of pow and lets products above 1 saturate. A linear
  // 0.5 encodes to about 0.7354, which rounds to 188/255.
  c = std::clamp(c, 0.0f, 1.0f);
  c = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
  return std::round(std::clamp(c, 0.0f, 1.0f) * 255.0f) / 255.0f;
}

// Reads an accessor's elements as floats (normalised integers scaled to 0..1, plain integers as they are),
// `want` components each. Every offset is checked against its buffer first.
bool ReadAccessor(const tinygltf::Model& model, int index, int want, std::vector<float>& out,
                  std::string& error, const char* what) {
  auto fail = [&](const std::string& why) {
    error = std::string(what) + ": " + why;
    return false;
  };
  if (index < 0 || std::size_t(index) >= model.accessors.size()) return fail("names no accessor");
  const tinygltf::Accessor& a = model.accessors[std::size_t(index)];
  if (a.sparse.isSparse) return fail("sparse accessors are not supported");
  const int comps = tinygltf::GetNumComponentsInType(uint32_t(a.type));
  const int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
  // Three components are accepted where four are wanted, so an RGB COLOR_0 works; its alpha keeps
  // the 1 that out is filled with below.
  if (comps != want && !(want == 4 && comps == 3))
    return fail("has " + std::to_string(comps) + " components");
  if (size <= 0) return fail("has an unknown component type");
  // Tested before anything is allocated: at four components the largest accepted accessor takes 4
  // * 2^20 floats, 16 MiB.
  if (a.count > MaxElements) return fail("holds too many elements");
  if (a.bufferView < 0 || std::size_t(a.bufferView) >= model.bufferViews.size())
    return fail("has no data (or names no buffer view)");
  const tinygltf::BufferView& view = model.bufferViews[std::size_t(a.bufferView)];
  if (view.buffer < 0 || std::size_t(view.buffer) >= model.buffers.size()) return fail("names no buffer");
  const std::vector<unsigned char>& data = model.buffers[std::size_t(view.buffer)].data;
  const int stride = a.ByteStride(view);
  if (stride <= 0) return fail("has a bad byte stride");
  const std::size_t element = std::size_t(comps) * std::size_t(size);
  // The offset is tested first so that the unsigned subtraction cannot wrap. With 100 bytes of
  // data, an offset of 90 and a length of 20, the test is 20 > 10 and fails the file.
  if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
    return fail("buffer view runs past its buffer");
  // The last element needs only its own bytes, not a whole stride: ten 12-byte positions at a
  // stride of 24 need 9 * 24 + 12 = 228 bytes. An empty accessor skips the test, as count - 1
  // would wrap.
  if (a.count > 0 && (a.byteOffset > view.byteLength ||
                      (a.count - 1) * std::size_t(stride) + element > view.byteLength - a.byteOffset))
    return fail("runs past its buffer view");
  const unsigned char* base = data.data() + view.byteOffset + a.byteOffset;
  out.assign(a.count * std::size_t(want), want == 4 ? 1.0f : 0.0f);
  for (std::size_t e = 0; e < a.count; ++e)
    for (int c = 0; c < comps; ++c) {
      const unsigned char* p = base + e * std::size_t(stride) + std::size_t(c * size);
      float v = 0;
      switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
          float f;
          // Copied rather than cast, since p may not be aligned for a float; the other multi-byte
          // types do the same.
          std::memcpy(&f, p, 4);
          v = f;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
          v = a.normalized ? *p / 255.0f : float(*p);
          break;
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
          float s = float(int8_t(*p));
          // Signed bytes reach -128, and -128 / 127 is just below -1, hence the max; shorts have
          // the same case at -32768.
          v = a.normalized ? std::max(s / 127.0f, -1.0f) : s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          uint16_t u;
          std::memcpy(&u, p, 2);
          v = a.normalized ? u / 65535.0f : float(u);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
          int16_t s;
          std::memcpy(&s, p, 2);
          v = a.normalized ? std::max(s / 32767.0f, -1.0f) : float(s);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
          uint32_t u;
          std::memcpy(&u, p, 4);
          v = float(u);
          break;
        }
        default:
          return fail("has an unsupported component type");
      }
      // Only float components can fail here. LoadGlb tests again after the transforms, which can
      // overflow values that were finite here.
      if (!std::isfinite(v)) return fail("holds a number that is not finite");
      out[e * std::size_t(want) + std::size_t(c)] = v;
    }
  return true;
}

bool ReadIndices(const tinygltf::Model& model, int index, std::vector<uint32_t>& out, std::string& error) {
  if (index < 0 || std::size_t(index) >= model.accessors.size()) {
    error = "indices: names no accessor";
    return false;
  }
  // The type is checked before ReadAccessor runs, because that would also accept floats and signed
  // integers. Reading it is why the accessor index needs its own range check above.
  const int type = model.accessors[std::size_t(index)].componentType;
  if (type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
      type != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
    error = "indices: must be unsigned integers";
    return false;
  }
  std::vector<float> values;
  // 32-bit indices are read exactly: floats hold every index below 2^24, far past the element limit.
  if (!ReadAccessor(model, index, 1, values, error, "indices")) return false;
  out.assign(values.begin(), values.end());
  return true;
}

// Points into the model and owns nothing. A null image means the primitive is untextured, and both
// directions repeat unless a sampler says otherwise.
struct Texture {
  const tinygltf::Image* image = nullptr;
  int wrapS = TINYGLTF_TEXTURE_WRAP_REPEAT, wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
};

// Repeating keeps the fraction, so 1.25 gives 0.25 and -0.25 gives 0.75. Mirroring reverses odd
// tiles: 1.25 gives 0.75. The remainder is compared with 0, not 1, because in C++ -1 % 2 is -1,
// and -0.25 must give 0.25.
float Wrap(float t, int mode) {
  if (mode == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE) return std::clamp(t, 0.0f, 1.0f);
  float f = t - std::floor(t);
  if (mode == TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT && int(std::floor(t)) % 2 != 0) f = 1 - f;
  return f;
}

// The texel under (u, v), linear RGBA.
std::array<float, 4> Sample(const Texture& t, float u, float v) {
  const tinygltf::Image& im = *t.image;
  // Takes the nearest texel without blending: at width 4, u = 0.6 gives 2.4 and so column 2. Wrap
  // can return exactly 1, which would give column 4; the clamp brings it back to 3.
  int x = std::clamp(int(Wrap(u, t.wrapS) * float(im.width)), 0, im.width - 1);
  int y = std::clamp(int(Wrap(v, t.wrapT) * float(im.height)), 0, im.height - 1);
  const std::size_t bytes = std::size_t(im.bits / 8);
  const std::size_t at =
      (std::size_t(y) * std::size_t(im.width) + std::size_t(x)) * std::size_t(im.component) * bytes;
  std::array<float, 4> out{1, 1, 1, 1};
  for (int c = 0; c < im.component && c < 4; ++c) {
    const unsigned char* p = im.image.data() + at + std::size_t(c) * bytes;
    // Two-byte channels are put together low byte first: the bytes 0x34, 0x12 make 0x1234.
    float value = bytes == 2 ? float(p[0] | p[1] << 8) / 65535.0f : float(*p) / 255.0f;
    out[std::size_t(c)] = c < 3 ? ToLinear(value) : value;
  }
  if (im.component < 3) out[1] = out[2] = out[0];  // grey, or grey and alpha
  return out;
}

// Walks the node tree depth first and appends each mesh it meets to out_, already transformed. The
// first failure fills error_ and stops the walk with out_ partly filled, so LoadGlb hands it a
// local mesh. It holds references only: model, mesh and error must outlive it.
class Flattener {
 public:
  Flattener(const tinygltf::Model& model, MeshData& out, std::string& error)
      : model_(model), out_(out), error_(error) {}

  // The node's own matrix goes to the right of its parent's, and the product is passed to the
  // children. A mesh named by several nodes is appended once for each placement.
  bool Node(int index, const Matrix& parent, int depth) {
    if (index < 0 || std::size_t(index) >= model_.nodes.size())
      return Fail("a scene names no node " + std::to_string(index));
    if (depth > MaxNodeDepth) return Fail("nodes are nested too deeply (or in a loop)");
    const tinygltf::Node& node = model_.nodes[std::size_t(index)];
    const Matrix m = Multiply(parent, NodeMatrix(node));
    if (node.mesh >= 0) {
      if (std::size_t(node.mesh) >= model_.meshes.size())
        return Fail("node \"" + Log::Excerpt(node.name) + "\" names no mesh");
      const tinygltf::Mesh& mesh = model_.meshes[std::size_t(node.mesh)];
      const std::string where = mesh.name.empty() ? "mesh " + std::to_string(node.mesh)
                                                  : "mesh \"" + Log::Excerpt(mesh.name) + "\"";
      for (const tinygltf::Primitive& p : mesh.primitives)
        if (!Primitive(p, m, where)) return false;
    }
    for (int child : node.children)
      if (!Node(child, m, depth + 1)) return false;
    return true;
  }

 private:
  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }

  // Checks and reads all attributes first, then turns every triangle mode into one plain list, and
  // only then writes to out_. Indices are checked once, before the lambdas below use them
  // unchecked.
  bool Primitive(const tinygltf::Primitive& p, const Matrix& m, const std::string& mesh) {
    const std::string where = mesh + ": ";
    if (p.mode == TINYGLTF_MODE_POINTS || p.mode == TINYGLTF_MODE_LINE || p.mode == TINYGLTF_MODE_LINE_LOOP ||
        p.mode == TINYGLTF_MODE_LINE_STRIP)
      return Fail(where + "draws points or lines, which an item cannot show");
    auto attribute = [&](const char* name) {
      auto it = p.attributes.find(name);
      return it == p.attributes.end() ? -1 : it->second;
    };
    // ReadAccessor's reasons land here first, so that Fail can put the mesh's name in front.
    std::string why;
    std::vector<float> positions, normals, colors, uvs;
    if (attribute("POSITION") < 0) return Fail(where + "a primitive has no POSITION");
    if (!ReadAccessor(model_, attribute("POSITION"), 3, positions, why, "POSITION")) return Fail(where + why);
    const std::size_t count = positions.size() / 3;
    auto sameCount = [&](const std::vector<float>& v, int comps, const char* name) {
      if (v.size() == count * std::size_t(comps)) return true;
      Fail(where + name + " does not have one entry for each position");
      return false;
    };
    if (attribute("NORMAL") >= 0 && (!ReadAccessor(model_, attribute("NORMAL"), 3, normals, why, "NORMAL") ||
                                     !sameCount(normals, 3, "NORMAL")))
      return error_.empty() ? Fail(where + why) : false;
    if (attribute("COLOR_0") >= 0 &&
        (!ReadAccessor(model_, attribute("COLOR_0"), 4, colors, why, "COLOR_0") ||
         !sameCount(colors, 4, "COLOR_0")))
      return error_.empty() ? Fail(where + why) : false;

    std::array<float, 4> factor{1, 1, 1, 1};
    Texture texture;
    if (p.material >= 0) {
      if (std::size_t(p.material) >= model_.materials.size()) return Fail(where + "names no material");
      const auto& pbr = model_.materials[std::size_t(p.material)].pbrMetallicRoughness;
      for (std::size_t i = 0; i < 4 && i < pbr.baseColorFactor.size(); ++i)
        factor[i] = float(pbr.baseColorFactor[i]);
      if (const int t = pbr.baseColorTexture.index; t >= 0) {
        if (std::size_t(t) >= model_.textures.size()) return Fail(where + "names no texture");
        const tinygltf::Texture& tex = model_.textures[std::size_t(t)];
        if (tex.source < 0 || std::size_t(tex.source) >= model_.images.size())
          return Fail(where + "a texture names no image");
        const tinygltf::Image& im = model_.images[std::size_t(tex.source)];
        // Sample reads pixels without bounds checks and relies on this test. A 2 x 2 image of four
        // 8-bit channels must hold at least 2 * 2 * 4 * 1 = 16 bytes.
        if (im.width < 1 || im.height < 1 || (im.bits != 8 && im.bits != 16) || im.component < 1 ||
            im.image.size() < std::size_t(im.width) * std::size_t(im.height) * std::size_t(im.component) *
                                  std::size_t(im.bits / 8))
          return Fail(where + "a texture's image could not be read");
        texture.image = &im;
        // A missing or out-of-range sampler is no error; the texture then repeats.
        if (tex.sampler >= 0 && std::size_t(tex.sampler) < model_.samplers.size()) {
          texture.wrapS = model_.samplers[std::size_t(tex.sampler)].wrapS;
          texture.wrapT = model_.samplers[std::size_t(tex.sampler)].wrapT;
        }
        const std::string set = "TEXCOORD_" + std::to_string(pbr.baseColorTexture.texCoord);
        if (attribute(set.c_str()) < 0) return Fail(where + "a textured primitive has no " + set);
        if (!ReadAccessor(model_, attribute(set.c_str()), 2, uvs, why, set.c_str()) ||
            !sameCount(uvs, 2, set.c_str()))
          return error_.empty() ? Fail(where + why) : false;
      }
    }

    std::vector<uint32_t> indices;
    if (p.indices >= 0) {
      if (!ReadIndices(model_, p.indices, indices, why)) return Fail(where + why);
    } else {
      // Without indices the vertices are taken in order, so the code below handles one form only.
      indices.resize(count);
      for (std::size_t i = 0; i < count; ++i) indices[i] = uint32_t(i);
    }
    for (uint32_t i : indices)
      if (i >= count) return Fail(where + "an index points past the last vertex");
    std::vector<uint32_t> triangles;
    // Each strip triangle shares two vertices with the one before, which reverses the winding
    // every other time. Swapping the first two on odd steps undoes that: 0 1 2 3 gives (0, 1, 2)
    // and (2, 1, 3).
    if (p.mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
      for (std::size_t i = 0; i + 2 < indices.size(); ++i)
        triangles.insert(triangles.end(),
                         i % 2 == 0
                             ? std::initializer_list<uint32_t>{indices[i], indices[i + 1], indices[i + 2]}
                             : std::initializer_list<uint32_t>{indices[i + 1], indices[i], indices[i + 2]});
    } else if (p.mode == TINYGLTF_MODE_TRIANGLE_FAN) {
      // Every fan triangle starts at the first vertex: 0 1 2 3 gives (0, 1, 2) and (0, 2, 3).
      for (std::size_t i = 1; i + 1 < indices.size(); ++i)
        triangles.insert(triangles.end(), {indices[0], indices[i], indices[i + 1]});
    } else {
      if (indices.size() % 3 != 0) return Fail(where + "its triangle list does not come in threes");
      triangles = std::move(indices);
    }

    const double det = Determinant3(m);
    // Vertices can be shared only if they look the same in every triangle. Flat normals and
    // texture samples pulled towards a triangle's middle differ from one triangle to the next, so
    // those cases write three new vertices per triangle.
    const bool shared = normals.size() == count * 3 && !texture.image;
    // Taken before this primitive adds anything: its indices count from 0, while out_ may already
    // hold earlier primitives.
    const uint32_t base = uint32_t(out_.vertices.size());
    auto position = [&](uint32_t i) {
      Vec3 p = Point(m, {positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]});
      // z is turned after the node's transform, so node matrices work wholly in glTF's axes;
      // normals must be turned the same way.
      return Vec3{p.x, p.y, -p.z};
    };
    auto normal = [&](uint32_t i) {
      Vec3 n = Normal(m, {normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]}, det);
      return Vec3{n.x, n.y, -n.z};
    };
    // All factors multiply in linear light and are encoded only at the end: 0.5 * 0.5 = 0.25 is
    // stored as 137/255. Alpha is clamped but not encoded.
    auto colour = [&](uint32_t i, float u, float v) {
      std::array<float, 4> c = factor;
      if (!colors.empty())
        for (std::size_t k = 0; k < 4; ++k) c[k] *= colors[i * 4 + k];
      if (texture.image) {
        std::array<float, 4> t = Sample(texture, u, v);
        for (std::size_t k = 0; k < 4; ++k) c[k] *= t[k];
      }
      return Color(ToDisplay(c[0]), ToDisplay(c[1]), ToDisplay(c[2]), std::clamp(c[3], 0.0f, 1.0f));
    };
    if (shared) {
      for (uint32_t i = 0; i < count; ++i) out_.vertices.push_back({position(i), normal(i), colour(i, 0, 0)});
    }
    // The mirror into the game's axes turns every triangle over, and a mirroring node turns it back.
    const bool flip = det >= 0;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
      uint32_t corner[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
      if (flip) std::swap(corner[1], corner[2]);
      if (shared) {
        for (uint32_t c : corner) out_.indices.push_back(base + c);
        continue;
      }
      Vec3 p[3] = {position(corner[0]), position(corner[1]), position(corner[2])};
      // Uses positions already mirrored and corners already swapped, so the normal agrees with the
      // winding that is stored.
      Vec3 flat = (p[1] - p[0]).Cross(p[2] - p[0]).Normalized();
      float cu = 0, cv = 0;
      if (!uvs.empty())
        for (uint32_t c : corner) cu += uvs[c * 2] / 3, cv += uvs[c * 2 + 1] / 3;
      for (int k = 0; k < 3; ++k) {
        const uint32_t c = corner[k];
        float u = 0, v = 0;
        if (!uvs.empty()) {
          // Moves a quarter of the way to the triangle's mean: with corner u of 0, 0.6 and 0.9 the
          // mean is 0.5, and the first corner samples at 0.125.
          u = uvs[c * 2] + (cu - uvs[c * 2]) * 0.25f;
          v = uvs[c * 2 + 1] + (cv - uvs[c * 2 + 1]) * 0.25f;
        }
        // The index is pushed before its vertex, so the current size is the new vertex's position.
        out_.indices.push_back(uint32_t(out_.vertices.size()));
        out_.vertices.push_back({p[k], normals.empty() ? flat : normal(c), colour(c, u, v)});
      }
      // Counts vertices over all nodes so far, since a small mesh placed many times can grow
      // large. With three new vertices per triangle, the 349,526th triangle is refused.
      if (out_.vertices.size() > MaxElements) return Fail("holds too many triangles");
    }
    return true;
  }

  const tinygltf::Model& model_;
  MeshData& out_;
  std::string& error_;
};

// The library's reasons, which may run over several lines and quote the file, as one line of modest length.
std::string OneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  if (text.size() > 300) text = text.substr(0, 297) + "...";
  return text;
}

}  // namespace

// Writes out only after every check has passed, so a failed load leaves the caller's mesh as it
// was.
bool LoadGlb(const std::vector<uint8_t>& bytes, MeshData& out, std::string& error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "glTF", 4) != 0) {
    error = "not a glTF binary file";
    return false;
  }
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string err, warn;
  if (!loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), unsigned(bytes.size()), "")) {
    error = "damaged glTF binary: " + OneLine(err.empty() ? "unreadable" : err);
    return false;
  }
  std::vector<int> roots;
  if (!model.scenes.empty()) {
    // A missing or out-of-range default scene falls back to the first. With no scenes at all,
    // roots stays empty and the load ends in the "no triangles" error below.
    const int s = model.defaultScene >= 0 && std::size_t(model.defaultScene) < model.scenes.size()
                      ? model.defaultScene
                      : 0;
    roots = model.scenes[std::size_t(s)].nodes;
  }
  MeshData mesh;
  Flattener flat(model, mesh, error);
  for (int root : roots)
    if (!flat.Node(root, Identity(), 0)) return false;
  if (mesh.indices.empty()) {
    error = "its scene holds no triangles";
    return false;
  }
  // Finite numbers can still overflow once a node's transform scales them.
  auto finite = [](const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  for (const MeshVertex& v : mesh.vertices)
    if (!finite(v.position) || !finite(v.normal)) {
      error = "a node's transform puts a vertex out of range";
      return false;
    }
  out = std::move(mesh);
  return true;
}

bool LoadGlbFile(const std::string& path, MeshData& out, std::string& error) {
  std::vector<uint8_t> bytes;
  // The reader's reason is passed on as it stands; only LoadGlb's reasons get the path put in
  // front here.
  if (!Files::Read(path, Files::MaxModelBytes, bytes, error)) return false;
  if (!LoadGlb(bytes, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace Ostrel::Engine
