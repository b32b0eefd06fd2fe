// Slow-to-make derived data (painted textures, baked glyphs, rendered icons) kept between runs in the
// per-user cache folder, so each build of the game makes it once instead of at every start.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/MeshData.h"

namespace Ostrel::Engine {

class DiskCache {
 public:
  // A cache in folder whose entries are valid only for the same stamp (the build of the program): another
  // build reads every entry as missing and overwrites it. An empty folder keeps nothing.
  DiskCache(std::string folder, std::string stamp);

  // $XDG_CACHE_HOME/trivane when XDG_CACHE_HOME is an absolute path, else $HOME/.cache/trivane; empty when
  // neither is known.
  static std::string DefaultPath();
  // The running program's build id (its GNU build-id note, else the size and time of the executable); empty
  // when neither can be found, and then the shared cache keeps nothing.
  static std::string BuildStamp();
  // The cache in folder stamped with BuildStamp(); one that keeps nothing when this build cannot be named.
  static DiskCache ForThisBuild(const std::string& folder);

  // The bytes kept under key when they were written by this build from the same recipe (a text naming
  // whatever the bytes were made from: a version, the files read); false when they are absent or damaged.
  bool Read(const std::string& key, const std::string& recipe, std::vector<uint8_t>& out) const;
  // Keeps the bytes under key, replacing any older entry as one step (readers see the old or the new one,
  // never half of either); false when the folder cannot be written.
  bool Write(const std::string& key, const std::string& recipe, const std::vector<uint8_t>& bytes) const;

  // The image kept under key, else make() painted now and kept for the next run. The name is make()'s.
  ImageData Image(const std::string& key, const std::string& recipe,
                  const std::function<ImageData()>& make) const;

  const std::string& Folder() const { return folder_; }

  // An entry larger than this is damaged, whatever its header says.
  static constexpr size_t MaxEntryBytes = 64u << 20;
  // The user's secret that entries are checked with, kept in the folder readable by its user alone.
  using Key = std::array<uint64_t, 4>;

 private:
  std::string PathOf(const std::string& key) const;
  // Makes the folder if missing and reads or makes the key; false when the folder cannot be trusted.
  bool LoadKey() const;

  std::string folder_;
  std::string stamp_;
  mutable Key key_{};
  mutable int keyState_ = 0;  // 0 not read yet, 1 read, -1 the folder keeps nothing
};

}  // namespace Ostrel::Engine
