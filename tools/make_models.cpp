// Build tool: turns a model source (a recipe of primitives, one glTF node for each top-level part) into a
// glTF binary (.glb), as an artist's exporter would: centimetre units under a scaling root node, materials
// with base colours, per-vertex colours for painted parts and banded textures where a part asks for one.
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/core/JsonFields.h"
#include "engine/render/ImageIO.h"
#include "engine/render/ModelRecipe.h"

using namespace Ostrel::Engine;
using json = nlohmann::json;

namespace {

// Sources are in model units; the file holds centimetres, as most modelling tools write.
constexpr float UnitsPerModelUnit = 100;

// Converts an sRGB channel to linear light, which glTF expects in colour factors and vertex
// colours; 0.5 becomes about 0.214. Band textures skip this step because a base colour image is
// stored as sRGB.
float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// The binary chunk: appends aligned views and remembers them for the JSON.
struct Binary {
  std::vector<uint8_t> bytes;
  json views = json::array();

  // Pads to a multiple of four before appending, so the view starts aligned whatever was written
  // before it: after 10 bytes, two zeros go in and byteOffset is 12. The returned index is what
  // accessors and images use to refer to the view.
  int View(const void* data, std::size_t size, int target) {
    while (bytes.size() % 4) bytes.push_back(0);
    json v = {{"buffer", 0}, {"byteOffset", bytes.size()}, {"byteLength", size}};
    // A zero target leaves the field out, as for the PNG images, which are neither vertex nor
    // index data.
    if (target) v["target"] = target;
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
    views.push_back(v);
    return int(views.size() - 1);
  }
};

struct Output {
  Binary bin;
  json accessors = json::array(), meshes = json::array(), materials = json::array(), nodes = json::array();
  json textures = json::array(), images = json::array();

  // Stores a flat list of floats and returns the accessor's index. The count is in elements, not
  // floats: 12 values with comps 3 give 4.
  int Accessor(const std::vector<float>& values, int comps, const char* type, bool bounds) {
    json a = {{"bufferView", bin.View(values.data(), values.size() * 4, 34962)},
              {"componentType", 5126},
              {"count", values.size() / std::size_t(comps)},
              {"type", type}};
    // glTF requires min and max for POSITION, so that call asks for bounds. The values are
    // interleaved, so i % comps picks the component: with three, value 4 is the second vertex's y.
    if (bounds) {
      std::vector<float> lo(std::size_t(comps), 1e30f), hi(std::size_t(comps), -1e30f);
      for (std::size_t i = 0; i < values.size(); ++i) {
        lo[i % std::size_t(comps)] = std::min(lo[i % std::size_t(comps)], values[i]);
        hi[i % std::size_t(comps)] = std::max(hi[i % std::size_t(comps)], values[i]);
      }
      a["min"] = lo;
      a["max"] = hi;
    }
    accessors.push_back(a);
    return int(accessors.size() - 1);
  }
};

// A texture of horizontal bands, top to bottom as listed.
ImageData Bands(const std::vector<Color>& colors) {
  ImageData image;
  image.width = 4;
  // Eight pixel rows per colour: three bands make an image 24 rows high, with rows 8 to 15 in the
  // second colour.
  image.height = int(colors.size()) * 8;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      Color c = colors[std::size_t(y / 8)];
      for (float f : {c.r, c.g, c.b, 1.0f}) image.rgba.push_back(uint8_t(std::lround(f * 255)));
    }
  return image;
}

