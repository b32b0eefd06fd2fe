// Start-up of a run and its frame loops: stepped (headless, offscreen, driven) or fixed steps timed by the
// clock (window).
#include "app/Session.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/Driver.h"
#include "app/FixedStepClock.h"
#include "app/Presenters.h"
#include "app/Services.h"
#include "app/StopSignal.h"
#include "engine/audio/AudioSynth.h"
#include "engine/core/Log.h"
#include "scene/MainScene.h"

namespace Ostrel::Trivane::App {

Session::Session(Options options) : options_(std::move(options)) {}

namespace {
// Lines without their newline, of at most `keep` bytes: a longer line is handed on as soon as it is known to
// be too long, and its rest is read past, never held, so that a line with no end cannot fill memory.
class LineReader {
 public:
  LineReader(std::istream& in, std::size_t keep) : in_(in), keep_(keep) {}
  // False at the end of the input when nothing was read. `ended`: a newline ended the line; `text` turns
  // false on bytes no text holds.
  bool Next(std::string& line, bool* ended = nullptr, bool* text = nullptr) {
    line.clear();
    std::streambuf* buf = in_.rdbuf();
    bool skip = skipping_;
    skipping_ = false;
    for (;;) {
      const int c = buf->sbumpc();
      if (c == std::char_traits<char>::eof()) {
        in_.setstate(std::ios::eofbit);
        if (ended) *ended = false;
        return !line.empty();  // a last line without its newline
      }
      if (c == '\n') {
        if (ended) *ended = true;
        if (!skip) return true;
        skip = false;  // the rest of the long line is over: the next line starts
        continue;
      }
      if (text && c < 0x20 && c != '\t' && c != '\r') *text = false;
      if (skip) continue;
      line.push_back(char(c));
      if (line.size() == keep_) {
        skipping_ = true;
        return true;
      }
    }
  }

 private:
  std::istream& in_;
  std::size_t keep_;
  bool skipping_ = false;
};
// Longer than the driver takes, so that it still refuses the line for its length.
constexpr std::size_t KeptLineBytes = Driver::MaxLineBytes + 1;
}  // namespace

Session::~Session() {
  // The scene goes before the presenter that draws it and the folder whose lock it holds.
  runtime_.reset();
  presenter_.reset();
  Engine::Log::CloseFile();
}

namespace {
// A language set is one the assets ship (a string file of that name) or empty, the system's.
bool CheckLanguageSets(const std::string& assets, const std::vector<SetValue>& sets, std::string& error) {
  for (const SetValue& v : sets) {
    if (v.key != "Key_Setting_Language" || v.text.empty()) continue;
    std::vector<std::string> shipped;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(assets + "/strings", ec), end; !ec && it != end;
         it.increment(ec))
      if (it->path().extension() == ".json") shipped.push_back(it->path().stem().string());
    std::sort(shipped.begin(), shipped.end());
    if (std::find(shipped.begin(), shipped.end(), v.text) != shipped.end()) continue;
    std::string list;
    for (auto& s : shipped) list += (list.empty() ? "" : ", ") + s;
    error =
        "--set " + v.key + ": expected one of " + list + " or nothing (the system's), got \"" + v.text + "\"";
    return false;
  }
  return true;
}
}  // namespace

bool ApplySets(Engine::KeyValueStore& store, const std::vector<SetValue>& sets, std::string& error) {
  for (const SetValue& v : sets) {
    std::string why;
    bool saved = v.isInt ? store.SetInt(v.key, v.number, &why) : store.SetString(v.key, v.text, &why);
    if (!saved) {
      error = "--set " + v.key + ": " + why;
      return false;
    }
  }
  return true;
}

