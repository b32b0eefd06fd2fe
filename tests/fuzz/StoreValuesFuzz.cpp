// The saved store read from any file: it opens (a damaged or foreign file is set aside), and every value it
// loads reads back the same after opening the file again and after being written to a fresh store.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <variant>

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"

using Ostrel::Engine::KeyValueStore;

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, std::variant<int, std::string>>;

// The store says nothing of a value's type, but an integer is the one value whose GetInt ignores the default.
Values Read(const KeyValueStore& store) {
  Values out;
  for (const std::string& key : store.Keys()) {
    FUZZ_CHECK(store.HasKey(key), "every listed key is there");
    int a = store.GetInt(key, INT_MIN), b = store.GetInt(key, INT_MAX);
    if (a == b)
      out[key] = a;
    else
      out[key] = store.GetString(key, "");
  }
  return out;
}

bool Open(KeyValueStore& store, const std::string& folder, std::string& error) {
  bool ok = store.Open(folder, error);
  FUZZ_CHECK(ok || (!error.empty() && error.find('\n') == std::string::npos), "a refusal is one line");
  return ok;
}

bool Open(KeyValueStore& store, const std::string& folder) {
  std::string error;
  bool ok = Open(store, folder, error);
  if (!ok) std::fprintf(stderr, "open failed: %s\n", error.c_str());
  return ok;
}

struct Folders {
  std::string damaged = FuzzSupport::MakeScratchFolder();
  std::string copy = FuzzSupport::MakeScratchFolder();
  Folders() { Ostrel::Engine::Log::SetEcho(false); }
  ~Folders() {
    std::error_code ec;
    fs::remove_all(damaged, ec);
    fs::remove_all(copy, ec);
  }
  static void Empty(const std::string& folder) {
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec)) fs::remove_all(e.path(), ec);
  }
};

}  // namespace

// The input is the bytes of the database file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Folders folders;
  Folders::Empty(folders.damaged);
  Folders::Empty(folders.copy);
  std::ofstream(folders.damaged + "/" + KeyValueStore::FileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));

  Values loaded;
  {
    KeyValueStore store;
    FUZZ_CHECK(Open(store, folders.damaged), "any file in a usable folder opens or is set aside");
    loaded = Read(store);
  }
  {
    KeyValueStore again;
    FUZZ_CHECK(Open(again, folders.damaged), "a file the store opened opens again");
    FUZZ_CHECK(Read(again) == loaded, "opening again reads the same values");
  }
  {
    KeyValueStore fresh;
    FUZZ_CHECK(Open(fresh, folders.copy), "a fresh store opens");
    for (auto& [key, value] : loaded) {
      bool saved = std::holds_alternative<int>(value) ? fresh.SetInt(key, std::get<int>(value))
                                                      : fresh.SetString(key, std::get<std::string>(value));
      FUZZ_CHECK(saved, "every loaded value can be saved");
    }
  }
  KeyValueStore reopened;
  FUZZ_CHECK(Open(reopened, folders.copy), "the copy opens");
  FUZZ_CHECK(Read(reopened) == loaded, "every loaded value reads back the same once saved");
  return 0;
}
