// The device's vibration: the page's navigator.vibrate in the browser, nothing on a desktop.
#include "engine/services/Haptics.h"

#ifdef __EMSCRIPTEN__
#include "engine/web/Browser.h"
#endif

namespace Ostrel::Engine {

void DeviceHaptics::Vibrate(std::span<const int> pattern) {
#ifdef __EMSCRIPTEN__
  Web::Vibrate(pattern);
#else
  (void)pattern;  // a desktop has no motor in the player's hand
#endif
}

}  // namespace Ostrel::Engine
