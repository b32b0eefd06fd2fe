// One call that hands a run's local services to the runtime: rewarded videos, analytics and the address
// opener.
#pragma once

#include <string>

#include "engine/services/RewardedVideo.h"

namespace Ostrel::Engine {

class Runtime;

struct LocalServicesConfig {
  RewardedVideoMode adsMode = RewardedVideoMode::Ready;
  bool windowed = false;     // a window shows videos as an overlay and may start the desktop's browser
  bool stepped = true;       // frames are stepped (automation): videos keep the contract's timings
  bool videoOverlay = true;  // with windowed: a video shows as an overlay of its own objects
  std::string dataFolder;    // analytics.jsonl goes here
};

// Installs IRewardedVideoService, IAnalyticsService and IUrlOpener.
void InstallLocalServices(Runtime& rt, const LocalServicesConfig& config);

}  // namespace Ostrel::Engine
