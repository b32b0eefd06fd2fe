// Writing images to PNG files (screenshots, the installed app icon).
#pragma once

#include <string>

#include "engine/render/MeshData.h"

namespace Ostrel::Engine {

bool WritePng(const ImageData& image, const std::string& path, std::string& error);

}  // namespace Ostrel::Engine
