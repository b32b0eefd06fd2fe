// Build step: writes the app icon that the desktop entry and the browser's installed page show.
#include <iostream>
#include <string>

#include "engine/render/ImageIO.h"
#include "scene/BackgroundTextures.h"

int main(int argc, char** argv) {
  const bool maskable = argc == 4 && std::string(argv[3]) == "maskable";
  if (argc != 3 && !maskable) {
    std::cerr << "usage: make_icon SIZE FILE [maskable]\n";
    return 2;
  }
  std::string error;
  if (!Ostrel::Engine::WritePng(Ostrel::Trivane::MakeAppIcon(std::atoi(argv[1]), maskable), argv[2], error)) {
    std::cerr << error << "\n";
    return 1;
  }
  return 0;
}
