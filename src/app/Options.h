// The binary's command-line options, as the automation contract lists them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Ostrel::Trivane::App {

enum class AdsMode { Ready, None, Manual };

struct Options {
  bool headless = false;
  bool offscreen = false;
  std::string screenshot;
  std::string record;
  std::string dataDir;
  bool seedGiven = false;
  uint64_t seed = 0;
  int screenWidth = 0;  // 0: the mode's default
  int screenHeight = 0;
  double dt = 1.0 / 60.0;
  AdsMode ads = AdsMode::Ready;
  bool drive = false;
  std::string script;
  bool bot = false;
  int levels = 1;
  int64_t frames = -1;  // -1: not given
  std::vector<std::pair<std::string, std::string>> sets;

  bool Windowed() const { return !headless && !offscreen; }
  // Frames are stepped, not timed by the clock.
  bool Stepped() const { return headless || offscreen || drive || !script.empty(); }
};

enum class ParseResult { Run, ExitOk, ExitError };

// Fills `out`; on --help prints the options and returns ExitOk; on a bad option writes one line to `error`.
ParseResult ParseOptions(int argc, char** argv, Options& out, std::string& error, std::string& help);

// Every key the game persists; --set refuses others.
const std::vector<std::string>& PersistedKeys();

}  // namespace Ostrel::Trivane::App
