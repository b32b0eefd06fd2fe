// Inside a component the short callback forms bind to the component: a bare callable written the short way
// (which would run after the component is gone) does not compile; the unowned forms say so in their name.
// Built as written it must fail; with TRIVANE_PROBE_RIGHT, the owned forms, it must compile.
#include "engine/core/Delegate.h"
#include "engine/core/Tween.h"
#include "engine/ui/Button.h"

using namespace Ostrel::Engine;

class Clicker : public Component {
 public:
  void Wire(Button& button, Delegate<int>& event, TweenSystem& tweens) {
#if defined(TRIVANE_PROBE_RIGHT)
    button.AddListener(this, &Clicker::Clicked);
    button.AddListener(this, [](Clicker& self) { self.Clicked(); });
    event.Add(this, &Clicker::Counted);
    event.Add(this, [](Clicker& self, int n) { self.Counted(n); });
    tweens.Start(*this, 0.5f, Ease::Linear, {}, [this] { Clicked(); });
#elif defined(TRIVANE_PROBE_DELEGATE)
    event.Add([this](int n) { Counted(n); });
    (void)button;
    (void)tweens;
#elif defined(TRIVANE_PROBE_TWEEN)
    tweens.Start(0.5f, Ease::Linear, {}, [this] { Clicked(); });
    (void)button;
    (void)event;
#else
    button.AddListener([this] { Clicked(); });
    (void)event;
    (void)tweens;
#endif
  }
  void Clicked() {}
  void Counted(int) {}
};
