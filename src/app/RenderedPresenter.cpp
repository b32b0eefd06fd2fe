// Offscreen and window presenters (the renderer arrives separately; until then they refuse plainly).
#include "app/Presenters.h"

namespace Ostrel::Trivane::App {

std::unique_ptr<IPresenter> MakeRenderedPresenter(Session&, bool window, std::string& error) {
  error = window ? "no window support in this build yet: use --headless" : "no offscreen renderer in this build yet";
  return nullptr;
}

}  // namespace Ostrel::Trivane::App
