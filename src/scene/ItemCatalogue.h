// The kinds of items a level can throw onto the playfield, read from the assets: each kind's model, collider
// and label colours.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"
#include "engine/physics/PhysicsTypes.h"

namespace Ostrel::Engine {
class Runtime;
class DiskCache;
}  // namespace Ostrel::Engine

namespace Ostrel::Trivane {

enum class ItemCategory { Fruit, Food, Toy, Tool, Sport, Household };

struct ItemKind {
  std::string name;  // unique, e.g. "Apple"; also the mesh's name
  ItemCategory category = ItemCategory::Fruit;
  Ostrel::Engine::MeshData mesh;  // model units, centred on its bounds
  // The same model as drawn: its curves coarser where a pixel cannot tell, placed exactly like `mesh`, whose
  // finer outline the collider, the bounds and the colours come from.
  Ostrel::Engine::MeshData drawnMesh;
  std::vector<Ostrel::Engine::ShapeDesc> collider;  // a sphere for balls, a convex hull otherwise
  Ostrel::Engine::Color iconBackground;             // soft colour behind the kind's icon on a tray label
  Ostrel::Engine::Color mainColor;                  // the colour covering most of the model's surface
  int firstLevel = 1;                               // the first level, counted from 1, that may throw it
};

using ItemKinds = std::vector<ItemKind>;

// Where the catalogue lives inside an assets folder, and where its .glb models do.
inline constexpr const char* ItemKindsFile = "items/kinds.json";
inline constexpr const char* ItemModelsFolder = "items/models";

// Reads items/kinds.json of the assets folder and builds every kind's model, in the file's order (which the
// spawner's draws depend on), keeping the models made in the cache. False with one line naming the file, and
// the kind and field at fault.
bool LoadItemCatalogue(const std::string& assetsDir, const Engine::DiskCache& cache,
                       std::shared_ptr<const ItemKinds>& out, std::string& error);

// Makes the catalogue of the runtime's assets folder the one every later call below hands out for that
// runtime; when it cannot be read, the one before stays. The second form installs one already read (tests
// and benchmarks share one between their runtimes).
bool InstallItemCatalogue(Engine::Runtime& rt, std::string& error);
void InstallItemCatalogue(Engine::Runtime& rt, std::shared_ptr<const ItemKinds> kinds);

// The runtime's catalogue. A runtime that installed none reads its assets folder's on first use, or has
// none when that cannot be read (logged as an error).
const ItemKinds& ItemCatalogue(Engine::Runtime& rt);
std::shared_ptr<const ItemKinds> SharedItemCatalogue(Engine::Runtime& rt);

// The kind of that name (compared exactly), or nullptr.
const ItemKind* FindItemKind(Engine::Runtime& rt, std::string_view name);

// sqrt(size.x^2 + size.z^2) of the mesh bounds: how much floor the kind covers, in model units.
float FootprintDiagonal(const Ostrel::Engine::MeshData& mesh);

}  // namespace Ostrel::Trivane
