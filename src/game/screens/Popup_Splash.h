// The start-up splash: gives way to the play screen after 4 seconds, or as soon as a rewarded video is ready.
#pragma once

#include "engine/core/Component.h"
#include "game/screens/IPopUp.h"

namespace Ostrel::Trivane {

class Popup_Splash : public Engine::Component, public IPopUp {
 public:
  float timeStart = 0;
  bool _coutTime = true;

  void Init() override {}
  void Awake() override;
  void Update() override;
  void Action();
};

}  // namespace Ostrel::Trivane
