// User-interface metrics: canvas units per screen pixel, measured on the canvas when first activated.
#pragma once

#include "engine/Runtime.h"
#include "engine/ui/RectTransform.h"
#include "foundation/SingletonBehaviour.h"

namespace Ostrel::Trivane {

class UIMgr : public OstrelBase::Base::DesignPattern::SingletonBehaviour<UIMgr> {
 public:
  float _SizeY = 0;

  void Awake() override {
    auto* rect = Owner().GetComponent<Engine::RectTransform>();
    int h = GetRuntime().Clock().screenHeight;
    _SizeY = rect && h > 0 ? rect->SizeInCanvasUnits().y / float(h) : 0;
  }
};

}  // namespace Ostrel::Trivane
