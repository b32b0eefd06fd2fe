// The string files of the source tree, read once for every test that shows texts without a whole scene.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Runtime.h"
#include "engine/ui/Strings.h"

namespace Ostrel::Testing {

inline std::shared_ptr<const Engine::StringTable> SourceStrings() {
  static const std::shared_ptr<const Engine::StringTable> table = [] {
    auto t = std::make_shared<Engine::StringTable>();
    std::string error;
    if (!t->Load(std::string(TRIVANE_SOURCE_ASSETS) + "/strings", error)) ADD_FAILURE() << error;
    return t;
  }();
  return table;
}

// Gives the runtime the source tree's texts, in English.
inline Engine::Strings& InstallSourceStrings(Engine::Runtime& rt) {
  auto strings = std::make_shared<Engine::Strings>(SourceStrings());
  rt.SetService<Engine::Strings>(strings);
  return *strings;
}

}  // namespace Ostrel::Testing
