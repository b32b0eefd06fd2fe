// Reads the item kinds from the assets (items/kinds.json), builds their models from recipes or .glb files,
// and gives each its collider and label colours. A recipe's model and collider are kept in the disk cache.
#include "scene/ItemCatalogue.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <tuple>
#include <type_traits>

#include "engine/Runtime.h"
#include "engine/core/Files.h"
#include "engine/core/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/ModelRecipe.h"
#include "engine/store/DiskCache.h"

namespace Ostrel::Trivane {

using Engine::Color;
using Engine::JsonFields;
using Engine::MeshBuilder;
using Engine::MeshData;
using Engine::ShapeDesc;
using Engine::ShapeKind;
using Engine::Vec3;
using json = nlohmann::json;

namespace {

constexpr int HullPoints = 32;
// A kind's model is drawn many times over on a phone: a bound on its triangles keeps a heavy artist's file
// out.
constexpr int MaxTriangles = 5000;

// The category text must match one of these exactly, case included. ReadKind's error message
// spells out the same list, so extend both together.
constexpr std::pair<const char*, ItemCategory> Categories[] = {
    {"Fruit", ItemCategory::Fruit}, {"Food", ItemCategory::Food},   {"Toy", ItemCategory::Toy},
    {"Tool", ItemCategory::Tool},   {"Sport", ItemCategory::Sport}, {"Household", ItemCategory::Household}};

// The colour covering the largest surface area.
Color DominantColor(const MeshData& mesh) {
  // Keyed by channels rounded to 0..255, so colours that differ by less than a step are usually
  // added up together. The map's sorted order also makes a tie come out the same on every run.
  std::map<std::tuple<int, int, int>, std::pair<float, Color>> area;
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const auto& a = mesh.vertices[mesh.indices[t]];
    const auto& b = mesh.vertices[mesh.indices[t + 1]];
    const auto& c = mesh.vertices[mesh.indices[t + 2]];
    float s = (b.position - a.position).Cross(c.position - a.position).Length() * 0.5f;
    // The first vertex's colour stands for the whole triangle.
    auto key =
        std::make_tuple(static_cast<int>(a.color.r * 255 + 0.5f), static_cast<int>(a.color.g * 255 + 0.5f),
                        static_cast<int>(a.color.b * 255 + 0.5f));
    auto& slot = area[key];
    slot.first += s;
    slot.second = a.color;
  }
  Color best = Color::Hex(0xF8F8F5);
  // Below any real area, so a mesh made of zero-area triangles still yields one of its own
  // colours. The near-white default is left for a mesh with no triangles.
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
  // Weighted brightness, with green counting most. Pure red gives 0.299, which lies between the
  // two limits and so gets the pale tint.
  float luma = 0.299f * main.r + 0.587f * main.g + 0.114f * main.b;
  if (luma > 0.8f) return Color::Hex(0xCFE8FF);
  if (luma < 0.25f) return Color::Hex(0xD5EEF7);
  return Color::Lerp(main, Color(1, 1, 1, 1), 0.62f);
}

// A recipe model as built and as drawn, both recentred alike, with its hull's points: each mesh's vertex and
// index arrays after their counts, then the points after theirs. Built again when absent or unreadable.
static_assert(std::is_trivially_copyable_v<Engine::MeshVertex> && std::is_trivially_copyable_v<Vec3>);

// Appends the raw bytes of the arrays, so a record depends on the memory layout of MeshVertex.
// When that layout changes, the leading text of recipeBase has to change too, so that older
// records no longer match.
void PutMesh(std::vector<uint8_t>& out, const MeshData& mesh) {
  const uint32_t counts[2] = {static_cast<uint32_t>(mesh.vertices.size()),
                              static_cast<uint32_t>(mesh.indices.size())};
  // Kept as an offset because resize may move the storage; the pointer is taken afterwards.
  const size_t start = out.size();
  out.resize(start + sizeof counts + counts[0] * sizeof(Engine::MeshVertex) + counts[1] * sizeof(uint32_t));
  uint8_t* at = out.data() + start;
  std::memcpy(at, counts, sizeof counts);
  at += sizeof counts;
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (counts[0]) std::memcpy(at, mesh.vertices.data(), counts[0] * sizeof(Engine::MeshVertex));
  at += counts[0] * sizeof(Engine::MeshVertex);
  if (counts[1]) std::memcpy(at, mesh.indices.data(), counts[1] * sizeof(uint32_t));
}

// Reads a mesh that PutMesh wrote at offset `at`, moving `at` past it; false on a short or broken record.
bool GetMesh(const std::vector<uint8_t>& bytes, size_t& at, MeshData& mesh) {
  uint32_t counts[2];
  // The subtraction can't wrap, because `at` starts at 0 and advances just by sizes already
  // checked against the remainder.
  if (bytes.size() - at < sizeof counts) return false;
  std::memcpy(counts, bytes.data() + at, sizeof counts);
  // Computed in 64 bits, so that large counts from a damaged record can't overflow a 32-bit size_t
  // and slip past the check below.
  const uint64_t size = sizeof counts + uint64_t{counts[0]} * sizeof(Engine::MeshVertex) +
                        uint64_t{counts[1]} * sizeof(uint32_t);
  // Empty meshes are refused as well, which ReadKind relies on: a mesh read from the cache has
  // vertices.
  if (size > bytes.size() - at || counts[0] == 0 || counts[1] == 0 || counts[1] % 3 != 0) return false;
  MeshData m;
  m.vertices.resize(counts[0]);
  m.indices.resize(counts[1]);
  const uint8_t* from = bytes.data() + at + sizeof counts;
  std::memcpy(m.vertices.data(), from, counts[0] * sizeof(Engine::MeshVertex));
  std::memcpy(m.indices.data(), from + counts[0] * sizeof(Engine::MeshVertex), counts[1] * sizeof(uint32_t));
  // Later code, DominantColor among it, uses the indices without checking them, so one out of
  // range rejects the record here.
  for (uint32_t i : m.indices)
    if (i >= counts[0]) return false;
  at += size;
  mesh = std::move(m);
  return true;
}

// Writes the fine mesh, the drawn mesh, the point count and then the points; UnpackModel must read
// in the same order. A sphere collider has no hull, which is stored as a count of 0.
std::vector<uint8_t> PackedModel(const MeshData& mesh, const MeshData& drawn, const std::vector<Vec3>& hull) {
  std::vector<uint8_t> out;
  PutMesh(out, mesh);
  PutMesh(out, drawn);
  const auto points = static_cast<uint32_t>(hull.size());
  const size_t start = out.size();
  out.resize(start + sizeof points + points * sizeof(Vec3));
  std::memcpy(out.data() + start, &points, sizeof points);
  if (points) std::memcpy(out.data() + start + sizeof points, hull.data(), points * sizeof(Vec3));
  return out;
}

// Reads into locals and hands them over at the end. After a failure the caller's mesh, drawn mesh
// and hull are untouched, and ReadKind goes on to build them.
bool UnpackModel(const std::vector<uint8_t>& bytes, MeshData& mesh, MeshData& drawn,
                 std::vector<Vec3>& hull) {
  size_t at = 0;
  MeshData m, d;
  uint32_t points = 0;
  if (!GetMesh(bytes, at, m) || !GetMesh(bytes, at, d) || bytes.size() - at < sizeof points) return false;
  std::memcpy(&points, bytes.data() + at, sizeof points);
  at += sizeof points;
  // The points must fill the rest exactly, so leftover bytes count as damage just as missing ones
  // do.
  if (uint64_t{points} * sizeof(Vec3) != bytes.size() - at) return false;
  std::vector<Vec3> h(points);
  if (points) std::memcpy(h.data(), bytes.data() + at, points * sizeof(Vec3));
  mesh = std::move(m);
  drawn = std::move(d);
  hull = std::move(h);
  return true;
}

// A kind's name is a path segment of its template and is shown in messages.
bool UsableName(const std::string& n) {
  if (n.empty() || n.size() > 64 || std::isspace(static_cast<unsigned char>(n.front())) ||
      std::isspace(static_cast<unsigned char>(n.back())))
    return false;
  // Bytes from 0x80 up pass this loop, which lets names in UTF-8 through. The casts matter where
  // char is signed: such bytes would otherwise compare below 0x20.
  for (char c : n)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

// A model from a glTF binary in the models folder: turned and scaled as the kind asks, then scaled evenly to
// its footprint.
bool LoadFileModel(JsonFields& f, const std::string& assetsDir, MeshData& mesh) {
  std::string file;
  float footprint = 0;
  Vec3 euler, scale{1, 1, 1};
  f.String("file", file, true);
  // Refusing separators keeps the path inside the models folder. The length test must come before
  // the comparison, where size() - 4 would wrap for a shorter name; it also demands something
  // before the extension, so "a.glb" passes and ".glb" does not.
  if (f.Ok() &&
      (file.empty() || file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
       file.size() < 5 || file.compare(file.size() - 4, 4, ".glb") != 0))
    f.Fail("\"" + Engine::Log::Excerpt(file) + "\" must be the name of a .glb file in " + ItemModelsFolder,
           "file");
  // Optional: left at 0, the model keeps the size that its file and scale give it.
  f.Float("footprint", footprint, 0.05f, 1.0f, false);
  f.Vector("rotation", euler, -720, 720, false);
  // Negative factors are allowed and mirror the model; values near 0 would flatten it.
  if (f.Vector("scale", scale, -100, 100, false))
    for (float s : {scale.x, scale.y, scale.z})
      if (std::fabs(s) < 0.001f) f.Fail("must not be 0 (at least 0.001 either way)", "scale");
  if (!f.Finish()) return false;
  std::string why;
  if (!Engine::LoadGlbFile(assetsDir + "/" + ItemModelsFolder + "/" + file, mesh, why)) {
    f.Fail(why, "file");
    return false;
  }
  // Turning comes before measuring, because the footprint is that of the model as it will lie.
  MeshBuilder::Transform(mesh, {}, Engine::Quat::Euler(euler), scale);
  if (footprint > 0) {
    float now = FootprintDiagonal(mesh);
    if (now < 1e-6f) {
      f.Fail("the model covers no floor to scale to a footprint", "file");
      return false;
    }
    // One factor for all three axes keeps the proportions: a diagonal of 0.5 with a footprint of
    // 0.2 shrinks everything by 0.4. The check above keeps the divisor away from 0.
    const float s = footprint / now;
    MeshBuilder::Transform(mesh, {}, {}, {s, s, s});
  }
  return true;
}

// A recipe's model drawn with its curves no finer than `tolerance`: the recipe's own tolerance when coarser.
bool BuildDrawnModel(const json& model, const Engine::Palette& palette, float tolerance, MeshData& out) {
  std::string why;
  // A numeric tolerance in the recipe is raised in a copy, leaving the caller's JSON as it was.
  // With 0.02 asked for, a recipe's 0.01 becomes 0.02 and its 0.05 stays.
  if (const auto own = model.find("curveTolerance"); own != model.end() && own->is_number()) {
    json coarser = model;
    coarser["curveTolerance"] = std::max(own->get<float>(), tolerance);
    return Engine::BuildModelRecipe(coarser, palette, tolerance, out, why);
  }
  return Engine::BuildModelRecipe(model, palette, tolerance, out, why);
}

// recipeBase: the text of what every recipe model is built with besides its own recipe (palette, tolerances).
// drawnTolerance: the coarser curve tolerance of the model as drawn; its collider comes from the finer one.
bool ReadKind(const json& entry, std::size_t index, const Engine::Palette& palette, float tolerance,
              float drawnTolerance, const std::string& recipeBase, const std::string& assetsDir,
              const Engine::DiskCache& cache, const std::vector<ItemKind>& before, ItemKind& kind,
              std::string& error) {
  // Faults name the kind once it has a usable name, else its place in the list.
  std::string where = "kinds[" + std::to_string(index) + "]";
  if (auto it = entry.is_object() ? entry.find("name") : entry.end(); it != entry.end() && it->is_string())
    if (const std::string& n = it->get_ref<const std::string&>(); UsableName(n)) where = "kind \"" + n + "\"";
  JsonFields k(entry, where);
  if (k.String("name", kind.name, true) && !UsableName(kind.name))
    k.Fail("\"" + Engine::Log::Excerpt(kind.name) +
               "\" must be 1 to 64 characters, with no / or control characters and no space at either end",
           "name");
  for (const ItemKind& other : before)
    if (k.Ok() && other.name == kind.name) k.Fail("a kind of that name comes earlier in the list", "name");
  std::string category, collider = "hull";
  if (k.String("category", category, true)) {
    bool known = false;
    for (auto [text, value] : Categories)
      if (category == text) kind.category = value, known = true;
    if (!known)
      k.Fail("\"" + Engine::Log::Excerpt(category) + "\" is not Fruit, Food, Toy, Tool, Sport or Household",
             "category");
  }
  if (k.String("collider", collider, false) && collider != "hull" && collider != "sphere")
    k.Fail("\"" + Engine::Log::Excerpt(collider) + "\" is neither hull nor sphere", "collider");
  k.Int("firstLevel", kind.firstLevel, 1, 1000000, false);
  bool mainGiven = false, iconGiven = false;
  for (auto [key, out, given] : {std::tuple{"mainColor", &kind.mainColor, &mainGiven},
                                 std::tuple{"iconBackground", &kind.iconBackground, &iconGiven}})
    if (const json* c = k.Get(key); c && k.Ok()) {
      std::string why;
      *given = Engine::ReadColor(*c, palette, *out, why);
      if (!*given) k.Fail(why, key);
    }
  const json* model = k.Get("model");
  if (!model) k.Fail("is missing", "model");
  if (!k.Finish()) {
    error = k.Error();
    return false;
  }

  MeshData mesh;
  const bool fromFile = model->is_object() && model->contains("file");
  const std::string cacheKey = "item-model-" + kind.name;
  const std::string recipe = fromFile ? std::string() : recipeBase + collider + "\n" + model->dump();
  std::vector<uint8_t> kept;
  std::vector<Vec3> hull;
  if (!fromFile && cache.Read(cacheKey, recipe, kept) && UnpackModel(kept, mesh, kind.drawnMesh, hull)) {
    kind.mesh = std::move(mesh);
  } else if (fromFile) {
    JsonFields m(*model, where + ".model");
    if (!LoadFileModel(m, assetsDir, mesh)) {
      error = m.Error();
      return false;
    }
  } else if (std::string why; !Engine::BuildModelRecipe(*model, palette, tolerance, mesh, why)) {
    // The recipe's message starts with the path of its field, or is about the whole model.
    const std::size_t colon = why.find(": ");
    const bool field = colon != std::string::npos && why.find(' ') > colon;
    error = where + ".model" + (field ? "." : ": ") + why;
    return false;
  }
  if (kind.mesh.vertices.empty()) {
    if (mesh.indices.empty()) {
      error = where + ".model: builds no triangles";
      return false;
    }
    if (MeshBuilder::TriangleCount(mesh) > MaxTriangles) {
      error = where + ".model: " + std::to_string(MeshBuilder::TriangleCount(mesh)) +
              " triangles, more than " + std::to_string(MaxTriangles);
      return false;
    }
    kind.mesh = std::move(mesh);
    const Vec3 offset = MeshBuilder::Recenter(kind.mesh);
    if (collider == "hull") hull = MeshBuilder::ConvexHullPoints(kind.mesh, HullPoints);
    // The drawn model moves by the fine one's offset, so that both sit alike on the collider.
    if (fromFile || drawnTolerance <= tolerance ||
        !BuildDrawnModel(*model, palette, drawnTolerance, kind.drawnMesh)) {
      kind.drawnMesh = kind.mesh;
    } else {
      for (auto& v : kind.drawnMesh.vertices) v.position += offset;
    }
    if (!fromFile) cache.Write(cacheKey, recipe, PackedModel(kind.mesh, kind.drawnMesh, hull));
  }
  kind.mesh.name = kind.name;
  kind.drawnMesh.name = kind.name;
  if (!mainGiven) kind.mainColor = DominantColor(kind.mesh);
  if (!iconGiven) kind.iconBackground = IconBackground(kind.mainColor);
  ShapeDesc shape;
  if (collider == "sphere") {
    shape.kind = ShapeKind::Sphere;
    float r = 0;
    for (const auto& v : kind.mesh.vertices) r = std::max(r, v.position.Length());
    shape.radius = r;
  } else {
    shape.kind = ShapeKind::ConvexHull;
    shape.points = std::move(hull);
  }
  kind.collider.push_back(std::move(shape));
  return true;
}

// A runtime's catalogue, kept with the runtime.
struct InstalledKinds {
  std::shared_ptr<const ItemKinds> kinds;
};

}  // namespace

bool LoadItemCatalogue(const std::string& assetsDir, const Engine::DiskCache& cache,
                       std::shared_ptr<const ItemKinds>& out, std::string& error) {
  const std::string path = assetsDir + "/" + ItemKindsFile;
  std::string text, why;
  json doc;
  if (!Engine::Files::Read(path, Engine::Files::MaxAssetBytes, text, error)) return false;
  if (!Engine::ParseJsonText(text, doc, why)) {
    error = path + ": " + why;
    return false;
  }
  JsonFields top(doc, "");
  float tolerance = 0, drawnTolerance = -1;
  Engine::Palette palette;
  top.Float("curveTolerance", tolerance, 0, 1, false);
  top.Float("drawnCurveTolerance", drawnTolerance, 0, 1, false);
  if (const json* p = top.Get("palette"); p && top.Ok() && !Engine::ReadPalette(*p, palette, why))
    top.Fail(why, "palette");
  const json* list = top.Get("kinds");
  if (!list || !list->is_array() || list->empty()) top.Fail("must list at least one kind", "kinds");
  if (!top.Finish()) {
    error = path + ": " + top.Error();
    return false;
  }
  // Everything a recipe model is built from besides its own recipe, for the cache's key.
  if (drawnTolerance < tolerance) drawnTolerance = tolerance;
  const std::string recipeBase = "item model 2\n" + std::to_string(tolerance) + "\n" +
                                 std::to_string(drawnTolerance) + "\n" +
                                 (doc.contains("palette") ? doc["palette"].dump() : std::string()) + "\n";
  auto kinds = std::make_shared<ItemKinds>();
  kinds->reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    ItemKind kind;
    if (!ReadKind((*list)[i], i, palette, tolerance, drawnTolerance, recipeBase, assetsDir, cache, *kinds,
                  kind, why)) {
      error = path + ": " + why;
      return false;
    }
    kinds->push_back(std::move(kind));
  }
  out = std::move(kinds);
  return true;
}

