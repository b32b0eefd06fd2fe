// Build step: writes the app icon that the desktop entry shows.
#include <iostream>

#include "engine/render/ImageIO.h"
#include "scene/BackgroundTextures.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_icon SIZE FILE\n";
    return 2;
  }
  std::string error;
  if (!Ostrel::Engine::WritePng(Ostrel::Trivane::MakeAppIcon(std::atoi(argv[1])), argv[2], error)) {
    std::cerr << error << "\n";
    return 1;
  }
  return 0;
}
