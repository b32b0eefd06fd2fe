// The source tree's assets for the tests' runtimes: the item catalogue is read once per test process and
// handed to each runtime, so that a fixture built a hundred times reads it once.
#pragma once

#include <memory>
#include <string>

#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "scene/ItemCatalogue.h"

namespace Ostrel::Testing {

inline std::shared_ptr<const Trivane::ItemKinds> SourceItemKinds() {
  static const std::shared_ptr<const Trivane::ItemKinds> kinds = [] {
    std::shared_ptr<const Trivane::ItemKinds> read;
    std::string error;
    if (!Trivane::LoadItemCatalogue(TRIVANE_SOURCE_ASSETS, Engine::Runtime(1).Cache(), read, error))
      Engine::Log::Error(error);
    return read;
  }();
  return kinds;
}

// A runtime on the source tree's assets, with their item catalogue installed.
inline std::unique_ptr<Engine::Runtime> SourceRuntime(uint64_t seed) {
  auto rt = std::make_unique<Engine::Runtime>(seed, TRIVANE_SOURCE_ASSETS);
  Trivane::InstallItemCatalogue(*rt, SourceItemKinds());
  return rt;
}

}  // namespace Ostrel::Testing
