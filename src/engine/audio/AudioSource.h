// An audio source of the scene: plays named clips as one-shots, or the music, on the sound output
// the world hands it.
#pragma once

#include <string>
#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"

namespace Ostrel::Engine {

class AudioSource : public Component {
 public:
  static constexpr ComponentKind Kind = ComponentKind::AudioSource;
  using ListedAs = AudioSource;
  using Server = IAudio;

  std::string clip;  // what Play starts; "music" is the background loop
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;

  void Awake() override {
    if (playOnAwake) Play();
  }
  void Play() {
    IAudio* audio = ServerOf<AudioSource>();
    if (!audio) return;
    if (clip == "music")
      audio->PlayMusic(loop);
    else
      audio->PlayOneShot(clip, volume);
  }
  // The music loop for the moment of the game; asked every frame, a change crossfades.
  void SelectMusic(std::string_view loop) {
    if (IAudio* audio = ServerOf<AudioSource>()) audio->SelectMusic(loop);
  }
  void PlayOneShot(const std::string& oneShot, float scale = 1.0f) {
    IAudio* audio = ServerOf<AudioSource>();
    if (audio && !oneShot.empty()) audio->PlayOneShot(oneShot, volume * scale);
  }
};

}  // namespace Ostrel::Engine
