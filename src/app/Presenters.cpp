// Chooses the presenter for the options; the headless one draws nothing and has no window.
#include "app/Presenters.h"

namespace Ostrel::Trivane::App {

namespace {
// Picks how a run shows its frames: a headless run gets this stand-alone presenter, and the others
// go to MakeRenderedPresenter, which returns null and fills `error` when it fails.
class HeadlessPresenter : public IPresenter {
 public:
  bool Present() override { return false; }
  bool Screenshot(const std::string&, std::string& error) override {
    error = "no renderer in --headless mode";
    return false;
  }
  bool Poll(const std::function<void(Engine::TouchPhase, Engine::Vec2)>&,
            const std::function<void()>&) override {
    // True means "still open"; with no window, nothing here can ask to quit.
    return true;
  }
  bool HasRenderer() const override { return false; }
  bool IsWindow() const override { return false; }
};
}  // namespace

// Defined in RenderedPresenter.cpp; the two signatures must match.
std::unique_ptr<IPresenter> MakeRenderedPresenter(Session& session, bool window, std::string& error);

std::unique_ptr<IPresenter> MakePresenter(Session& session, std::string& error) {
  const Options& o = session.Opts();
  if (o.headless) return std::make_unique<HeadlessPresenter>();
  return MakeRenderedPresenter(session, o.Windowed(), error);
}

}  // namespace Ostrel::Trivane::App
