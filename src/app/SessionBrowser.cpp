// The browser's frame loop and the page's command bridge: the page's animation frames advance the game in
// fixed steps of --dt, and window.trivane.command runs the driver's commands synchronously.
#include <emscripten.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "app/Driver.h"
#include "app/FixedStepClock.h"
#include "app/Session.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/web/Browser.h"

namespace Ostrel::Trivane::App {

namespace {

// Before main runs: every database write from then on also reaches the browser's storage, and counts as
// saved only once it has.
[[maybe_unused]] const bool persisting =
    (Engine::Web::PersistDurableWrites(),
     Engine::KeyValueStore::SetLastingCopy({&Engine::Web::StorageTaken, &Engine::Web::StorageError}), true);

EM_JS(void, trivane_page_ready, (), {
  if (Module["onGameReady"]) Module["onGameReady"]();
});

// The page counts the pictures drawn and notes when the first one was (for its frame rate and start time); at
// the first it takes its own loading picture away, in the same frame.
EM_JS(void, trivane_frame_drawn, (), {
  if (!Module["framesDrawn"]) {
    Module["firstFrameAt"] = performance.now();
    if (Module["onFirstFrame"]) Module["onFirstFrame"]();
  }
  Module["framesDrawn"] = (Module["framesDrawn"] | 0) + 1;
});

// What the frames cost so far, in milliseconds of the page's thread: the game's steps and the drawing calls
// (the browser's own drawing of them comes after), and how many steps ran; the page's measurements read them.
EM_JS(void, trivane_frame_cost, (double stepMs, double drawMs, int steps), {
  var c = Module["frameCost"] || (Module["frameCost"] = {step : 0, draw : 0, steps : 0, frames : 0});
  c.step += stepMs;
  c.draw += drawMs;
  c.steps += steps;
  c.frames++;
});

EM_JS(void, trivane_page_stopped, (), {
  if (Module["onGameStopped"]) Module["onGameStopped"]();
});

// Frames stepped inside one animation frame (or one command) are never seen, so only the last one is drawn,
// once the page is about to show it.
class LatestFramePresenter : public IPresenter {
 public:
  explicit LatestFramePresenter(std::unique_ptr<IPresenter> inner) : inner_(std::move(inner)) {}
  bool Present() override {
    stale_ = true;
    return true;
  }
  bool Screenshot(const std::string& path, std::string& error) override {
    Draw();
    return inner_->Screenshot(path, error);
  }
  bool Poll(const std::function<void(Engine::TouchPhase, Engine::Vec2)>& touch,
            const std::function<void()>& escape) override {
    return inner_->Poll(touch, escape);
  }
  // A resized canvas is blank until drawn again.
  void Resized(int width, int height) override {
    inner_->Resized(width, height);
    stale_ = true;
  }
  bool HasRenderer() const override { return inner_->HasRenderer(); }
  bool IsWindow() const override { return inner_->IsWindow(); }
  void SceneReady() override { inner_->SceneReady(); }
  bool RebuildGraphics(std::string& error) override {
    stale_ = true;
    return inner_->RebuildGraphics(error);
  }
  void Draw() {
    if (!stale_) return;
    stale_ = false;
    inner_->Present();
    trivane_frame_drawn();
  }

 private:
  std::unique_ptr<IPresenter> inner_;
  bool stale_ = true;
};

}  // namespace

struct BrowserLoop {
  static BrowserLoop& Get() {
    static BrowserLoop loop;
    return loop;
  }

  Session* session = nullptr;
  LatestFramePresenter* presenter = nullptr;
  std::unique_ptr<Driver> driver;
  std::unique_ptr<FixedStepClock> clock;
  std::string answer;
  double lastSeconds = -1;
  // While the browser has taken the graphics context away, the game stands still: no frame is stepped or
  // drawn, so its clock stops as under the pause popup, which is open when the picture comes back.
  bool graphicsLost = false;
  bool graphicsBroken = false;  // made again and failed: the page offers a reload

  void GraphicsLost() {
    graphicsLost = true;
    session->QueueEscape();
  }
  void GraphicsRestored() {
    std::string error;
    graphicsLost = false;
    lastSeconds = -1;  // the time away is not caught up
    if (session->presenter_->RebuildGraphics(error)) return;
    graphicsBroken = true;
    Engine::Log::Error("the picture could not be made again: " + error);
    Engine::Web::ReportGraphicsFailed(error);
  }

