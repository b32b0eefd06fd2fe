// The kinds of items a level can throw onto the playfield: each kind's model, collider and label colours.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"
#include "engine/physics/PhysicsTypes.h"

namespace Ostrel::Trivane {

enum class ItemCategory { Fruit, Food, Toy, Tool, Sport, Household };

struct ItemKind {
  std::string name;  // unique, e.g. "Apple"; also the mesh's name
  ItemCategory category = ItemCategory::Fruit;
  Ostrel::Engine::MeshData mesh;                    // model units, centred on its bounds
  std::vector<Ostrel::Engine::ShapeDesc> collider;  // a sphere for balls, a convex hull otherwise
  Ostrel::Engine::Color iconBackground;             // soft colour behind the kind's icon on a tray label
  Ostrel::Engine::Color mainColor;                  // the colour covering most of the model's surface
};

// Every kind, built on first use, always in the same order.
const std::vector<ItemKind>& ItemCatalogue();

// The kind of that name (compared exactly), or nullptr.
const ItemKind* FindItemKind(std::string_view name);

// sqrt(size.x^2 + size.z^2) of the mesh bounds: how much floor the kind covers, in model units.
float FootprintDiagonal(const Ostrel::Engine::MeshData& mesh);

}  // namespace Ostrel::Trivane
