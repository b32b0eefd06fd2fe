// Model recipes: any JSON is either built into a whole mesh or refused with one line naming the field.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzSupport.h"
#include "engine/render/ModelRecipe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::json recipe = nlohmann::json::parse(text, nullptr, false);
  // With exceptions turned off, text that is not JSON comes back as a discarded value. It ends
  // here, so BuildModelRecipe only ever meets well-formed JSON of whatever shape.
  if (recipe.is_discarded()) return 0;
  const Ostrel::Engine::Palette palette{{"Red", Ostrel::Engine::Color::Hex(0xE8453C)}};
  Ostrel::Engine::MeshData mesh;
  mesh.name = "kept";
  std::string error;
  if (!Ostrel::Engine::BuildModelRecipe(recipe, palette, 0.005f, mesh, error)) {
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos, "one line of reason");
    FUZZ_CHECK(mesh.name == "kept" && mesh.vertices.empty(), "a refused recipe leaves the mesh untouched");
    return 0;
  }
  // An accepted recipe may have no triangles at all, as 0 % 3 is 0; 4 indices would fail.
  FUZZ_CHECK(mesh.indices.size() % 3 == 0, "whole triangles");
  // Indices count from 0: with 3 vertices, 2 is the last one allowed and 3 already fails.
  for (uint32_t i : mesh.indices) FUZZ_CHECK(i < mesh.vertices.size(), "every index names a vertex");
  for (const auto& v : mesh.vertices)
    FUZZ_CHECK(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z),
               "finite positions");
  return 0;
}
