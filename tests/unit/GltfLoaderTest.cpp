// glTF binaries become one mesh in the game's axes: nodes placed, fronts kept facing out, colours from
// materials, vertex colours and textures; a damaged file is refused with one line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

#include "ScratchFolder.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/ImageIO.h"

using namespace Ostrel::Engine;
using json = nlohmann::json;

namespace {

// A little glTF binary put together by hand: the JSON part and the binary part, each padded to four bytes.
std::vector<uint8_t> Glb(json doc, std::vector<uint8_t> bin) {
  if (!doc.contains("buffers")) doc["buffers"] = json::parse(R"([{}])");
  if (!doc["buffers"][0].contains("byteLength")) doc["buffers"][0]["byteLength"] = bin.size();
  std::string text = doc.dump();
  while (text.size() % 4) text.push_back(' ');
  while (bin.size() % 4) bin.push_back(0);
  std::vector<uint8_t> out;
  auto word = [&out](std::size_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  out.insert(out.end(), {'g', 'l', 'T', 'F'});
  word(2);
  word(12 + 8 + text.size() + 8 + bin.size());
  word(text.size());
  out.insert(out.end(), {'J', 'S', 'O', 'N'});
  out.insert(out.end(), text.begin(), text.end());
  word(bin.size());
  out.insert(out.end(), {'B', 'I', 'N', 0});
  out.insert(out.end(), bin.begin(), bin.end());
  return out;
}

template <class T>
void Put(std::vector<uint8_t>& bin, std::initializer_list<T> values) {
  for (T v : values) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    bin.insert(bin.end(), b, b + sizeof(T));
  }
}

// One triangle (0,0,0) (1,0,0) (0,1,0) facing +z, with its normals, under one node; views are byte ranges.
struct Triangle {
  std::vector<uint8_t> bin;
  json doc;
  Triangle() {
    Put<float>(bin, {0, 0, 0, 1, 0, 0, 0, 1, 0});  // 0..36 positions
    Put<float>(bin, {0, 0, 1, 0, 0, 1, 0, 0, 1});  // 36..72 normals
    Put<uint16_t>(bin, {0, 1, 2, 0});              // 72..80 indices (and a pad)
    doc = json::parse(R"({
      "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2}]}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 36},
                      {"buffer": 0, "byteOffset": 72, "byteLength": 6}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                    {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},
                    {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}]})");
  }
  MeshData Load() const {
    MeshData m;
    std::string error;
    EXPECT_TRUE(LoadGlb(Glb(doc, bin), m, error)) << error;
    return m;
  }
  std::string Fault() const {
    MeshData m;
    std::string error;
    EXPECT_FALSE(LoadGlb(Glb(doc, bin), m, error));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    return error;
  }
};

// Every triangle's winding agrees with its vertex normals: its front is where the normals point.
bool FrontsOut(const MeshData& m) {
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const auto &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
               &c = m.vertices[m.indices[t + 2]];
    if ((b.position - a.position).Cross(c.position - a.position).Dot(a.normal) <= 0) return false;
  }
  return !m.indices.empty();
}

bool Near(Vec3 a, Vec3 b) { return (a - b).Length() < 1e-5f; }

}  // namespace

