// Models written as data: a recipe of primitives (boxes, spheres, lathes, sweeps, ...) placed, coloured and
// painted, read from JSON and built with MeshBuilder.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/MeshData.h"

namespace Ostrel::Engine {

// Named colours a content file shares between its recipes.
using Palette = std::map<std::string, Color, std::less<>>;

// A colour written as "#RRGGBB" or as the name of a palette entry; false with the reason otherwise.
bool ReadColor(const nlohmann::json& value, const Palette& palette, Color& out, std::string& error);

// A palette object: {"Red": "#E8453C", ...}.
bool ReadPalette(const nlohmann::json& object, Palette& out, std::string& error);

// Builds the model a recipe describes: an object with "parts" (and optionally "each", a placement, "paint"
// and "curveTolerance"). Round parts are built within curveTolerance model units of their true outline
// unless the recipe gives its own. On a fault, false with one line that starts with the faulty field's path
// ("parts[2].radius: ...").
bool BuildModelRecipe(const nlohmann::json& recipe, const Palette& palette, float curveTolerance,
                      MeshData& out, std::string& error);

}  // namespace Ostrel::Engine
