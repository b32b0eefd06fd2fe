// glTF binaries: any bytes are either a mesh the renderer can draw as it is, or refused with one line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/render/GltfLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Ostrel::Engine::MeshData mesh;
  // A marker set before the call: together with the empty vertex list it shows whether LoadGlb
  // wrote to its output before refusing, such as a mesh left half filled by an error late in the
  // data.
  mesh.name = "kept";
  std::string error;
  if (!Ostrel::Engine::LoadGlb(std::vector<uint8_t>(data, data + size), mesh, error)) {
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos, "one line of reason");
    FUZZ_CHECK(mesh.name == "kept" && mesh.vertices.empty(), "a refused file leaves the mesh untouched");
    return 0;
  }
  // The emptiness test is needed on its own, since 0 % 3 is 0 and a mesh without triangles would
  // pass the remainder test.
  FUZZ_CHECK(!mesh.indices.empty() && mesh.indices.size() % 3 == 0, "whole triangles");
  for (uint32_t i : mesh.indices) FUZZ_CHECK(i < mesh.vertices.size(), "every index names a vertex");
  for (const auto& v : mesh.vertices) {
    FUZZ_CHECK(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z),
               "finite positions");
    // A NaN fails both comparisons, so this needs no separate isfinite.
    for (float c : {v.color.r, v.color.g, v.color.b, v.color.a})
      FUZZ_CHECK(c >= 0 && c <= 1, "colours in range");
  }
  return 0;
}
