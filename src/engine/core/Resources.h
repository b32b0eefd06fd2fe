// Assets by path ("BG/bg1", "MatchObject/Apple", "Hud_Play"): a registry that asset code fills at start-up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/MeshData.h"

namespace Ostrel::Engine {

class GameObject;
class World;

// A texture asset; the renderer uploads it on first use and keeps its id here. One made with a painter knows
// its size at once but paints its pixels only when something first asks for them, so a run that never shows
// it (headless) never pays for it.
struct Texture {
  std::string name;
  // Width and height always; the pixels once painted (filled in by Pixels(), hence mutable).
  mutable ImageData image;
  std::function<ImageData()> painter;
  mutable uint32_t gpuId = 0;

  static std::shared_ptr<Texture> Painted(std::string name, int width, int height,
                                          std::function<ImageData()> painter) {
    auto t = std::make_shared<Texture>();
    t->name = std::move(name);
    t->image.name = t->name;
    t->image.width = width;
    t->image.height = height;
    t->painter = std::move(painter);
    return t;
  }
  // The pixels, painted now if they are not yet. The painter's image keeps the size announced up front, so
  // what a layout measured before painting still holds.
  const ImageData& Pixels() const {
    if (image.rgba.empty() && painter) {
      ImageData made = painter();
      if (made.width == image.width && made.height == image.height) image.rgba = std::move(made.rgba);
    }
    return image;
  }
};

// A mesh asset with its model-space bounds.
struct Mesh {
  std::string name;
  MeshData data;
  Vec3 boundsMin, boundsMax;
  mutable uint32_t gpuId = 0;
  Vec3 Size() const { return boundsMax - boundsMin; }
};

// Surface of a renderer: a tint and an optional main texture (the playfield floor shows the background here).
struct Material {
  std::string name;
  Color color{1, 1, 1, 1};
  std::shared_ptr<const Texture> mainTexture;
  float tiling = 1;
};

// A template that makes a fresh object tree each time it is instantiated.
struct Prefab {
  std::string name;
  std::function<GameObject&(World&, GameObject* parent)> build;
};

class Resources {
 public:
  template <class T>
  void Add(std::string path, std::shared_ptr<T> asset) {
    entries_.push_back({std::move(path), std::type_index(typeid(T)), std::move(asset)});
  }
  // The asset stored exactly under that path, or nullptr.
  template <class T>
  std::shared_ptr<T> Load(std::string_view path) const {
    for (auto& e : entries_)
      if (e.type == std::type_index(typeid(T)) && e.path == path) return std::static_pointer_cast<T>(e.asset);
    return nullptr;
  }
  // Every asset of that type directly or indirectly under the folder, in the order they were added.
  template <class T>
  std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) const {
    std::vector<std::shared_ptr<T>> out;
    for (auto& e : entries_)
      if (e.type == std::type_index(typeid(T)) && InFolder(e.path, folder))
        out.push_back(std::static_pointer_cast<T>(e.asset));
    return out;
  }
  std::size_t Count() const { return entries_.size(); }

 private:
  static bool InFolder(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
           path[folder.size()] == '/';
  }
  struct Entry {
    std::string path;
    std::type_index type;
    std::shared_ptr<void> asset;
  };
  std::vector<Entry> entries_;
};

}  // namespace Ostrel::Engine
