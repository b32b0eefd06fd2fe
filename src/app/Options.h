// The binary's command-line options, as the automation contract lists them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Ostrel::Trivane::App {

enum class AdsMode { Ready, None, Manual };

// One --set: an integer key carries `number`, a text key `text`.
struct SetValue {
  std::string key;
  bool isInt = false;
  int number = 0;
  std::string text;
};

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
  std::vector<SetValue> sets;
  std::string assets;    // empty: the installed or source-tree copy
  bool verbose = false;  // debug lines too

  bool Windowed() const { return !headless && !offscreen; }
  // Frames are stepped, not timed by the clock.
  bool Stepped() const { return headless || offscreen || drive || !script.empty(); }
};

enum class ParseResult { Run, ExitOk, ExitError };

// "trivane 0.1.0 (commit 0123456789ab)": the version, and the commit where the build knows it.
std::string VersionLine();

// Fills `out`; on --help puts the options in `help` (on --version the version line) and returns ExitOk; on a
// bad option writes one line to `error`.
ParseResult ParseOptions(int argc, char** argv, Options& out, std::string& error, std::string& help);
// The same with the small reader the browser build uses in place of CLI11: "--name", "--name=value" or
// "--name value", each option once but --set; the checks of the values are the same.
ParseResult ParseOptionsPlain(int argc, char** argv, Options& out, std::string& error, std::string& help);

// A key the game persists, with the values --set accepts for it: an integer from `lo` to `hi`, or any text.
struct PersistedKey {
  const char* name;
  bool isInt;
  int64_t lo, hi;
  const char* chars = nullptr;  // a text value may hold only these characters, and at most maxLength of them
  std::size_t maxLength = 0;
};
// Every key the game persists; --set refuses others.
const std::vector<PersistedKey>& PersistedKeys();

// A plain decimal integer from lo to hi: an optional minus, then digits with no leading zero, and nothing
// else (no sign "+", no spaces, no exponent, no other base).
bool ParseDecimal(std::string_view text, int64_t lo, int64_t hi, int64_t& out);
// The same for the whole unsigned 64-bit range.
bool ParseDecimal(std::string_view text, uint64_t& out);

// Control characters shown as escapes ("\n", "\x01"), so that a reason quoting any given text stays one line.
std::string OneLine(std::string_view text);

}  // namespace Ostrel::Trivane::App
