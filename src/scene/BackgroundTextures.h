// Procedural playfield backgrounds, their store thumbnails, and the app icon.
#pragma once

#include <string>
#include <vector>

#include "engine/core/MeshData.h"

namespace Ostrel::Trivane {

constexpr int BackgroundTextureSize = 512;
constexpr int BackgroundThumbnailSize = 192;  // the store's pictures of them

// Versions of the painting recipes below, part of the key their kept copies are found under: change one
// whenever its pictures change.
constexpr const char* BackgroundRecipe = "backgrounds 1";
constexpr const char* AppIconRecipe = "app icon 1";

// The playfield surfaces "bg1".."bg6", in that order, each 512x512 and tileable on both axes:
// warm wooden planks, green felt, pastel blue tiles, light marble, polka dots on cream, dark slate.
// Same pixels on every call.
std::vector<Ostrel::Engine::ImageData> MakeBackgroundTextures();

// The names of those surfaces, in the same order.
const std::vector<std::string>& BackgroundNames();

// One of them by name, the same pixels as in MakeBackgroundTextures(); an empty image for an unknown name.
Ostrel::Engine::ImageData MakeBackgroundTexture(const std::string& name);

// A size x size icon: a rounded square with a tray holding three colourful items; transparent outside.
// The maskable form fills the whole square with the sky and keeps the tray and items inside the middle
// circle of four fifths of its side, which is all a launcher that crops icons to its own shape shows.
// An empty image for a size below 1.
Ostrel::Engine::ImageData MakeAppIcon(int size, bool maskable = false);

// Area-averaged downscale of the image to size x size, keeping its name; empty for an empty image or size
// below 1. Colour is averaged weighted by alpha, so transparent pixels do not darken the edges.
Ostrel::Engine::ImageData MakeBackgroundThumbnail(const Ostrel::Engine::ImageData& image, int size);

}  // namespace Ostrel::Trivane
