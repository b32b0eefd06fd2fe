// Checks the synthesised clips and loop for length, level, clicks at the edges
// and repeatability.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CiEnvironment.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSynth.h"
#include "engine/core/Log.h"

namespace Ostrel::Engine {
namespace {

constexpr int FullScale = 32767;

int Peak(const std::vector<int16_t>& pcm) {
  int peak = 0;
  for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

double Seconds(const std::vector<int16_t>& pcm) {
  return static_cast<double>(pcm.size()) / AudioSynth::Channels / AudioSynth::SampleRate;
}

TEST(AudioSynth, KnowsEveryClipTheGamePlays) {
  std::vector<std::string> expected{"accept",    "refuse",     "lid",       "win",       "success",
                                    "coin",      "button",     "warning",   "lose",      "fail",
                                    "pick",      "drop",       "success+1", "success+2", "success+3",
                                    "success+4", "purchase",   "hand",      "magnet",    "freeze",
                                    "toggle-on", "toggle-off", "star1",     "star2",     "star3"};
  std::vector<std::string> names = AudioSynth::ClipNames();
  std::sort(expected.begin(), expected.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(AudioSynth::Clip("nope").empty());
  EXPECT_TRUE(AudioSynth::Clip("").empty());
}

TEST(AudioSynth, ClipsAreShortAudibleUnclippedAndStartAndEndInSilence) {
  for (const std::string& name : AudioSynth::ClipNames()) {
    SCOPED_TRACE(name);
    std::vector<int16_t> pcm = AudioSynth::Clip(name);
    ASSERT_FALSE(pcm.empty());
    ASSERT_EQ(pcm.size() % 2, 0u);  // whole stereo frames
    EXPECT_LT(Seconds(pcm), 2.5);
    EXPECT_LT(Peak(pcm), 0.707 * FullScale) << "peaks stay below -3 dBFS";
    EXPECT_GT(Peak(pcm), 0.2 * FullScale);
    // A clip that jumps from or to a non-zero level clicks when it starts or
    // stops.
    for (size_t i : {size_t{0}, size_t{1}, pcm.size() - 2, pcm.size() - 1})
      EXPECT_LT(std::abs(static_cast<int>(pcm[i])), 0.01 * FullScale) << "sample " << i;
  }
}

TEST(AudioSynth, ClipsSoundDifferentAndRepeatExactly) {
  std::vector<std::string> names = AudioSynth::ClipNames();
  std::vector<std::vector<int16_t>> clips;
  for (const std::string& name : names) clips.push_back(AudioSynth::Clip(name));
  for (size_t a = 0; a < clips.size(); ++a) {
    EXPECT_EQ(AudioSynth::Clip(names[a]), clips[a]) << names[a];
    for (size_t b = a + 1; b < clips.size(); ++b)
      EXPECT_NE(clips[a], clips[b]) << names[a] << " vs " << names[b];
  }
}

TEST(AudioSynth, MusicLoopIsQuietRepeatableAndJoinsWithoutASeam) {
  std::vector<int16_t> music = AudioSynth::MusicLoop();
  ASSERT_EQ(music.size() % 2, 0u);
  EXPECT_GE(Seconds(music), 16.0);
  EXPECT_LE(Seconds(music), 24.0);
  EXPECT_LT(Peak(music),
            0.5 * FullScale);  // background level, well under the effects
  EXPECT_GT(Peak(music), 0.05 * FullScale);

  // The loop is not silent at the seam, so matching ends mean a continuous join
  // rather than two silences.
  size_t n = music.size();
  EXPECT_GT(std::abs(music[0]) + std::abs(music[1]), 0.002 * FullScale);
  for (size_t channel = 0; channel < 2; ++channel) {
    int first = music[channel], last = music[n - 2 + channel];
    EXPECT_LT(std::abs(first - last), 0.01 * FullScale) << "channel " << channel;
  }
  EXPECT_EQ(AudioSynth::MusicLoop(), music);
}

// Runs on any machine: the dummy driver needs no sound card; a build of SDL without it skips, except in CI.
TEST(AudioDevice, PlaysThroughTheDummyDriver) {
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  AudioDevice device;
  device.PlayOneShot("accept");  // before opening: silently nothing
  device.SetMasterVolume(0.5f);
  std::string message;
  bool opened = device.Open(message);
  if (previous)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(message.find('\n'), std::string::npos);
  if (!opened) TRIVANE_NEEDS(message);

  EXPECT_TRUE(device.IsOpen());
  EXPECT_FLOAT_EQ(device.MasterVolume(), 0.5f);
  for (const std::string& name : AudioSynth::ClipNames()) device.PlayOneShot(name, 0.7f);
  for (int i = 0; i < 40; ++i) device.PlayOneShot("coin");  // more than there are channels
  device.PlayMusic();
  device.PlayMusic();
  device.SetMasterVolume(3.0f);
  EXPECT_FLOAT_EQ(device.MasterVolume(), 1.0f);
  device.SetMasterVolume(-1.0f);
  EXPECT_FLOAT_EQ(device.MasterVolume(), 0.0f);
  device.StopMusic();
  device.Close();
  EXPECT_FALSE(device.IsOpen());
  device.PlayOneShot("lid");
  device.Close();
}

TEST(AudioDevice, WarnsOnceForEachUnknownClip) {
  std::vector<std::string> lines;
  Log::SetCapture(&lines);
  AudioDevice device;  // unopened: known clips are silently dropped, unknown ones still reported
  for (int i = 0; i < 3; ++i) {
    device.PlayOneShot("no-such-clip");
    device.PlayOneShot("accept");
  }
  device.PlayOneShot("another-clip");
  Log::SetCapture(nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("no-such-clip"), std::string::npos);
  EXPECT_NE(lines[1].find("another-clip"), std::string::npos);
}

}  // namespace
}  // namespace Ostrel::Engine
