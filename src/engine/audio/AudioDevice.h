// The real sound output: the synthesised clips and loops played through the system's audio device.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/Audio.h"

namespace Ostrel::Engine {

struct SoundBank;
class DiskCache;

class AudioDevice : public IAudio {
 public:
  // The clips and loops it plays are the bank's; the clips made are kept in the cache, which must outlive it.
  AudioDevice(std::shared_ptr<const SoundBank> bank, const DiskCache& cache);
  ~AudioDevice() override;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens 44100 Hz 16-bit stereo output and prepares every clip (the loops are made as they play). On a
  // machine without sound it falls back to the silent "dummy" driver unless SDL_AUDIODRIVER names one; false
  // means the game runs silently. Either way message is one line describing the outcome.
  bool Open(std::string& message);
  bool IsOpen() const;
  void Close();

  void PlayOneShot(std::string_view clip, float volume = 1.0f) override;
  void PlayMusic(bool loop = true) override;
  void StopMusic() override;
  void SelectMusic(std::string_view loop) override;
  // 0..1 over music and effects, including those already playing.
  void SetMasterVolume(float volume) override;
  float MasterVolume() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Ostrel::Engine
