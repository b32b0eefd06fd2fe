// Option parsing, with one-line errors and the contract's defaults: CLI11 reads the desktop's command line,
// a small reader of our own the browser's (where CLI11 would only add to the download).
#include "app/Options.h"

#ifndef __EMSCRIPTEN__
#include <CLI/CLI.hpp>
#endif
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TrivaneVersion.h"
#include "game/state/GameDataMgr.h"

namespace Ostrel::Trivane::App {

// The table is a function-local static built on the first call, so references and pointers into
// it, such as the one Check keeps while it handles a --set, stay valid for the rest of the run.
// Text rows give 0, 0 as their bounds because Check reads `lo` and `hi` for integer keys alone.
const std::vector<PersistedKey>& PersistedKeys() {
  // Counts never go below 0; switches are 0 or 1; the rate prompt's countdown goes negative once rated.
  static const std::vector<PersistedKey> keys = {
      {"Key_Data_Game_Level", true, 0, INT_MAX},
      {"Key_Data_Coin_Now", true, 0, INT_MAX},
      {"Key_Data_Coin_Pending", true, 0, INT_MAX},
      {"Key_Data_BG_Now", false, 0, 0},
      {"Key_Data_BG_Active", false, 0, 0},
      {"Key_Data_Stars", false, 0, 0, "0123", std::size_t(GameDataMgr::Max_Stars_Kept)},
      {"Key_Data_Magnet_Number", true, 0, INT_MAX},
      {"Key_Data_Direction_Number", true, 0, INT_MAX},
      {"Key_Data_Time_Number", true, 0, INT_MAX},
      {"Key_Setting_Music", true, 0, 1},
      {"Key_Setting_Rate", true, 0, 1},
      {"Key_Setting_Vibration", true, 0, 1},
      {"Key_Setting_Tutorial", true, 0, 1},
      {"Key_Setting_ReducedMotion", true, 0, 1},
      {"Key_Setting_Language", false, 0, 0},  // empty or a language of the assets' string files
      {"Key_Number_Played", true, INT_MIN, INT_MAX},
  };
  return keys;
}

std::string VersionLine() {
  // Held as a string so that an empty commit can be tested for; the whole " (commit ...)" suffix
  // is then left out.
  std::string commit = TRIVANE_COMMIT;
  return std::string("trivane ") + TRIVANE_VERSION + (commit.empty() ? "" : " (commit " + commit + ")");
}

namespace {
// Checks the shape of the text before converting it, because from_chars by itself would read "010"
// as 10. `out` is written on success alone, so a caller's default survives bad input.
template <typename T>
bool ParsePlainDecimal(std::string_view text, T& out) {
  // Index of the first digit: 1 after a minus, otherwise 0. An empty text or a lone "-" then fails
  // the size test that follows.
  std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() <= digits || text[digits] < '0' || text[digits] > '9') return false;
  // A zero may stand alone but not lead: "0" and "-0" pass, "010" and "-05" are refused.
  if (text[digits] == '0' && text.size() > digits + 1) return false;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // from_chars stops quietly at the first character it can't use, so "12a" is caught by `end`
  // falling short of the text's end. A number too large for T is caught by `ec`.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

// "--levels: expected a decimal integer from 1 to 2147483647, got 010".
std::string RangeError(const std::string& what, int64_t lo, int64_t hi, const std::string& got) {
  // `got` goes in as given, line breaks included; Parse escapes the finished error once for all
  // its sources.
  return what + ": expected a decimal integer from " + std::to_string(lo) + " to " + std::to_string(hi) +
         ", got \"" + got + "\"";
}
}  // namespace

// Both bounds are inclusive, and `out` keeps its old value on failure. Check relies on that when
// it parses straight into an option.
bool ParseDecimal(std::string_view text, int64_t lo, int64_t hi, int64_t& out) {
  int64_t v = 0;
  if (!ParsePlainDecimal(text, v) || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ParseDecimal(std::string_view text, uint64_t& out) {
  // The minus is refused up front, so "-0" fails here although the signed overload reads it as 0.
  // 18446744073709551615 passes; one more overflows and fails.
  return !(!text.empty() && text[0] == '-') && ParsePlainDecimal(text, out);
}

std::string OneLine(std::string_view text) {
  static const char* const hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Plain char may be signed: without the cast, bytes from 0x80 up would compare as below 0x20
    // and index `hex` with a negative number. With it, UTF-8 text passes through unchanged.
    auto u = static_cast<unsigned char>(c);
    // The three named escapes come before the general range test, which would otherwise turn them
    // into hex. Byte 0x1b gives hex[1] and hex[11], so "\x1b". A backslash is copied as it is,
    // which means a second pass over the result changes nothing.
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (u < 0x20 || u == 0x7f)
      out += std::string("\\x") + hex[u >> 4] + hex[u & 15];
    else
      out += c;
  }
  return out;
}

namespace {
// The command line as given, before its values are checked. Numbers are kept as text and read here: CLI11
// would saturate, read exponents and take a leading 0 as octal.
struct Given {
  bool help = false, version = false;
  // `ads` starts as "ready" because it has no has-flag: Check compares its text on every run,
  // given or not.
  std::string screen, ads = "ready", seed, levels, frames, dt;
  // These tell an option that was left out from one given with an empty text, which the strings
  // alone can't show.
  bool hasDataDir = false, hasAssets = false, hasSeed = false, hasScreen = false, hasDt = false,
       hasLevels = false, hasFrames = false;
  std::vector<std::string> sets;
};

const char* const About = "Trivane: drag falling items into trays before the clock runs out.";

// One option of the command line: a flag, a value, or a value that may be given again.
struct OptionDef {
  // The kind decides which pointer below must be set: `flag` for Flag, `text` for Value, `many`
  // for Repeated. The readers follow that pointer without a null test.
  enum Kind { Flag, Value, Repeated } kind;
  const char* names;  // "-h,--help" or "--seed"
  const char* valueName;
  const char* about;
  bool* flag;
  std::string* text;
  // May be null, for a value whose presence Check doesn't need to know.
  bool* given;
  std::vector<std::string>* many;
};

// One table serves both readers, so they accept the same names and show the same descriptions. Its
// entries point into `out` and `g`: both must outlive the returned vector and stay where they are
// while it is used.
std::vector<OptionDef> Definitions(Options& out, Given& g) {
  using K = OptionDef;
  return {
      {K::Flag, "-h,--help", "", "print the options and exit", &g.help, nullptr, nullptr, nullptr},
      {K::Flag, "--headless", "", "no window, no renderer, no audio device", &out.headless, nullptr, nullptr,
       nullptr},
      {K::Flag, "--offscreen", "", "render into an offscreen buffer (screenshots without a display)",
       &out.offscreen, nullptr, nullptr, nullptr},
      {K::Value, "--screenshot", "FILE", "with --frames N: write a PNG of the last frame", nullptr,
       &out.screenshot, nullptr, nullptr},
      {K::Value, "--record", "FILE", "write every input with its frame as replayable driver commands",
       nullptr, &out.record, nullptr, nullptr},
      {K::Value, "--data-dir", "DIR", "folder of the saved progress and settings (created if missing)",
       nullptr, &out.dataDir, &g.hasDataDir, nullptr},
      {K::Value, "--seed", "N", "seed of every random draw", nullptr, &g.seed, &g.hasSeed, nullptr},
      {K::Value, "--screen", "WxH", "screen size in pixels (default 540x960; headless 1080x1920)", nullptr,
       &g.screen, &g.hasScreen, nullptr},
      {K::Value, "--dt", "S", "seconds of game time per stepped frame (default 1/60)", nullptr, &g.dt,
       &g.hasDt, nullptr},
      {K::Value, "--ads", "MODE", "rewarded videos: ready, none or manual (default ready)", nullptr, &g.ads,
       nullptr, nullptr},
      {K::Flag, "--drive", "", "read JSON commands from standard input, answer on standard output",
       &out.drive, nullptr, nullptr, nullptr},
      {K::Value, "--script", "FILE", "read the driver commands from a file", nullptr, &out.script, nullptr,
       nullptr},
      {K::Flag, "--bot", "", "play by itself and print one JSON line per finished level", &out.bot, nullptr,
       nullptr, nullptr},
      {K::Value, "--levels", "N", "with --bot: how many levels (default 1)", nullptr, &g.levels, &g.hasLevels,
       nullptr},
      {K::Value, "--frames", "N", "headless or offscreen: run N frames and exit", nullptr, &g.frames,
       &g.hasFrames, nullptr},
      {K::Value, "--assets", "DIR", "read the game's content from this folder", nullptr, &out.assets,
       &g.hasAssets, nullptr},
      {K::Repeated, "--set", "KEY=VALUE", "write a persisted key before start-up (repeatable)", nullptr,
       nullptr, nullptr, &g.sets},
      {K::Flag, "--verbose", "", "also write the debug lines (the touch handler's trace)", &out.verbose,
       nullptr, nullptr, nullptr},
      {K::Flag, "--version", "", "print the version and exit", &g.version, nullptr, nullptr, nullptr},
  };
}

// Compares whole names from the comma-separated list: for "-h,--help" it tries "-h", then
// "--help", and stops when nothing is left. A shortened "--he" doesn't match.
bool HasName(const OptionDef& def, std::string_view name) {
  std::string_view names = def.names;
  while (!names.empty()) {
    auto comma = names.find(',');
    // For the last name `comma` is npos, and substr then takes all that remains.
    if (names.substr(0, comma) == name) return true;
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
  }
  return false;
}

std::string PlainHelp(const std::vector<OptionDef>& defs) {
  std::string text = std::string(About) + "\nUsage: trivane [OPTIONS]\n\nOptions:\n";
  for (const OptionDef& def : defs) {
    std::string left =
        std::string("  ") + def.names + (*def.valueName ? std::string(" ") + def.valueName : "");
    // Descriptions start at column 30: "  --seed N" is 10 characters and gets 20 spaces. An entry
    // of 30 or more still gets one space, so the two texts never run together.
    left.resize(std::max<std::size_t>(left.size() + 1, 30), ' ');
    text += left + def.about + "\n";
  }
  return text;
}

// "--name", "--name=value" or "--name value"; help wins over every other complaint, as with CLI11.
ParseResult ReadPlain(int argc, char** argv, Options& out, Given& g, std::string& error, std::string& help) {
  std::vector<OptionDef> defs = Definitions(out, g);
  std::string problem;
  for (int i = 1; i < argc && problem.empty(); ++i) {
    std::string_view arg = argv[i];
    // The first '=' splits, so "--set=KEY=1" gives the name "--set" and the value "KEY=1". Without
    // one, `name` is the whole argument.
    auto eq = arg.find('=');
    std::string_view name = arg.substr(0, eq);
    const OptionDef* def = nullptr;
    // A bare word or a lone "-" leaves `def` null and is reported as unexpected; there are no
    // positional arguments.
    if (name.size() > 1 && name[0] == '-')
      for (const OptionDef& s : defs)
        if (HasName(s, name)) def = &s;
    if (!def) {
      problem = "The following argument was not expected: " + std::string(arg);
      break;
    }
    if (def->kind == OptionDef::Flag) {
      if (eq != std::string_view::npos) problem = std::string(name) + ": takes no value";
      *def->flag = true;
      continue;
    }
    // The text after '=' may be empty and is left to Check to judge. Otherwise the next argument
    // is taken whatever it looks like: "--seed --bot" makes "--bot" the seed, which Check then
    // refuses as no number.
    std::string value;
    if (eq != std::string_view::npos)
      value = std::string(arg.substr(eq + 1));
    else if (i + 1 < argc)
      value = argv[++i];
    else {
      problem = std::string(name) + ": 1 required " + def->valueName + " missing";
      break;
    }
    // Pairs are kept in the order given, and repeats are no error.
    if (def->kind == OptionDef::Repeated) {
      def->many->push_back(std::move(value));
      continue;
    }
    if (def->given && *def->given) {
      problem = std::string(name) + ": given more than once";
      break;
    }
    *def->text = std::move(value);
    if (def->given) *def->given = true;
  }
  if (g.help) {
    help = PlainHelp(defs);
    return ParseResult::ExitOk;
  }
  if (g.version) {
    help = VersionLine() + "\n";
    return ParseResult::ExitOk;
  }
  if (!problem.empty()) {
    error = problem;
    return ParseResult::ExitError;
  }
  return ParseResult::Run;
}

#ifndef __EMSCRIPTEN__
// CLI11 gets the variables behind the table's pointers as its targets, so parsing fills `out` and
// `g` directly. Numbers are bound as strings and reach Check as typed.
ParseResult ReadWithCli(int argc, char** argv, Options& out, Given& g, std::string& error,
                        std::string& help) {
  CLI::App app{About, "trivane"};
  app.set_help_flag();  // handled below, so that --help always exits 0 even with other options
  std::vector<OptionDef> defs = Definitions(out, g);
  for (const OptionDef& def : defs) {
    CLI::Option* option = nullptr;
    if (def.kind == OptionDef::Flag)
      option = app.add_flag(def.names, *def.flag, def.about);
    else if (def.kind == OptionDef::Repeated)
      option = app.add_option(def.names, *def.many, def.about);
    else
      option = app.add_option(def.names, *def.text, def.about);
    // Puts the table's own word, such as WxH, in the help in place of CLI11's type label.
    if (*def.valueName) option->type_name(def.valueName);
  }
  bool parsed = true;
  // CLI11 reads "--name=" as the name alone and takes the next argument for its value, and then blames that
  // argument's follower: the empty value is named here instead.
  for (int i = 1; i < argc && parsed; ++i) {
    const std::string_view arg = argv[i];
    // "--seed=" is trimmed to "--seed", matches a name and is reported. "--set=KEY=" is trimmed to
    // "--set=KEY", matches none and goes on to CLI11, so a key can still be set to an empty text.
    if (arg.size() < 2 || arg.back() != '=') continue;
    for (const OptionDef& def : defs)
      if (def.kind != OptionDef::Flag && HasName(def, arg.substr(0, arg.size() - 1))) {
        error = std::string(arg.substr(0, arg.size() - 1)) + ": 1 required " + def.valueName + " missing";
        parsed = false;
      }
  }
  try {
    if (parsed) app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    error = e.what();
    parsed = false;
  }
  // The options that carry a `given` pointer have a single name each, so the `names` text can
  // serve as the lookup key.
  for (const OptionDef& def : defs)
    if (def.given) *def.given = app.count(std::string(def.names)) > 0;
  if (g.help) {
    help = app.help();
    return ParseResult::ExitOk;
  }
  if (g.version) {
    help = VersionLine() + "\n";
    return ParseResult::ExitOk;
  }
  return parsed ? ParseResult::Run : ParseResult::ExitError;
}
#endif

// Turns the collected text into typed options and tests combinations. The first failure ends it,
// so the order here decides which error is shown, and `out` may be partly filled when it returns
// ExitError.
ParseResult Check(Options& out, Given& g, std::string& error) {
  // An empty dataDir is also the default, so the has-flag is needed to refuse just the one that
  // was typed.
  if (g.hasDataDir && out.dataDir.empty()) {
    error = "--data-dir: expected a folder, got an empty text";
    return ParseResult::ExitError;
  }
  if (g.hasAssets) {
    // With an error code is_directory returns false instead of throwing, so a path that can't be
    // examined gets the same message as one that is no folder.
    std::error_code ec;
    if (out.assets.empty()) {
      error = "--assets: expected a folder, got an empty text";
      return ParseResult::ExitError;
    }
    if (!std::filesystem::is_directory(out.assets, ec)) {
      error = "--assets: not a folder: " + out.assets;
      return ParseResult::ExitError;
    }
  }
  if (g.hasSeed) {
    if (!ParseDecimal(g.seed, out.seed)) {
      error = "--seed: expected a decimal integer from 0 to " + std::to_string(UINT64_MAX) + ", got \"" +
              g.seed + "\"";
      return ParseResult::ExitError;
    }
    // Lets a given seed of 0 be told from the default 0.
    out.seedGiven = true;
  }
  if (g.hasScreen) {
    // "540x960" splits into "540" and "960". In "1x2x3" the second part is "2x3", which
    // ParseDecimal refuses. Both sides are read into locals first, so a bad height doesn't leave a
    // new width behind.
    auto x = g.screen.find_first_of("xX");
    int64_t w = 0, h = 0;
    if (x == std::string::npos || !ParseDecimal(std::string_view(g.screen).substr(0, x), 64, 8192, w) ||
        !ParseDecimal(std::string_view(g.screen).substr(x + 1), 64, 8192, h)) {
      error = "--screen: expected WxH with sides from 64 to 8192 pixels, got \"" + g.screen + "\"";
      return ParseResult::ExitError;
    }
    out.screenWidth = int(w);
    out.screenHeight = int(h);
  }
  if (g.hasDt) {
    // strtod reads what CLI11 reads as a number; the text must be that number and nothing else.
    char* end = nullptr;
    const double dt = g.dt.empty() ? 0.0 : std::strtod(g.dt.c_str(), &end);
    // The range is tested as a negated "inside" because every comparison with NaN is false, which
    // makes NaN fail here. An empty text is tested first, since `end` is still null then.
    if (g.dt.empty() || end != g.dt.c_str() + g.dt.size() || !(dt > 0.0 && dt <= 1.0) || !std::isfinite(dt)) {
      error = "--dt: expected seconds per frame above 0 and at most 1";
      return ParseResult::ExitError;
    }
    out.dt = dt;
  }
  if (g.ads == "ready")
    out.ads = AdsMode::Ready;
  else if (g.ads == "none")
    out.ads = AdsMode::None;
  else if (g.ads == "manual")
    out.ads = AdsMode::Manual;
  else {
    error = "--ads: expected ready, none or manual, got " + g.ads;
    return ParseResult::ExitError;
  }
  if (g.hasLevels) {
    int64_t levels = 0;
    if (!ParseDecimal(g.levels, 1, INT_MAX, levels)) {
      error = RangeError("--levels", 1, INT_MAX, g.levels);
      return ParseResult::ExitError;
    }
    out.levels = int(levels);
  }
  // Parsed straight into the option: 0 is a valid count, and -1 stays as the mark of an option not
  // given.
  if (g.hasFrames && !ParseDecimal(g.frames, 0, INT64_MAX, out.frames)) {
    error = RangeError("--frames", 0, INT64_MAX, g.frames);
    return ParseResult::ExitError;
  }
  if (out.headless && out.offscreen) {
    error = "--headless and --offscreen exclude each other";
    return ParseResult::ExitError;
  }
  if (out.drive && !out.script.empty()) {
    error = "--drive and --script exclude each other";
    return ParseResult::ExitError;
  }
  if (!out.screenshot.empty() && out.headless) {
    error = "--screenshot needs a renderer: use --offscreen or a window, not --headless";
    return ParseResult::ExitError;
  }
  if (!out.script.empty()) {
    // A folder opens like a file but reads as nothing; it would end the run at once as if all went well.
    std::error_code ec;
    // The file type says nothing about permission to read, so the file is also opened once; the
    // temporary stream closes again at once.
    if (!std::filesystem::is_regular_file(out.script, ec) || !std::ifstream(out.script)) {
      error = "--script: cannot read the file " + out.script;
      return ParseResult::ExitError;
    }
  }
  for (auto& s : g.sets) {
    // The first '=' splits, so a text value may itself hold '='. "=5" has no key and is refused,
    // while "KEY=" goes on with an empty value.
    auto eq = s.find('=');
    if (eq == std::string::npos || eq == 0) {
      error = "--set: expected KEY=VALUE, got \"" + s + "\"";
      return ParseResult::ExitError;
    }
    SetValue v;
    v.key = s.substr(0, eq);
    const std::string value = s.substr(eq + 1);
    const PersistedKey* known = nullptr;
    for (auto& k : PersistedKeys())
      if (v.key == k.name) known = &k;
    if (!known) {
      error = "--set: unknown key " + v.key;
      return ParseResult::ExitError;
    }
    // The table decides the type, not the look of the value: "5" for a text key stays text.
    v.isInt = known->isInt;
    if (v.isInt) {
      int64_t number = 0;
      if (!ParseDecimal(value, known->lo, known->hi, number)) {
        error = RangeError("--set " + v.key, known->lo, known->hi, value);
        return ParseResult::ExitError;
      }
      // The cast can't lose anything, as the bounds of every integer key lie within int.
      v.number = int(number);
    } else {
      // Without `chars` any text is accepted. For the stars key "0312" passes and "04" doesn't; an
      // empty text passes both tests.
      if (known->chars &&
          (value.find_first_not_of(known->chars) != std::string::npos || value.size() > known->maxLength)) {
        error = "--set " + v.key + ": expected at most " + std::to_string(known->maxLength) +
                " of the characters \"" + known->chars + "\", got \"" + OneLine(value.substr(0, 80)) + "\"";
        return ParseResult::ExitError;
      }
      v.text = value;
    }
    out.sets.push_back(std::move(v));
  }
  return ParseResult::Run;
}

}  // namespace

namespace {
using Reader = ParseResult (*)(int, char**, Options&, Given&, std::string&, std::string&);

// Values are checked only if the reader answers Run, so a request for help or the version isn't
// held up by a bad seed. `given` lives here because the reader fills it and Check reads it
// afterwards.
ParseResult Parse(Reader read, int argc, char** argv, Options& out, std::string& error, std::string& help) {
  Given given;
  ParseResult result = read(argc, argv, out, given, error, help);
  if (result == ParseResult::Run) result = Check(out, given, error);
  // The reasons quote what was given, which may hold a line break.
  if (result == ParseResult::ExitError) error = OneLine(error);
  return result;
}
}  // namespace

ParseResult ParseOptions(int argc, char** argv, Options& out, std::string& error, std::string& help) {
#ifdef __EMSCRIPTEN__
  return Parse(&ReadPlain, argc, argv, out, error, help);
#else
  return Parse(&ReadWithCli, argc, argv, out, error, help);
#endif
}

ParseResult ParseOptionsPlain(int argc, char** argv, Options& out, std::string& error, std::string& help) {
  // Compiled in every build, so the small reader can be run on the desktop too, with the same
  // Check behind it.
  return Parse(&ReadPlain, argc, argv, out, error, help);
}

}  // namespace Ostrel::Trivane::App