// Builds one part as its own mesh, material and node. A failure stops the whole build in main, so
// entries already added to out need no undoing.
bool AddPart(const json& source, std::size_t index, const Palette& palette, Output& out, std::string& error) {
  json part = source;
  std::string name = "part" + std::to_string(index);
  if (auto it = part.find("name"); it != part.end() && it->is_string()) name = *it;
  part.erase("name");
  std::vector<Color> bands;
  if (auto it = part.find("texture"); it != part.end()) {
    // The list points into part itself, so the colours must be copied out before "texture" is
    // erased below. A wrong shape or an empty list leaves bands empty and ends in the one error
    // message.
    const json* list = it->is_object() && it->contains("bands") ? &(*it)["bands"] : nullptr;
    for (std::size_t i = 0; list && list->is_array() && i < list->size(); ++i) {
      Color c;
      if (!ReadColor((*list)[i], palette, c, error)) return false;
      bands.push_back(c);
    }
    if (bands.empty()) {
      error = name + ": texture: give {\"bands\": [colours]}";
      return false;
    }
    part.erase("texture");
  }
  MeshData mesh;
  // Wraps the part as a recipe with a single entry, so that its mesh can be centred and coloured
  // apart from the others.
  if (!BuildModelRecipe(json{{"parts", json::array({part})}}, palette, 0.005f, mesh, error)) {
    error = name + ": " + error;
    return false;
  }
  Vec3 lo, hi;
  mesh.Bounds(lo, hi);
  const Vec3 centre = (lo + hi) * 0.5f;

  // Into glTF's axes (z turned round, so triangles turn over too), relative to the node at the part's centre.
  std::vector<float> positions, normals, colors, uvs;
  for (const MeshVertex& v : mesh.vertices) {
    Vec3 p = (v.position - centre) * UnitsPerModelUnit;
    positions.insert(positions.end(), {p.x, p.y, -p.z});
    normals.insert(normals.end(), {v.normal.x, v.normal.y, -v.normal.z});
    colors.insert(colors.end(), {ToLinear(v.color.r), ToLinear(v.color.g), ToLinear(v.color.b), 1.0f});
    if (!bands.empty()) {
      // The angle round the vertical axis, from -Pi to Pi, becomes 0 to 1; a vertex straight along
      // +x gets 0.5. The second coordinate is 0 at the top and 1 at the bottom, matching the order
      // of the bands, and a part with no height gets 0 instead of a division by zero.
      const float turn = (std::atan2(v.position.z - centre.z, v.position.x - centre.x) + Pi) / (2 * Pi);
      uvs.insert(uvs.end(), {turn, hi.y > lo.y ? (hi.y - v.position.y) / (hi.y - lo.y) : 0.0f});
    }
  }
  bool uniform = true;
  for (const MeshVertex& v : mesh.vertices) uniform = uniform && v.color == mesh.vertices.front().color;
  std::vector<uint16_t> indices;
  // Swapping the last two corners keeps the faces pointing outwards after z is negated: 0, 1, 2
  // becomes 0, 2, 1.
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
    indices.insert(indices.end(),
                   {uint16_t(mesh.indices[t]), uint16_t(mesh.indices[t + 2]), uint16_t(mesh.indices[t + 1])});
  // With 65535 vertices the highest index is 65534, which keeps clear of 65535, a value glTF does
  // not allow as a 16-bit index. The test comes before anything is added to out.
  if (mesh.vertices.size() > 65535) {
    error = name + ": too many vertices for 16-bit indices";
    return false;
  }

  json attributes = {{"POSITION", out.Accessor(positions, 3, "VEC3", true)},
                     {"NORMAL", out.Accessor(normals, 3, "VEC3", false)}};
  // Both factors default to 1 in glTF, so metallicFactor has to be written out to get a non-metal
  // surface.
  json pbr = {{"metallicFactor", 0}, {"roughnessFactor", 1}};
  // Bands win over the recipe's own colours. Without them, a single shared colour goes into the
  // material, and vertex colours are stored only when at least two vertices differ.
  if (!bands.empty()) {
    std::vector<uint8_t> png;
    if (!EncodePng(Bands(bands), png, error)) return false;
    out.images.push_back(
        {{"bufferView", out.bin.View(png.data(), png.size(), 0)}, {"mimeType", "image/png"}});
    out.textures.push_back({{"source", out.images.size() - 1}, {"sampler", 0}});
    pbr["baseColorTexture"] = {{"index", out.textures.size() - 1}};
    attributes["TEXCOORD_0"] = out.Accessor(uvs, 2, "VEC2", false);
  } else if (uniform) {
    const Color c = mesh.vertices.front().color;
    pbr["baseColorFactor"] = {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b), 1.0};
  } else {
    attributes["COLOR_0"] = out.Accessor(colors, 4, "VEC4", false);
  }
  out.materials.push_back({{"name", name}, {"pbrMetallicRoughness", pbr}});
  json accessor = {{"bufferView", out.bin.View(indices.data(), indices.size() * 2, 34963)},
                   {"componentType", 5123},
                   {"count", indices.size()},
                   {"type", "SCALAR"}};
  out.accessors.push_back(accessor);
  out.meshes.push_back({{"name", name},
                        {"primitives", json::array({{{"attributes", attributes},
                                                     {"indices", out.accessors.size() - 1},
                                                     {"material", out.materials.size() - 1}}})}});
  // Puts back the centre taken off the vertices, with z negated in the same way, so the part lands
  // where the recipe placed it.
  const Vec3 at = centre * UnitsPerModelUnit;
  out.nodes.push_back(
      {{"name", name}, {"mesh", out.meshes.size() - 1}, {"translation", {at.x, at.y, -at.z}}});
  return true;
}