  static void Tick(void*) { Get().Frame(); }

  // One animation frame: as the desktop window's loop, whole steps of --dt on the wall clock; under drive=1
  // only the real input is taken, for the next frame a command runs.
  void Frame() {
    Session& s = *session;
    if (graphicsLost || graphicsBroken) {
      lastSeconds = -1;
      return;
    }
    const double now = emscripten_get_now() / 1000.0;
    const double elapsed = lastSeconds < 0 ? s.options_.dt : now - lastSeconds;
    lastSeconds = now;
    s.PollPresenter();
    int steps = 0;
    if (!s.options_.drive && !s.quitRequested) {
      steps = clock->Advance(elapsed);
      for (int i = 0; i < steps && !s.quitRequested; ++i) s.AdvanceFrame();
      if (steps > 0) s.presenter_->Present();
    }
    const double stepped = emscripten_get_now();
    presenter->Draw();
    trivane_frame_cost(stepped - now * 1000.0, emscripten_get_now() - stepped, steps);
    if (s.quitRequested) {
      emscripten_cancel_main_loop();
      trivane_page_stopped();
    }
  }
};

int Session::RunBrowser() {
  const char* unsupported = options_.bot                   ? "--bot"
                            : options_.frames >= 0         ? "--frames"
                            : !options_.script.empty()     ? "--script"
                            : !options_.record.empty()     ? "--record"
                            : !options_.screenshot.empty() ? "--screenshot"
                            : !presenter_->IsWindow()      ? "--headless"
                                                           : nullptr;
  if (unsupported) {
    std::cerr << "trivane: " << unsupported << " has no browser form\n";
    return 2;
  }
  BrowserLoop& loop = BrowserLoop::Get();
  loop.session = this;
  auto latest = std::make_unique<LatestFramePresenter>(std::move(presenter_));
  loop.presenter = latest.get();
  presenter_ = std::move(latest);
  loop.driver = std::make_unique<Driver>(*this);
  loop.clock = std::make_unique<FixedStepClock>(options_.dt, MaxStepsPerDisplayFrame);
  Engine::Web::WatchGraphicsContext([&loop] { loop.GraphicsLost(); }, [&loop] { loop.GraphicsRestored(); });
  trivane_page_ready();
  // Never returns: this session stays where it is for as long as the page runs the loop.
  emscripten_set_main_loop_arg(&BrowserLoop::Tick, nullptr, 0, 1);
  return 0;
}

}  // namespace Ostrel::Trivane::App

// window.trivane.command: the page writes one driver command (its first MaxLineBytes + 1 bytes at most) into
// the line buffer and passes its whole length; the answer is a JSON text that lives until the next call. A
// longer line thus gets the driver's own refusal without ever being copied in whole, and a NUL byte inside
// it reaches the driver instead of cutting the line short.
namespace {
char commandLine[Ostrel::Trivane::App::Driver::MaxLineBytes + 2];
}

extern "C" EMSCRIPTEN_KEEPALIVE char* trivane_command_buffer() { return commandLine; }
extern "C" EMSCRIPTEN_KEEPALIVE int trivane_command_capacity() { return int(sizeof commandLine - 1); }

extern "C" EMSCRIPTEN_KEEPALIVE const char* trivane_command(double length) {
  using Ostrel::Trivane::App::BrowserLoop;
  BrowserLoop& loop = BrowserLoop::Get();
  if (!loop.driver) return R"({"ok":false,"error":"the game has not started"})";
  // The length as the page counted it; the driver sees that much, the buffer's length at most.
  const std::size_t capacity = sizeof commandLine - 1;
  const std::size_t size = length > 0 ? std::size_t(std::min(length, double(capacity))) : 0;
  bool quit = false;
  nlohmann::json a = loop.driver->Handle(std::string_view(commandLine, size), quit);
  if (quit)
    a = {{"ok", false}, {"error", "quit has no browser form: close the page (every value is already saved)"}};
  loop.answer = a.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return loop.answer.c_str();
}
