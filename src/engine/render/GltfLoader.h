// Reads glTF 2.0 binary files (.glb) into one vertex-coloured mesh in the game's axes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/MeshData.h"

namespace Ostrel::Engine {

// Every triangle of the file's scene, placed by its nodes. glTF's right-handed axes become the game's
// left-handed ones by turning z round (so the model's front, +z in glTF, faces the camera). Each vertex takes
// its material's base colour times its own colour (COLOR_0) times its base colour texture, sampled a little
// inside its triangle so that a texture's hard edges along triangle edges stay hard; textured triangles get
// their own vertices for that. Without normals in the file, triangles are shaded flat. The file must be
// whole: no external buffers or images. False with a one-line reason when it is not a glTF binary, is
// damaged, or holds nothing to draw.
bool LoadGlb(const std::vector<uint8_t>& bytes, MeshData& out, std::string& error);
// The same from a file; the reason then starts with the path.
bool LoadGlbFile(const std::string& path, MeshData& out, std::string& error);

}  // namespace Ostrel::Engine
