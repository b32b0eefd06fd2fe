// Driver lines against a running headless game: every line gets exactly one well-formed answer, and a
// refused line changes nothing the game holds.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "app/Driver.h"
#include "app/Options.h"
#include "app/Session.h"
#include "engine/core/Log.h"

using namespace Ostrel::Trivane::App;
using nlohmann::json;

namespace {

// One game for the whole run: starting a scene per input would leave little time for the inputs themselves.
// Inputs therefore meet whatever state the earlier ones left, as a long driven session does.
struct Game {
  std::string folder;
  std::unique_ptr<Session> session;
  std::unique_ptr<Driver> driver;

  Game() {
    Ostrel::Engine::Log::SetEcho(false);
    folder = FuzzSupport::MakeScratchFolder();
    Options o;
    o.headless = true;
    o.dataDir = folder;
    o.seedGiven = true;
    o.seed = 7;
    o.ads = AdsMode::Manual;
    o.drive = true;
    session = std::make_unique<Session>(o);
    std::string error;
    if (!session->Start(error)) std::fprintf(stderr, "the game did not start: %s\n", error.c_str());
    FUZZ_CHECK(error.empty(), "the game starts");
    driver = std::make_unique<Driver>(*session);
  }
  ~Game() {
    driver.reset();
    session.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

// Commands that would run many frames are left out so that one input stays quick; their checks of the
// count are reached with any other number.
bool TooSlow(std::string_view line, int64_t frameNow) {
  json c = json::parse(line.begin(), line.end(), nullptr, false);
  if (!c.is_object()) return false;
  auto frames = c.find("frames");
  if (frames != c.end() && frames->is_number() && frames->get<double>() > 20) return true;
  auto frame = c.find("frame");  // check runs up to that frame
  return frame != c.end() && frame->is_number() && frame->get<double>() > double(frameNow) + 20;
}

}  // namespace

// The input is driver lines separated by newlines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Game game;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  int lines = 0;
  while (!all.empty() && lines < 32) {
    std::size_t end = all.find('\n');
    std::string_view line = all.substr(0, end);
    all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
    if (TooSlow(line, game.session->Rt().AppClock().frameCount)) continue;
    ++lines;
    json before = BuildSnapshot(*game.session);
    bool quit = false;
    json answer = game.driver->Handle(line, quit);
    FUZZ_CHECK(answer.is_object() && answer.contains("ok") && answer["ok"].is_boolean(), "an answer has ok");
    // The answer goes out as one line of valid UTF-8: dumping strictly throws otherwise.
    std::string text = answer.dump();
    FUZZ_CHECK(text.find('\n') == std::string::npos, "one line per answer");
    const bool desync = answer.value("error", std::string()).rfind("desync at frame", 0) == 0;
    // A check that ran its frames and then found another digest is a finding about the run, not a bad line.
    if (!answer["ok"].get<bool>() && !desync) {
      FUZZ_CHECK(answer.contains("error") && answer["error"].is_string() &&
                     !answer["error"].get<std::string>().empty(),
                 "a refusal says why");
      if (BuildSnapshot(*game.session) != before) {
        std::fprintf(stderr, "refused line changed the game: %.*s\n", int(line.size()), line.data());
        FUZZ_CHECK(false, "a refused line changes nothing");
      }
    }
  }
  return 0;
}
