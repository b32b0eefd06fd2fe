// PNG output through stb_image_write.
#include "engine/render/ImageIO.h"

#include <stb_image_write.h>

#include "engine/core/Files.h"

namespace Ostrel::Engine {

namespace {
// Images are checked, encoded to PNG in memory and only then written to disk, so a picture that
// fails to encode never reaches the file. The check demands exactly width * height * 4 bytes, e.g.
// 24 for 3 x 2, because the encoder is given only a pointer and sizes.
bool HasPixels(const ImageData& image, std::string& error) {
  if (image.width > 0 && image.height > 0 &&
      image.rgba.size() == std::size_t(image.width) * std::size_t(image.height) * 4)
    return true;
  error = "image has no pixels to write";
  return false;
}
}  // namespace

bool WritePng(const ImageData& image, const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes;
  // Every write checked, the close too: a full disk fails here instead of leaving a cut-short picture.
  return EncodePng(image, bytes, error) && Files::Write(path, bytes.data(), bytes.size(), 0644, error);
}

bool EncodePng(const ImageData& image, std::vector<uint8_t>& out, std::string& error) {
  if (!HasPixels(image, error)) return false;
  std::vector<uint8_t> bytes;
  // The encoder takes a plain function pointer, so the lambda captures nothing and gets the vector
  // through context.
  auto sink = [](void* context, void* data, int size) {
    auto* into = static_cast<std::vector<uint8_t>*>(context);
    into->insert(into->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  if (!stbi_write_png_to_func(sink, &bytes, image.width, image.height, 4, image.rgba.data(),
                              image.width * 4)) {
    error = "cannot encode the image as PNG";
    return false;
  }
  // Reached only on success; a failure leaves out unchanged.
  out = std::move(bytes);
  return true;
}

}  // namespace Ostrel::Engine
