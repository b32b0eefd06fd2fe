// One run of the game: data folder, store, engine, scene and presentation, stepped or timed frame by frame.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/PointerQueue.h"
#include "app/Recorder.h"
#include "engine/Runtime.h"
#include "engine/core/Input.h"
#include "engine/store/DataFolder.h"

namespace Ostrel::Engine {
struct SoundBank;
}

namespace Ostrel::Trivane::App {

// What shows frames and brings real input: a window, an offscreen buffer, or nothing (headless).
class IPresenter {
 public:
  virtual ~IPresenter() = default;
  // Draws the current scene; false when there is no renderer.
  virtual bool Present() = 0;
  virtual bool Screenshot(const std::string& path, std::string& error) = 0;
  // Window events: real mouse and touch go to `touch`; returns false when the window was closed.
  virtual bool Poll(const std::function<void(Engine::TouchPhase, Engine::Vec2)>& touch,
                    const std::function<void()>& escape) = 0;
  virtual bool HasRenderer() const = 0;
  virtual bool IsWindow() const = 0;
  // The scene exists: upload its assets, hook the canvas's text measuring, start the music.
  virtual void SceneReady() {}
  // The screen has a new size (pixels) from now on.
  virtual void Resized(int /*width*/, int /*height*/) {}
  // The graphics context was lost and is back, empty: makes everything drawn again; false with the reason.
  virtual bool RebuildGraphics(std::string& /*error*/) { return true; }
};

// Writes the --set values before start-up; false with one line naming the key whose write failed.
bool ApplySets(Engine::KeyValueStore& store, const std::vector<SetValue>& sets, std::string& error);

class Session {
 public:
  explicit Session(Options options);
  ~Session();

  // Opens the data folder and store, builds the scene; false with a one-line reason.
  bool Start(std::string& error);
  // Runs the chosen mode to its end and returns the exit status.
  int Run();

  Engine::Runtime& Rt() { return *runtime_; }
  const Options& Opts() const { return options_; }
  const std::string& DataPath() const { return folder_->Path(); }
  // The folder the content (settings, screens, item kinds) is read from.
  const std::string& AssetsPath() const { return assets_; }
  // The clips' and music loops' recipes, read at start-up from the assets folder.
  static constexpr const char* SoundsFile = "sounds.json";
  const std::shared_ptr<const Engine::SoundBank>& Sounds() const { return sounds_; }
  // Every input goes through here so that it is recorded; the last one before a frame is the one it sees.
  void QueueTouch(Engine::TouchPhase phase, Engine::Vec2 p);
  // The Escape key (the phone's back button) for the next frame: it pauses a level in play.
  void QueueEscape() { pauseRequested_ = true; }
  // A new screen size from the next frame on, as when the window is resized; recorded too.
  void Resize(int width, int height);
  // One frame of `dt` game seconds, then presentation; false when the window asked to close.
  bool StepFrame();
  // Hex digest of the state snapshot, as the check command compares it.
  std::string Digest();
  // At most this many frames for one displayed frame of the window.
  static constexpr int MaxStepsPerDisplayFrame = 4;
  bool Screenshot(const std::string& path, std::string& error);
  bool HasRenderer() const { return presenter_ && presenter_->HasRenderer(); }
  Recorder& Record() { return recorder_; }
  // Empty when every value the game meant to save is on disk (after one more try to write what waits);
  // otherwise why not, in one line.
  std::string UnsavedReason();
  // Something asked the run to end (quit command, window closed).
  bool quitRequested = false;

 private:
  int RunDriver(std::istream& in, bool fromScript);
  int RunFrames();
  int RunBot();
  int RunWindow();
  // The browser's loop: frames on the page's animation frames, commands from the page; never returns.
  int RunBrowser();
  friend struct BrowserLoop;
  // Window events to the pointer queue; a closed window or a stop signal asks the run to end.
  void PollPresenter(bool takeEscape = true);
  // The frame itself: its input (a queued one, else the next window event), recording, the frame's step.
  void AdvanceFrame();

  Options options_;
  std::string assets_;
  std::shared_ptr<const Engine::SoundBank> sounds_;
  std::unique_ptr<Engine::DataFolder> folder_;
  std::unique_ptr<Engine::Runtime> runtime_;
  std::unique_ptr<IPresenter> presenter_;
  Recorder recorder_;
  PointerQueue windowPointer_;
  std::optional<PointerQueue::Event> nextTouch_;  // what the next frame sees, recorded when it runs
  bool pauseRequested_ = false;
};

}  // namespace Ostrel::Trivane::App
