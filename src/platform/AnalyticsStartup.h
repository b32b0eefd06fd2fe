// Switches analytics collection on once the analytics service has checked its dependencies.
#pragma once

#include "engine/core/Component.h"

namespace Ostrel::Trivane {

class AnalyticsStartup : public Engine::Component {
 public:
  void Awake() override;
};

}  // namespace Ostrel::Trivane
