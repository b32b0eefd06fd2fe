// An audio source of the scene: plays named clips as one-shots, or the background loop.
#pragma once

#include <string>

#include "engine/Runtime.h"
#include "engine/core/Component.h"

namespace Ostrel::Engine {

class AudioSource : public Component {
 public:
  std::string clip;  // what Play starts; "music" is the background loop
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;

  void Awake() override {
    if (playOnAwake) Play();
  }
  void Play() {
    auto& rt = GetRuntime();
    if (!rt.audio) return;
    if (clip == "music")
      rt.audio->PlayMusic(loop);
    else
      rt.audio->PlayOneShot(clip, volume);
  }
  void PlayOneShot(const std::string& oneShot, float scale = 1.0f) {
    auto& rt = GetRuntime();
    if (rt.audio && !oneShot.empty()) rt.audio->PlayOneShot(oneShot, volume * scale);
  }
};

}  // namespace Ostrel::Engine