bool Session::Start(std::string& error) {
  Engine::Log::SetVerbose(options_.verbose);
  assets_ = AssetsFolder(options_);
  if (!CheckLanguageSets(assets_, options_.sets, error)) return false;
  std::string dir = options_.dataDir.empty() ? Engine::DataFolder::DefaultPath() : options_.dataDir;
  folder_ = std::make_unique<Engine::DataFolder>();
  if (!folder_->Open(dir, error)) return false;
  std::string logError;
  if (!Engine::Log::OpenFile(folder_->Path() + "/trivane.log", logError))
    Engine::Log::Warning("log file not written: " + logError);

  uint64_t seed = options_.seedGiven ? options_.seed
                                     : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  runtime_ = std::make_unique<Engine::Runtime>(seed, assets_);
  Engine::Runtime& rt = *runtime_;
  if (!rt.AppStore().Open(folder_->Path(), error)) return false;
  if (!ApplySets(rt.AppStore(), options_.sets, error)) return false;

  int w = options_.screenWidth, h = options_.screenHeight;
  if (w == 0) {
    w = options_.headless ? 1080 : 540;
    h = options_.headless ? 1920 : 960;
  }
  rt.SetScreenSize(w, h);

  if (!options_.record.empty() && !recorder_.Open(options_.record, error)) return false;

  presenter_ = MakePresenter(*this, error);
  if (!presenter_) return false;
  // A high-DPI window draws more pixels than --screen asked for: the replay starts from the same size.
  if (rt.AppClock().screenWidth != w || rt.AppClock().screenHeight != h)
    recorder_.Resize(1, rt.AppClock().screenWidth, rt.AppClock().screenHeight);
  if (!InstallServices(*this, error)) return false;
  // Read in every mode, so that a faulty recipe stops a headless run too; synthesised only with a device.
  auto sounds = std::make_shared<Engine::SoundBank>();
  if (!Engine::LoadSoundBank(rt.AssetsFolder() + "/" + SoundsFile, *sounds, error)) return false;
  sounds_ = std::move(sounds);
  if (!Scene::BuildMainScene(rt, error)) return false;
  presenter_->SceneReady();
  return true;
}

void Session::QueueTouch(Engine::TouchPhase phase, Engine::Vec2 p) {
  nextTouch_ = PointerQueue::Event{phase, p};
  runtime_->AppInput().QueueTouch(phase, p);
}

void Session::PollPresenter(bool takeEscape) {
  bool open = presenter_->Poll([this](Engine::TouchPhase ph, Engine::Vec2 p) { windowPointer_.Push(ph, p); },
                               [this, takeEscape] { pauseRequested_ |= takeEscape; });
  if (!open || StopSignalled()) quitRequested = true;
}

void Session::AdvanceFrame() {
  PointerQueue::Event e;
  if (!nextTouch_ && windowPointer_.Pop(e)) QueueTouch(e.phase, e.position);
  const int64_t frame = runtime_->AppClock().frameCount + 1;
  // The key first: its line runs no frame, the touch's line runs this one.
  const bool escape = pauseRequested_;
  pauseRequested_ = false;
  if (escape) recorder_.Key(frame, "escape");
  if (nextTouch_) {
    recorder_.Touch(frame, nextTouch_->phase, nextTouch_->position);
    nextTouch_.reset();
  }
  if (escape) Scene::RequestPause(*runtime_);
  runtime_->Frame(options_.dt);
  if (recorder_.IsOpen() && frame % Recorder::CheckEvery == 0) recorder_.Check(frame, Digest());
}

bool Session::StepFrame() {
  PollPresenter();
  AdvanceFrame();
  presenter_->Present();
  return !quitRequested;
}

void Session::Resize(int width, int height) {
  recorder_.Resize(runtime_->AppClock().frameCount + 1, width, height);
  runtime_->SetScreenSize(width, height);
  presenter_->Resized(width, height);
}

std::string Session::Digest() { return StateDigest(BuildSnapshot(*this)); }

bool Session::Screenshot(const std::string& path, std::string& error) {
  if (!presenter_->HasRenderer()) {
    error = "no renderer in --headless mode";
    return false;
  }
  return presenter_->Screenshot(path, error);
}

int Session::Run() {
#ifdef __EMSCRIPTEN__
  return RunBrowser();
#endif
  InstallStopSignals();
  int status = 0;
  if (options_.drive)
    status = RunDriver(std::cin, false);
  else if (!options_.script.empty()) {
    std::ifstream in(options_.script);
    if (!in) {
      std::cerr << "cannot read the script file " << options_.script << "\n";
      return 2;
    }
    status = RunDriver(in, true);
  } else if (options_.bot)
    status = RunBot();
  else if (options_.frames >= 0)
    status = RunFrames();
  else if (presenter_->IsWindow())
    status = RunWindow();
  else {
    std::cerr
        << "nothing to do: give --frames N, --drive, --script FILE or --bot with --headless/--offscreen\n";
    return 2;
  }
  // The last line of a recording checks the state the run ended with.
  if (recorder_.IsOpen()) recorder_.Check(runtime_->AppClock().frameCount, Digest());
  // A recording that did not reach its file does not end as a success either.
  if (!recorder_.WriteError().empty()) {
    std::cerr << "trivane: " << recorder_.WriteError() << "\n";
    if (status == 0) status = 1;
  }
  // Whatever the mode, a run that leaves progress unsaved does not end as a success.
  if (std::string why = UnsavedReason(); !why.empty()) {
    std::cerr << "trivane: " << why << "\n";
    if (status == 0) status = 1;
  }
  return status;
}

