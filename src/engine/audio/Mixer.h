// The game's mix, made in floating point: the clips that play, the music loops crossfading into each other,
// the master volume and a limiter that keeps the sum under its ceiling. Free of any device, so the whole mix
// can be rendered and measured in-process.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSynth.h"

namespace Ostrel::Engine {

// A look-ahead peak limiter: the gain falls smoothly before a peak arrives, so nothing passes the ceiling,
// and rises again slowly after it.
class PeakLimiter {
 public:
  static constexpr int Lookahead = 96;  // frames (2.2 ms) the gain sees ahead; the delay is one less
  explicit PeakLimiter(float ceiling, double releaseSeconds = 0.15);
  // Stereo in place.
  void Process(float* frames, int count);

 private:
  float ceiling_;
  double release_;
  double held_ = 1.0;  // the released gain wanted so far
  std::array<float, 2 * (Lookahead - 1)> delay_{};
  int delayAt_ = 0;
  std::array<double, Lookahead> minima_{};  // the window's minima, averaged into the gain
  double minimaSum_ = Lookahead;
  // The sliding minimum of the wanted gain over the window, as a queue of rising values.
  std::array<double, Lookahead> queueValue_{};
  std::array<long, Lookahead> queueFrame_{};
  int queueHead_ = 0, queueSize_ = 0;
  long frame_ = 0;
  int at_ = 0;
};

class Mixer {
 public:
  static constexpr int MaxClipVoices = 16;
  static constexpr float Ceiling = 0.8414f;    // -1.5 dBFS: under -1 dBFS with room to spare
  static constexpr float EffectsGain = 0.85f;  // the clips' bus, leaving the limiter little to do
  static constexpr double CrossfadeSeconds = 1.6;

  // Every loop of the bank gets a player now; the clips are added one by one.
  explicit Mixer(std::shared_ptr<const SoundBank> bank);
  void AddClip(const std::string& name, std::vector<int16_t> pcm);

  void Play(std::string_view clip, float volume);
  // The loop music plays (crossfading from the one before); an unknown or empty name fades the music out.
  void SelectMusic(std::string_view loop);
  // Music on or off without changing the loop; off stops at once (every loop back to its start), on fades
  // the loop in.
  void SetMusicOn(bool on);
  // 0..1 over music and effects, ramped so that a change never clicks.
  void SetMasterVolume(float volume);

  // The next frames, interleaved stereo.
  void Render(int16_t* out, int frames);
  void Render(float* out, int frames);

 private:
  struct Clip {
    std::string name;
    std::vector<int16_t> pcm;
  };
  struct ClipVoice {
    int clip = -1;  // none
    std::size_t frame = 0;
    float gain = 0;
    long started = 0;
  };
  struct Loop {
    std::unique_ptr<LoopPlayer> player;
    double fade = 0;  // 0 silent .. 1 full
  };
  void RenderBlock(float* out, int frames);

  std::shared_ptr<const SoundBank> bank_;
  std::vector<Clip> clips_;
  std::array<ClipVoice, MaxClipVoices> voices_{};
  long started_ = 0;
  std::vector<Loop> loops_;
  int selected_ = -1;
  bool musicOn_ = false;
  float master_ = 1.0f, masterTarget_ = 1.0f;
  PeakLimiter limiter_{Ceiling};
  std::vector<float> block_;
};

}  // namespace Ostrel::Engine
