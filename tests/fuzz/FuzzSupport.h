// What the fuzz targets share: a check that stops the run with a message, and a scratch folder.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Unlike assert, stays on in every build type, and says which invariant broke before libFuzzer saves the
// input.
#define FUZZ_CHECK(condition, what)                                                       \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, what); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

namespace FuzzSupport {

// A new folder below $TRIVANE_FUZZ_SCRATCH (scripts/fuzz.sh sets it and removes it afterwards: libFuzzer may
// end the process without running destructors), else in memory where the system offers it: the store syncs
// every write, which on a disk would leave time for a few inputs a second only.
inline std::string MakeScratchFolder() {
  const char* given = std::getenv("TRIVANE_FUZZ_SCRATCH");
  std::string base = given && *given                   ? given
                     : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                       : std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/trivane-fuzz-XXXXXX";
  FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr, "a scratch folder");
  return pattern;
}

}  // namespace FuzzSupport