bool InstallItemCatalogue(Engine::Runtime& rt, std::string& error) {
  std::shared_ptr<const ItemKinds> kinds;
  if (!LoadItemCatalogue(rt.AssetsFolder(), rt.Cache(), kinds, error)) return false;
  InstallItemCatalogue(rt, std::move(kinds));
  return true;
}

void InstallItemCatalogue(Engine::Runtime& rt, std::shared_ptr<const ItemKinds> kinds) {
  if (kinds) rt.Local<InstalledKinds>().kinds = std::move(kinds);
}

std::shared_ptr<const ItemKinds> SharedItemCatalogue(Engine::Runtime& rt) {
  auto& installed = rt.Local<InstalledKinds>().kinds;
  if (!installed) {
    std::string error;
    if (rt.AssetsFolder().empty()) {
      Engine::Log::Error("no item kinds: the run was started with no assets folder");
      installed = std::make_shared<const ItemKinds>();
    } else if (!LoadItemCatalogue(rt.AssetsFolder(), rt.Cache(), installed, error)) {
      Engine::Log::Error(error);
      installed = std::make_shared<const ItemKinds>();
    }
  }
  return installed;
}

const ItemKinds& ItemCatalogue(Engine::Runtime& rt) { return *SharedItemCatalogue(rt); }

const ItemKind* FindItemKind(Engine::Runtime& rt, std::string_view name) {
  for (const ItemKind& kind : ItemCatalogue(rt))
    if (kind.name == name) return &kind;
  return nullptr;
}

// Diagonal of the bounding box seen from above; height is ignored. Extents of 0.3 in x and 0.4 in
// z give 0.5.
float FootprintDiagonal(const MeshData& mesh) {
  Vec3 lo, hi;
  mesh.Bounds(lo, hi);
  Vec3 size = hi - lo;
  return std::sqrt(size.x * size.x + size.z * size.z);
}

}  // namespace Ostrel::Trivane
