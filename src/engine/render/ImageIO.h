// Writing images to PNG files (screenshots, the installed app icon) and to PNG bytes (textures of models).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/MeshData.h"

namespace Ostrel::Engine {

bool WritePng(const ImageData& image, const std::string& path, std::string& error);
bool EncodePng(const ImageData& image, std::vector<uint8_t>& out, std::string& error);

}  // namespace Ostrel::Engine