TEST(GltfLoader, PlacesNodesInTheGameAxesWithFrontsOut) {
  Triangle t;
  t.doc["nodes"] = json::parse(
      R"([{"translation": [1, 2, 3], "scale": [2, 2, 2], "children": [1]}, {"mesh": 0, "rotation": [0, 0, 0, 1]}])");
  MeshData m = t.Load();
  ASSERT_EQ(m.vertices.size(), 3u);
  // z turns round: the triangle that faced +z (glTF's front) faces the camera, -z.
  EXPECT_TRUE(Near(m.vertices[0].position, {1, 2, -3}));
  EXPECT_TRUE(Near(m.vertices[1].position, {3, 2, -3}));
  EXPECT_TRUE(Near(m.vertices[2].position, {1, 4, -3}));
  EXPECT_TRUE(Near(m.vertices[0].normal, {0, 0, -1}));
  EXPECT_TRUE(FrontsOut(m));

  // A mirroring node turns triangles over; the loader turns them back.
  t.doc["nodes"] =
      json::parse(R"([{"mesh": 0, "matrix": [-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}])");
  m = t.Load();
  EXPECT_TRUE(Near(m.vertices[1].position, {-1, 0, 0}));
  EXPECT_TRUE(FrontsOut(m));

  // Without normals, triangles are shaded flat, facing the way they wind.
  t.doc["meshes"][0]["primitives"][0]["attributes"].erase("NORMAL");
  t.doc["nodes"] = json::parse(R"([{"mesh": 0}])");
  m = t.Load();
  EXPECT_TRUE(Near(m.vertices[0].normal, {0, 0, -1}));
  EXPECT_TRUE(FrontsOut(m));

  // A strip of four points is two triangles.
  Triangle s;
  s.bin.resize(72);
  Put<uint16_t>(s.bin, {0, 1, 2, 0});
  s.bin.resize(36);
  Put<float>(s.bin, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
  s.doc["accessors"][0]["count"] = 4;
  s.doc["bufferViews"] = json::parse(R"([{"buffer": 0, "byteOffset": 0, "byteLength": 48}])");
  s.bin.resize(0);
  Put<float>(s.bin, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
  s.doc["meshes"][0]["primitives"][0] = json::parse(R"({"attributes": {"POSITION": 0}, "mode": 5})");
  m = s.Load();
  EXPECT_EQ(m.indices.size(), 6u);
  EXPECT_TRUE(FrontsOut(m));
}

TEST(GltfLoader, ColoursMultiplyMaterialVertexAndTextureInLinearLight) {
  Triangle t;
  t.doc["materials"] = json::parse(R"([{"pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.5, 0.5, 1]}}])");
  t.doc["meshes"][0]["primitives"][0]["material"] = 0;
  MeshData m = t.Load();
  // 0.5 of linear light is about 0.735 on screen, kept in the steps of #RRGGBB: #BCBCBC.
  EXPECT_EQ(m.vertices[0].color, Color::Hex(0xBCBCBC));

  // Vertex colours as normalised bytes; factor 1.
  Triangle v;
  Put<uint8_t>(v.bin, {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255});  // 80..92
  v.doc["bufferViews"].push_back(json::parse(R"({"buffer": 0, "byteOffset": 80, "byteLength": 12})"));
  v.doc["accessors"].push_back(json::parse(
      R"({"bufferView": 3, "componentType": 5121, "normalized": true, "count": 3, "type": "VEC4"})"));
  v.doc["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"] = 3;
  m = v.Load();
  EXPECT_EQ(m.vertices[0].color, Color(1, 0, 0, 1));
  EXPECT_EQ(m.vertices[2].color, Color(0, 0, 1, 1));

  // A texture, red on its left half and blue on its right: each corner takes the texel a little inside its
  // triangle, so a corner on the seam still takes its own triangle's side.
  ImageData image;
  image.width = 2;
  image.height = 1;
  image.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(EncodePng(image, png, error)) << error;
  Triangle x;
  Put<float>(x.bin, {0.5f, 0.2f, 0.1f, 0.2f, 0.5f, 0.9f});  // 80..104: uvs, one corner on the seam
  x.doc["bufferViews"].push_back(json::parse(R"({"buffer": 0, "byteOffset": 80, "byteLength": 24})"));
  x.doc["bufferViews"].push_back(json::parse(R"({"buffer": 0, "byteOffset": 104})"));
  x.doc["bufferViews"][4]["byteLength"] = png.size();
  x.bin.insert(x.bin.end(), png.begin(), png.end());
  x.doc["accessors"].push_back(
      json::parse(R"({"bufferView": 3, "componentType": 5126, "count": 3, "type": "VEC2"})"));
  x.doc["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] = 3;
  x.doc["meshes"][0]["primitives"][0]["material"] = 0;
  x.doc["materials"] = json::parse(R"([{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}])");
  x.doc["textures"] = json::parse(R"([{"source": 0}])");
  x.doc["images"] = json::parse(R"([{"bufferView": 4, "mimeType": "image/png"}])");
  m = x.Load();
  for (const auto& vertex : m.vertices) EXPECT_EQ(vertex.color, Color(1, 0, 0, 1));
}

TEST(GltfLoader, RefusesDamagedFilesWithOneLine) {
  struct Case {
    const char* label;
    std::function<void(Triangle&)> damage;
    const char* want;
  };
  const Case cases[] = {
      {"accessor past its view", [](Triangle& t) { t.doc["accessors"][0]["count"] = 4; },
       "mesh 0: POSITION: runs past"},
      {"view past its buffer", [](Triangle& t) { t.doc["bufferViews"][1]["byteLength"] = 400; },
       "NORMAL: buffer view runs past its buffer"},
      {"index past the last vertex", [](Triangle& t) { t.bin[74] = 9; },
       "an index points past the last vertex"},
      {"points", [](Triangle& t) { t.doc["meshes"][0]["primitives"][0]["mode"] = 0; },
       "draws points or lines"},
      {"no position",
       [](Triangle& t) { t.doc["meshes"][0]["primitives"][0]["attributes"].erase("POSITION"); },
       "no POSITION"},
      {"positions as pairs", [](Triangle& t) { t.doc["accessors"][0]["type"] = "VEC2"; }, "POSITION: has 2"},
      {"no scene", [](Triangle& t) { t.doc.erase("scenes"); }, "holds no triangles"},
      {"nodes in a loop", [](Triangle& t) { t.doc["nodes"][0]["children"] = json::parse("[0]"); },
       "nested too deeply (or in a loop)"},
      {"external buffer",
       [](Triangle& t) { t.doc["buffers"] = json::parse(R"([{"byteLength": 80, "uri": "more.bin"}])"); },
       "damaged glTF binary"},
      {"unknown material", [](Triangle& t) { t.doc["meshes"][0]["primitives"][0]["material"] = 3; },
       "names no material"},
      {"transform past a float's range",
       [](Triangle& t) { t.doc["nodes"] = json::parse(R"([{"mesh": 0, "scale": [1e300, 1, 1]}])"); },
       "out of range"},
  };
  for (const Case& c : cases) {
    Triangle t;
    c.damage(t);
    EXPECT_NE(t.Fault().find(c.want), std::string::npos) << c.label;
  }
  MeshData m;
  std::string error;
  EXPECT_FALSE(LoadGlb({'n', 'o', 'p', 'e'}, m, error));
  EXPECT_EQ(error, "not a glTF binary file");
  std::vector<uint8_t> whole = Glb(Triangle().doc, Triangle().bin);
  for (std::size_t keep : {std::size_t(12), whole.size() / 2, whole.size() - 4}) {
    EXPECT_FALSE(LoadGlb(std::vector<uint8_t>(whole.begin(), whole.begin() + long(keep)), m, error)) << keep;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  Ostrel::Testing::ScratchFolder dir;
  EXPECT_FALSE(LoadGlbFile(dir / "gone.glb", m, error));
  EXPECT_EQ(error.rfind(dir / "gone.glb: cannot be read", 0), 0u) << error;
}
