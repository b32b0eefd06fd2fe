// A screen's layout file: any bytes are refused with one line naming the file, or read into a tree that
// builds, behaviours and all, without fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzSupport.h"
#include "engine/Runtime.h"
#include "engine/core/Log.h"
#include "engine/ui/LayoutBuilder.h"
#include "scene/Screens.h"

using namespace Ostrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The shipped texts, so that layouts naming their keys are read as the game reads them.
  static const auto strings = [] {
    auto t = std::make_shared<Engine::StringTable>();
    std::string error;
    FUZZ_CHECK(t->Load(std::string(TRIVANE_SOURCE_ASSETS) + "/strings", error), "the shipped texts read");
    return t;
  }();
  static const auto catalog = Trivane::Scene::ScreenCatalog(strings);
  static const Engine::LayoutStyleSheet sheet = [] {
    Engine::LayoutStyleSheet s;
    std::string error;
    FUZZ_CHECK(Engine::ReadStyleSheet(std::string(TRIVANE_SOURCE_ASSETS) + "/screens/style.json", *catalog, s,
                                      error),
               "the shipped style sheet reads");
    Engine::Log::SetEcho(false);
    return s;
  }();
  static Engine::Runtime rt(1);

  const std::string text(reinterpret_cast<const char*>(data), size);
  auto file = std::make_shared<Engine::LayoutFile>();
  std::string error;
  if (!Engine::ParseLayoutFile(text, "fuzz.json", "Fuzz", sheet, *catalog, *file, error)) {
    FUZZ_CHECK(error.rfind("fuzz.json: ", 0) == 0, "the reason names the file");
    FUZZ_CHECK(error.find('\n') == std::string::npos, "one line of reason");
    return 0;
  }
  FUZZ_CHECK(text.find('\0') == std::string::npos && nlohmann::json::accept(text),
             "an accepted file is JSON");
  // Both ways a file is built: the dry run of start-up and the screen itself, then its templates.
  for (bool checkOnly : {true, false}) {
    Engine::LayoutBuilder builder(rt.Scene(), file, catalog, checkOnly);
    Engine::GameObject& root = builder.BuildRoot(nullptr);
    for (auto& [name, node] : file->templates) builder.Build(node, &root);
    rt.Scene().Destroy(&root);
    rt.Scene().FlushDestroyed();
  }
  return 0;
}
