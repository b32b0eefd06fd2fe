// Offscreen and window presenters: the same frames, into a framebuffer or onto the screen.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "app/Presenters.h"
#include "engine/Window.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/present/SceneRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/store/DiskCache.h"
#include "scene/BackgroundTextures.h"

namespace Ostrel::Trivane::App {

namespace {

class OffscreenPresenter : public IPresenter {
 public:
  OffscreenPresenter(Session& s, std::unique_ptr<Engine::Renderer> r)
      : session_(s), renderer_(std::move(r)), scene_(*renderer_, s.Rt().Cache()) {}
  void SceneReady() override { scene_.Prepare(session_.Rt()); }
  bool Present() override {
    scene_.Render(session_.Rt());
    return true;
  }
  bool Screenshot(const std::string& path, std::string& error) override {
    return renderer_->SavePng(path, error);
  }
  bool Poll(const std::function<void(Engine::TouchPhase, Engine::Vec2)>&,
            const std::function<void()>&) override {
    return true;
  }
  void Resized(int width, int height) override { renderer_->Resize(width, height); }
  bool HasRenderer() const override { return true; }
  bool IsWindow() const override { return false; }

 private:
  Session& session_;
  std::unique_ptr<Engine::Renderer> renderer_;
  Engine::SceneRenderer scene_;
};

class WindowPresenter : public IPresenter {
 public:
  WindowPresenter(Session& s, std::unique_ptr<Engine::Window> w, std::unique_ptr<Engine::Renderer> r)
      : session_(s), window_(std::move(w)), renderer_(std::move(r)), scene_(*renderer_, s.Rt().Cache()) {}

  void SceneReady() override {
#ifdef __EMSCRIPTEN__
    // The first pictures of a page are what its player waits for: the item icons (which neither the splash
    // nor the start panel shows) and the sound (whose clips take a while to make, and which a page holds
    // until the first tap anyway) wait until the splash's half second has passed and the start panel is up,
    // rather than holding up the frames that count down to it.
    scene_.Prepare(session_.Rt(), true);
    // The splash covers the first picture whole: the floor's painted background waits for the next one.
    scene_.LeaveFloorsOut(1);
    iconsAfterPictures_ = 40;
    audioAfterPictures_ = 41;
#else
    scene_.Prepare(session_.Rt());
    OpenAudio();
#endif
  }
  void OpenAudio() {
    auto device = std::make_unique<Engine::AudioDevice>(session_.Sounds(), session_.Rt().Cache());
    std::string message;
    float volume = session_.Rt().Audio().MasterVolume();
    const bool opened = device->Open(message);
    Engine::Log::Info(message);  // the device it opened, or why it runs silently
    if (!opened) return;
    device->SetMasterVolume(volume);
    session_.Rt().SetAudio(std::move(device));
    session_.Rt().Audio().PlayMusic(true);
  }
  bool Present() override {
    scene_.Render(session_.Rt());
    window_->Swap();
    CountFrame();
    if (iconsAfterPictures_ > 0 && --iconsAfterPictures_ == 0) scene_.PrepareIcons();
    if (audioAfterPictures_ > 0 && --audioAfterPictures_ == 0) OpenAudio();
    if (warmAfterPictures_ > 0 && --warmAfterPictures_ == 0) scene_.WarmUp();
    return true;
  }
  // With --verbose, once a second: the pictures shown in it and the longest gap between two of them.
  void CountFrame() {
    const auto now = std::chrono::steady_clock::now();
    if (shown_ == 0) secondStart_ = lastShown_ = now;
    const double gapMs = std::chrono::duration<double, std::milli>(now - lastShown_).count();
    worstGapMs_ = std::max(worstGapMs_, gapMs);
    lastShown_ = now;
    ++shown_;
    const double secondMs = std::chrono::duration<double, std::milli>(now - secondStart_).count();
    if (secondMs < 1000.0) return;
    Engine::Log::Debug("window: " + std::to_string(static_cast<int>((shown_ - 1) * 1000.0 / secondMs + 0.5)) +
                       " frames a second, the longest " +
                       std::to_string(static_cast<int>(worstGapMs_ + 0.5)) + " ms");
    shown_ = 1;
    secondStart_ = now;
    worstGapMs_ = 0;
  }
  bool Screenshot(const std::string& path, std::string& error) override {
    return renderer_->SavePng(path, error);
  }
  bool Poll(const std::function<void(Engine::TouchPhase, Engine::Vec2)>& touch,
            const std::function<void()>& escape) override {
    Engine::Window::Event e;
    bool open = true;
    while (window_->Poll(e)) {
      using T = Engine::Window::Event::Type;
      switch (e.type) {
        case T::Quit:
          open = false;
          break;
        case T::Resized:
          session_.Resize(e.width, e.height);
          break;
        case T::PointerDown:
          touch(Engine::TouchPhase::Began, {e.x, e.y});
          break;
        case T::PointerMove:
          touch(Engine::TouchPhase::Moved, {e.x, e.y});
          break;
        case T::PointerUp:
          touch(Engine::TouchPhase::Ended, {e.x, e.y});
          break;
        case T::PointerCancel:
          touch(Engine::TouchPhase::Canceled, {e.x, e.y});
          break;
        case T::Escape:
          escape();
          break;
        case T::None:
          break;
      }
    }
    return open;
  }
  void Resized(int width, int height) override { renderer_->Resize(width, height); }
  bool RebuildGraphics(std::string& error) override {
    if (!renderer_->Rebuild(error)) return false;
    scene_.UploadAgain(session_.Rt());
    warmAfterPictures_ = 2;  // a new context builds its rasteriser's code anew
    return true;
  }
  bool HasRenderer() const override { return true; }
  bool IsWindow() const override { return true; }

