// Option parsing with CLI11, with one-line errors and the contract's defaults.
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace Ostrel::Trivane::App {

const std::vector<PersistedKey>& PersistedKeys() {
  // Counts never go below 0; switches are 0 or 1; the rate prompt's countdown goes negative once rated.
  static const std::vector<PersistedKey> keys = {
      {"Key_Data_Game_Level", true, 0, INT_MAX},
      {"Key_Data_Coin_Now", true, 0, INT_MAX},
      {"Key_Data_Coin_Pending", true, 0, INT_MAX},
      {"Key_Data_BG_Now", false, 0, 0},
      {"Key_Data_BG_Active", false, 0, 0},
      {"Key_Data_Magnet_Number", true, 0, INT_MAX},
      {"Key_Data_Direction_Number", true, 0, INT_MAX},
      {"Key_Data_Time_Number", true, 0, INT_MAX},
      {"Key_Setting_Music", true, 0, 1},
      {"Key_Setting_Rate", true, 0, 1},
      {"Key_Setting_Vibration", true, 0, 1},
      {"Key_Setting_Tutorial", true, 0, 1},
      {"Key_Number_Played", true, INT_MIN, INT_MAX},
  };
  return keys;
}

namespace {
template <typename T>
bool ParsePlainDecimal(std::string_view text, T& out) {
  std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() <= digits || text[digits] < '0' || text[digits] > '9') return false;
  if (text[digits] == '0' && text.size() > digits + 1) return false;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

// "--levels: expected a decimal integer from 1 to 2147483647, got 010".
std::string RangeError(const std::string& what, int64_t lo, int64_t hi, const std::string& got) {
  return what + ": expected a decimal integer from " + std::to_string(lo) + " to " + std::to_string(hi) +
         ", got \"" + got + "\"";
}
}  // namespace

bool ParseDecimal(std::string_view text, int64_t lo, int64_t hi, int64_t& out) {
  int64_t v = 0;
  if (!ParsePlainDecimal(text, v) || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ParseDecimal(std::string_view text, uint64_t& out) {
  return !(!text.empty() && text[0] == '-') && ParsePlainDecimal(text, out);
}

std::string OneLine(std::string_view text) {
  static const char* const hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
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
ParseResult Parse(int argc, char** argv, Options& out, std::string& error, std::string& help) {
  CLI::App app{"Trivane: drag falling items into trays before the clock runs out.", "trivane"};
  app.set_help_flag();  // handled below, so that --help always exits 0 even with other options
  bool wantHelp = false;
  std::string screen, ads = "ready";
  double dt = 1.0 / 60.0;
  std::vector<std::string> sets;
  // Numbers are taken as text and read here: CLI11 would saturate, read exponents and take a leading 0 as
  // octal.
  std::string seedText, levelsText, framesText;

  app.add_flag("-h,--help", wantHelp, "print the options and exit");
  app.add_flag("--headless", out.headless, "no window, no renderer, no audio device");
  app.add_flag("--offscreen", out.offscreen,
               "render into an offscreen buffer (screenshots without a display)");
  app.add_option("--screenshot", out.screenshot, "with --frames N: write a PNG of the last frame")
      ->type_name("FILE");
  app.add_option("--record", out.record, "write every input with its frame as replayable driver commands")
      ->type_name("FILE");
  auto* dataDir = app.add_option("--data-dir", out.dataDir,
                                 "folder of the saved progress and settings (created if missing)")
                      ->type_name("DIR");
  app.add_option("--seed", seedText, "seed of every random draw")->type_name("N");
  app.add_option("--screen", screen, "screen size in pixels (default 540x960; headless 1080x1920)")
      ->type_name("WxH");
  app.add_option("--dt", dt, "seconds of game time per stepped frame (default 1/60)")->type_name("S");
  app.add_option("--ads", ads, "rewarded videos: ready, none or manual (default ready)")->type_name("MODE");
  app.add_flag("--drive", out.drive, "read JSON commands from standard input, answer on standard output");
  app.add_option("--script", out.script, "read the driver commands from a file")->type_name("FILE");
  app.add_flag("--bot", out.bot, "play by itself and print one JSON line per finished level");
  app.add_option("--levels", levelsText, "with --bot: how many levels (default 1)")->type_name("N");
  app.add_option("--frames", framesText, "headless or offscreen: run N frames and exit")->type_name("N");
  auto* assets =
      app.add_option("--assets", out.assets, "read the game's content from this folder")->type_name("DIR");
  app.add_option("--set", sets, "write a persisted key before start-up (repeatable)")->type_name("KEY=VALUE");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (wantHelp) {
      help = app.help();
      return ParseResult::ExitOk;
    }
    error = e.what();
    return ParseResult::ExitError;
  }
  if (wantHelp) {
    help = app.help();
    return ParseResult::ExitOk;
  }

  if (dataDir->count() > 0 && out.dataDir.empty()) {
    error = "--data-dir: expected a folder, got an empty text";
    return ParseResult::ExitError;
  }
  if (assets->count() > 0) {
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
  if (app.count("--seed") > 0) {
    if (!ParseDecimal(seedText, out.seed)) {
      error = "--seed: expected a decimal integer from 0 to " + std::to_string(UINT64_MAX) + ", got \"" +
              seedText + "\"";
      return ParseResult::ExitError;
    }
    out.seedGiven = true;
  }
  if (app.count("--screen") > 0) {
    auto x = screen.find_first_of("xX");
    int64_t w = 0, h = 0;
    if (x == std::string::npos || !ParseDecimal(std::string_view(screen).substr(0, x), 64, 8192, w) ||
        !ParseDecimal(std::string_view(screen).substr(x + 1), 64, 8192, h)) {
      error = "--screen: expected WxH with sides from 64 to 8192 pixels, got \"" + screen + "\"";
      return ParseResult::ExitError;
    }
    out.screenWidth = int(w);
    out.screenHeight = int(h);
  }
  if (!(dt > 0.0 && dt <= 1.0) || !std::isfinite(dt)) {
    error = "--dt: expected seconds per frame above 0 and at most 1";
    return ParseResult::ExitError;
  }
  out.dt = dt;
  if (ads == "ready")
    out.ads = AdsMode::Ready;
  else if (ads == "none")
    out.ads = AdsMode::None;
  else if (ads == "manual")
    out.ads = AdsMode::Manual;
  else {
    error = "--ads: expected ready, none or manual, got " + ads;
    return ParseResult::ExitError;
  }
  if (app.count("--levels") > 0) {
    int64_t levels = 0;
    if (!ParseDecimal(levelsText, 1, INT_MAX, levels)) {
      error = RangeError("--levels", 1, INT_MAX, levelsText);
      return ParseResult::ExitError;
    }
    out.levels = int(levels);
  }
  if (app.count("--frames") > 0 && !ParseDecimal(framesText, 0, INT64_MAX, out.frames)) {
    error = RangeError("--frames", 0, INT64_MAX, framesText);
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
    if (!std::filesystem::is_regular_file(out.script, ec) || !std::ifstream(out.script)) {
      error = "--script: cannot read the file " + out.script;
      return ParseResult::ExitError;
    }
  }
  for (auto& s : sets) {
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
    v.isInt = known->isInt;
    if (v.isInt) {
      int64_t number = 0;
      if (!ParseDecimal(value, known->lo, known->hi, number)) {
        error = RangeError("--set " + v.key, known->lo, known->hi, value);
        return ParseResult::ExitError;
      }
      v.number = int(number);
    } else {
      v.text = value;
    }
    out.sets.push_back(std::move(v));
  }
  return ParseResult::Run;
}

}  // namespace

ParseResult ParseOptions(int argc, char** argv, Options& out, std::string& error, std::string& help) {
  ParseResult result = Parse(argc, argv, out, error, help);
  // The reasons quote what was given, which may hold a line break.
  if (result == ParseResult::ExitError) error = OneLine(error);
  return result;
}

}  // namespace Ostrel::Trivane::App