std::string Session::UnsavedReason() {
  if (!runtime_) return {};
  Engine::KeyValueStore& store = runtime_->AppStore();
  if (store.IsSaved() || store.Retry()) return {};
  std::string why = store.SaveError().empty() ? std::string("not written yet") : store.SaveError();
  return "progress could not be saved to " + store.FilePath() + ": " + why;
}

int Session::RunFrames() {
  for (int64_t i = 0; i < options_.frames && !quitRequested; ++i) StepFrame();
  if (!options_.screenshot.empty()) {
    std::string error;
    if (!Screenshot(options_.screenshot, error)) {
      std::cerr << error << "\n";
      return 1;
    }
  }
  return 0;
}

int Session::RunDriver(std::istream& in, bool fromScript) {
  Driver driver(*this);
  bool quit = false;
  // A replay that no longer matches its recording stops at once: every later line would mislead.
  bool desync = false;
  bool refused = false;  // the last line answered was refused
  auto answer = [&](const std::string& line) {
    nlohmann::json a = driver.Handle(line, quit);
    refused = !a.value("ok", false);
    std::cout << a.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    std::cout.flush();
    if (fromScript && driver.Desynced()) {
      std::cerr << "replay " << options_.script << ": " << a.value("error", std::string("desync")) << "\n";
      desync = quit = true;
    }
  };
  auto ended = [&] { return quit || quitRequested || StopSignalled(); };
  if (!presenter_->IsWindow()) {
    std::string line;
    bool lineEnded = true, text = true;
    LineReader reader(in, KeptLineBytes);
    while (!ended() && reader.Next(line, &lineEnded, &text)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      refused = false;
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      answer(line);
    }
    if (desync) return 3;
    // A script of other bytes than text, or whose last line was cut short, is not the run it was meant to be.
    if (fromScript && (!text || (!lineEnded && refused))) {
      std::cerr << "script " << options_.script << ": "
                << (!text ? "not a text file of commands" : "its last line is cut short (no newline ends it)")
                << "\n";
      return 1;
    }
    return 0;
  }
  // In a window, commands arrive on a reader thread so the window keeps showing frames meanwhile.
  std::mutex mutex;
  std::vector<std::string> lines;
  bool eof = false;
  std::thread reader;
  {
    BlockedStopSignals hold;  // stop signals stay with the frame loop
    reader = std::thread([&] {
      std::string line;
      LineReader source(in, KeptLineBytes);
      while (source.Next(line)) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
      }
      std::lock_guard<std::mutex> lock(mutex);
      eof = true;
    });
  }
  while (!ended()) {
    std::vector<std::string> batch;
    bool done;
    {
      std::lock_guard<std::mutex> lock(mutex);
      batch.swap(lines);
      done = eof;
    }
    for (auto& l : batch) {
      if (l.find_first_not_of(" \t\r") == std::string::npos) continue;
      answer(l);
      if (quit) break;
    }
    if (done && batch.empty()) break;
    // Between commands no frame runs: pointer events wait in the queue for the next one.
    PollPresenter(false);
    presenter_->Present();
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
  }
  reader.detach();  // a blocked read of standard input ends with the process
  return desync ? 3 : 0;
}

int Session::RunWindow() {
  // Whole steps of --dt on the wall clock: the frames are the ones a replay of the recording steps.
  using Clock = std::chrono::steady_clock;
  FixedStepClock clock(options_.dt, MaxStepsPerDisplayFrame);
  auto last = Clock::now();
  while (!quitRequested) {
    PollPresenter();
    if (quitRequested) break;
    auto now = Clock::now();
    int steps = clock.Advance(std::chrono::duration<double>(now - last).count());
    last = now;
    for (int i = 0; i < steps && !quitRequested; ++i) AdvanceFrame();
    if (steps > 0)
      presenter_->Present();
    else
      std::this_thread::sleep_for(std::chrono::duration<double>(clock.UntilNextStep()));
  }
  return 0;
}

}  // namespace Ostrel::Trivane::App