 private:
  Session& session_;
  std::unique_ptr<Engine::Window> window_;
  std::unique_ptr<Engine::Renderer> renderer_;
  Engine::SceneRenderer scene_;
  int iconsAfterPictures_ = 0;  // pictures to show before the item icons are made (0: no wait)
  int audioAfterPictures_ = 0;  // pictures to show before the sound device opens (0: no wait)
  // Pictures to show before a throwaway frame readies the rasteriser for a level's first frames: late
  // enough to keep the splash's first pictures quick, early enough to be done before a player can tap.
  int warmAfterPictures_ = 45;
  int shown_ = 0;  // pictures shown since secondStart_, counting the one that began it
  double worstGapMs_ = 0;
  std::chrono::steady_clock::time_point secondStart_, lastShown_;
};

}  // namespace

std::unique_ptr<IPresenter> MakeRenderedPresenter(Session& session, bool window, std::string& error) {
  auto& rt = session.Rt();
  if (!window) {
    auto r = Engine::Renderer::CreateOffscreen(rt.AppClock().screenWidth, rt.AppClock().screenHeight,
                                               rt.Fonts(), error);
    if (!r) return nullptr;
    return std::make_unique<OffscreenPresenter>(session, std::move(r));
  }
  auto w = std::make_unique<Engine::Window>();
  if (!w->Open("Trivane", rt.AppClock().screenWidth, rt.AppClock().screenHeight, error)) return nullptr;
#ifndef __EMSCRIPTEN__  // a page's icon is the page's own
  w->SetIcon(rt.Cache().Image("app-icon-128", AppIconRecipe, [] { return MakeAppIcon(128); }));
#endif
  auto r = Engine::Renderer::CreateForWindow(*w, rt.Fonts(), error);
  if (!r) return nullptr;
  // High-DPI screens give more pixels than points: the game's screen is the drawable.
  rt.SetScreenSize(w->Width(), w->Height());
  return std::make_unique<WindowPresenter>(session, std::move(w), std::move(r));
}

}  // namespace Ostrel::Trivane::App
