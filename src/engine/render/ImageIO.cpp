// PNG output through stb_image_write.
#include "engine/render/ImageIO.h"

#include <stb_image_write.h>

namespace Ostrel::Engine {

bool WritePng(const ImageData& image, const std::string& path, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
    error = "image has no pixels to write";
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace Ostrel::Engine
