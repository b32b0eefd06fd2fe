// Option parsing with CLI11, with one-line errors and the contract's defaults.
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <sstream>

namespace Ostrel::Trivane::App {

const std::vector<std::string>& PersistedKeys() {
  static const std::vector<std::string> keys = {
      "Key_Data_Game_Level",   "Key_Data_Coin_Now",   "Key_Data_BG_Now",       "Key_Data_BG_Active",
      "Key_Data_Magnet_Number", "Key_Data_Direction_Number", "Key_Data_Time_Number", "Key_Setting_Music",
      "Key_Setting_Rate",      "Key_Setting_Vibration", "Key_Setting_Tutorial", "Key_Number_Played"};
  return keys;
}

ParseResult ParseOptions(int argc, char** argv, Options& out, std::string& error, std::string& help) {
  CLI::App app{"Trivane: drag falling items into trays before the clock runs out.", "trivane"};
  app.set_help_flag();  // handled below, so that --help always exits 0 even with other options
  bool wantHelp = false;
  std::string screen, ads = "ready";
  double dt = 1.0 / 60.0;
  std::vector<std::string> sets;
  int64_t frames = -1;
  std::string seedText;

  app.add_flag("-h,--help", wantHelp, "print the options and exit");
  app.add_flag("--headless", out.headless, "no window, no renderer, no audio device");
  app.add_flag("--offscreen", out.offscreen, "render into an offscreen buffer (screenshots without a display)");
  app.add_option("--screenshot", out.screenshot, "with --frames N: write a PNG of the last frame")->type_name("FILE");
  app.add_option("--record", out.record, "write every input with its frame as replayable driver commands")
      ->type_name("FILE");
  app.add_option("--data-dir", out.dataDir, "folder of the saved progress and settings (created if missing)")
      ->type_name("DIR");
  app.add_option("--seed", seedText, "seed of every random draw")->type_name("N");
  app.add_option("--screen", screen, "screen size in pixels (default 540x960; headless 1080x1920)")
      ->type_name("WxH");
  app.add_option("--dt", dt, "seconds of game time per stepped frame (default 1/60)")->type_name("S");
  app.add_option("--ads", ads, "rewarded videos: ready, none or manual (default ready)")->type_name("MODE");
  app.add_flag("--drive", out.drive, "read JSON commands from standard input, answer on standard output");
  app.add_option("--script", out.script, "read the driver commands from a file")->type_name("FILE");
  app.add_flag("--bot", out.bot, "play by itself and print one JSON line per finished level");
  app.add_option("--levels", out.levels, "with --bot: how many levels (default 1)")->type_name("N");
  app.add_option("--frames", frames, "headless or offscreen: run N frames and exit")->type_name("N");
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

  if (!seedText.empty()) {
    try {
      std::size_t used = 0;
      unsigned long long v = std::stoull(seedText, &used, 10);
      if (used != seedText.size() || seedText[0] == '-') throw std::invalid_argument("seed");
      out.seed = v;
      out.seedGiven = true;
    } catch (...) {
      error = "--seed: not a non-negative integer: " + seedText;
      return ParseResult::ExitError;
    }
  }
  if (!screen.empty()) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    std::istringstream in(screen);
    if (!(in >> w >> x >> h) || (x != 'x' && x != 'X') || (in >> extra) || w < 64 || h < 64 || w > 8192 ||
        h > 8192) {
      error = "--screen: expected WxH with sides from 64 to 8192 pixels, got " + screen;
      return ParseResult::ExitError;
    }
    out.screenWidth = w;
    out.screenHeight = h;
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
  if (out.levels < 1) {
    error = "--levels: expected at least 1";
    return ParseResult::ExitError;
  }
  if (frames != -1 && frames < 0) {
    error = "--frames: expected a non-negative number of frames";
    return ParseResult::ExitError;
  }
  out.frames = frames;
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
  for (auto& s : sets) {
    auto eq = s.find('=');
    if (eq == std::string::npos || eq == 0) {
      error = "--set: expected KEY=VALUE, got " + s;
      return ParseResult::ExitError;
    }
    std::string key = s.substr(0, eq);
    bool known = false;
    for (auto& k : PersistedKeys()) known |= k == key;
    if (!known) {
      error = "--set: unknown key " + key;
      return ParseResult::ExitError;
    }
    out.sets.emplace_back(key, s.substr(eq + 1));
  }
  return ParseResult::Run;
}

}  // namespace Ostrel::Trivane::App