// Packs the JSON and binary chunks behind a 12-byte header, each with 8 bytes of its own header.
// The lengths include the padding: 1001 bytes of JSON and 98 of data become 1004 and 100, for a
// total of 1132.
std::vector<uint8_t> Glb(const json& doc, const std::vector<uint8_t>& bin) {
  std::string text = doc.dump();
  while (text.size() % 4) text.push_back(' ');
  std::vector<uint8_t> data = bin;
  while (data.size() % 4) data.push_back(0);
  std::vector<uint8_t> out;
  auto word = [&out](uint32_t v) {
    // Writes the low byte first, as the format demands, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  out.insert(out.end(), {'g', 'l', 'T', 'F'});
  word(2);
  word(uint32_t(12 + 8 + text.size() + 8 + data.size()));
  word(uint32_t(text.size()));
  out.insert(out.end(), {'J', 'S', 'O', 'N'});
  out.insert(out.end(), text.begin(), text.end());
  word(uint32_t(data.size()));
  out.insert(out.end(), {'B', 'I', 'N', 0});
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_models SOURCE.json OUT.glb\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  json source;
  std::string error;
  Palette palette;
  // Reading through the buffer iterators leaves the stream's state alone, so !in still means that
  // the file did not open. The object test must come before the field lookups.
  if (!in || !ParseJsonText(text, source, error) || !source.is_object() || !source.contains("parts") ||
      !ReadPalette(source.value("palette", json::object()), palette, error)) {
    std::cerr << argv[1] << ": " << (error.empty() ? "not a model source" : error) << "\n";
    return 1;
  }
  Output out;
  const json& parts = source["parts"];
  json children = json::array();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!AddPart(parts[i], i, palette, out, error)) {
      std::cerr << argv[1] << ": " << error << "\n";
      return 1;
    }
    // Node 0 is the root and AddPart adds exactly one node per part, so part i is node i + 1.
    children.push_back(i + 1);
  }
  // The root's scale of 0.01 undoes the centimetres: a height of 2 model units is stored as 200
  // and shown as 2.
  const float s = 1 / UnitsPerModelUnit;
  std::string name = source.value("name", "model");
  json nodes = json::array({{{"name", name}, {"scale", {s, s, s}}, {"children", children}}});
  for (auto& n : out.nodes) nodes.push_back(n);
  // The buffer's byteLength is rounded up to match the padding that Glb adds, so 98 bytes are
  // declared as 100.
  json doc = {{"asset", {{"version", "2.0"}, {"generator", "trivane make_models"}}},
              {"scene", 0},
              {"scenes", json::array({{{"nodes", {0}}}})},
              {"nodes", nodes},
              {"meshes", out.meshes},
              {"materials", out.materials},
              {"accessors", out.accessors},
              {"bufferViews", out.bin.views},
              {"buffers", json::array({{{"byteLength", (out.bin.bytes.size() + 3) / 4 * 4}}})}};
  // Each banded texture refers to sampler 0, so this one entry serves them all.
  if (!out.images.empty()) {
    doc["images"] = out.images;
    doc["textures"] = out.textures;
    doc["samplers"] =
        json::array({{{"magFilter", 9728}, {"minFilter", 9728}, {"wrapS", 33071}, {"wrapT", 33071}}});
  }
  std::vector<uint8_t> glb = Glb(doc, out.bin.bytes);
  std::ofstream file(argv[2], std::ios::binary);
  file.write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
  // Flushing first makes a late write error show up here, along with a failure to open the file.
  if (!file.flush()) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
