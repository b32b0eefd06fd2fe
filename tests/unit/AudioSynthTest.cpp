// The sound recipes of the assets, the strict reading of their file, the clips and music loops they make,
// and the mix: its ceiling, the limiter's transparency under it, crossfades and the device over the dummy
// driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CiEnvironment.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSynth.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace Ostrel::Engine {
namespace {

constexpr int FullScale = 32767;
constexpr float MinusThreeDb = 0.708f, MinusOneDb = 0.891f;

const std::shared_ptr<const SoundBank>& Bank() {
  static const std::shared_ptr<const SoundBank> bank = [] {
    auto b = std::make_shared<SoundBank>();
    std::string error;
    EXPECT_TRUE(LoadSoundBank(std::string(TRIVANE_SOURCE_ASSETS) + "/sounds.json", *b, error)) << error;
    return b;
  }();
  return bank;
}

int Peak(const std::vector<int16_t>& pcm) {
  int peak = 0;
  for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

float Peak(const std::vector<float>& x, std::size_t from = 0) {
  float peak = 0;
  for (std::size_t i = from; i < x.size(); ++i) peak = std::max(peak, std::fabs(x[i]));
  return peak;
}

double Seconds(const std::vector<int16_t>& pcm) { return double(pcm.size()) / SynthChannels / SynthRate; }

TEST(SoundBank, HoldsEveryClipTheGamePlaysAndAMusicLoopForEachMoment) {
  std::vector<std::string> expected{"accept",    "refuse",     "lid",       "win",       "success",
                                    "coin",      "button",     "warning",   "lose",      "fail",
                                    "pick",      "drop",       "success+1", "success+2", "success+3",
                                    "success+4", "purchase",   "hand",      "magnet",    "freeze",
                                    "toggle-on", "toggle-off", "star1",     "star2",     "star3"};
  std::vector<std::string> names;
  for (const ClipRecipe& c : Bank()->clips) names.push_back(c.name);
  std::sort(expected.begin(), expected.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(Bank()->Clip("nope"), nullptr);
  for (const char* loop : {"menu", "play", "tense"}) EXPECT_NE(Bank()->Loop(loop), nullptr) << loop;
  ASSERT_NE(Bank()->Loop("play"), nullptr);
  EXPECT_GE(Bank()->Loop("play")->Seconds(), 60.0);
}

// The faults of a sound file stop start-up with one line naming the file and the field.
TEST(SoundBank, RefusesAFaultyFileNamingTheField) {
  const std::string good = R"({"partials": {"soft": [[1, 1, 1], [2, 0.2, 1.5]]},
    "groups": {"knock": [{"hz": 600, "amp": 0.5, "length": 0.05, "decay": 0.01}]},
    "clips": {"a": {"seconds": 0.3, "peak": 0.5, "parts": [{"note": 72, "amp": 0.5, "length": 0.2, "partials": "soft"},
                                                          {"kind": "knock", "at": 0.05, "amp": 0.5}]},
              "b": {"like": "a", "transpose": 2}},
    "loops": {"m": {"tempo": 100, "beats": 8, "gain": 0.3,
                    "tracks": [{"instrument": {"amp": 0.2}, "notes": [[0, 60, 2], [4, 64, 2, 0.8]]}]}}})";
  SoundBank bank;
  std::string error;
  ASSERT_TRUE(ReadSoundBank(good, bank, error)) << error;
  ASSERT_EQ(bank.clips.size(), 2u);
  EXPECT_EQ(bank.clips[0].parts.size(), 2u);
  EXPECT_NEAR(bank.clips[1].parts[0].hz / bank.clips[0].parts[0].hz, std::pow(2.0, 2.0 / 12.0), 1e-12);
  EXPECT_NE(RenderClip(bank.clips[0]), RenderClip(bank.clips[1]));

  struct Case {
    const char* what;
    std::string from, to, expected;
  };
  const std::vector<Case> cases = {
      {"unknown key", R"("amp": 0.5, "length": 0.2)", R"("amp": 0.5, "length": 0.2, "lenght": 0.2)",
       "clips.a.parts[0].lenght: unknown key"},
      {"wrong type", R"("peak": 0.5)", R"("peak": "loud")", "clips.a.peak: \"loud\" is not a number"},
      {"peak over -3 dBFS", R"("peak": 0.5)", R"("peak": 0.9)", "clips.a.peak: 0.9 is out of range"},
      {"note out of range", R"("note": 72)", R"("note": 130)", "clips.a.parts[0].note: 130 is out of range"},
      {"unknown partial set", R"("partials": "soft")", R"("partials": "hard")",
       "clips.a.parts[0].partials: names no set"},
      {"unknown group", R"("kind": "knock")", R"("kind": "thump")",
       "clips.a.parts[1].kind: \"thump\" is not"},
      {"tone without pitch", R"("note": 72, )", "", "clips.a.parts[0]: a tone gives exactly one of"},
      {"release past length", R"("length": 0.2, "partials")", R"("length": 0.2, "release": 0.3, "partials")",
       "clips.a.parts[0].release: attack and release must fit"},
      {"like an unknown clip", R"("like": "a")", R"("like": "z")", "clips.b.like: names no clip"},
      {"group part fault", R"("hz": 600)", R"("hz": -1)", "groups.knock[0].hz: -1 is out of range"},
      {"note after the loop", "[4, 64, 2, 0.8]", "[9, 64, 2, 0.8]",
       "loops.m.tracks[0].notes[1]: [beat, note, beats, velocity] starts after"},
      {"short note row", "[0, 60, 2]", "[0, 60]",
       "loops.m.tracks[0].notes[0]: [0,60] is not a list of 3 to 4 numbers"},
      {"unknown loop key", R"("gain": 0.3)", R"("gain": 0.3, "swing": 1)", "loops.m.swing: unknown key"},
      {"not JSON", R"("clips")", R"("clips)", "not JSON: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = good;
    std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    SoundBank faulty;
    faulty.clips.push_back({});
    EXPECT_FALSE(ReadSoundBank(text, faulty, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(faulty.clips.size(), 1u) << "a refused file changes nothing";
  }
  EXPECT_FALSE(LoadSoundBank("/nonexistent/sounds.json", bank, error));
  EXPECT_EQ(error.rfind("/nonexistent/sounds.json: ", 0), 0u) << error;
}

TEST(AudioSynth, ClipsAreShortAudibleUnderMinusThreeDbAndStartAndEndInSilence) {
  for (const ClipRecipe& clip : Bank()->clips) {
    SCOPED_TRACE(clip.name);
    std::vector<int16_t> pcm = RenderClip(clip);
    ASSERT_FALSE(pcm.empty());
    ASSERT_EQ(pcm.size() % 2, 0u);  // whole stereo frames
    EXPECT_LT(Seconds(pcm), 2.5);
    EXPECT_LE(Peak(pcm), MinusThreeDb * FullScale);
    EXPECT_GT(Peak(pcm), 0.2 * FullScale);
    // A clip that jumps from or to a non-zero level clicks when it starts or stops.
    for (size_t i : {size_t{0}, size_t{1}, pcm.size() - 2, pcm.size() - 1})
      EXPECT_LT(std::abs(static_cast<int>(pcm[i])), 0.01 * FullScale) << "sample " << i;
  }
}

TEST(AudioSynth, ClipsSoundDifferentAndRepeatExactly) {
  std::vector<std::vector<int16_t>> clips;
  for (const ClipRecipe& clip : Bank()->clips) clips.push_back(RenderClip(clip));
  for (size_t a = 0; a < clips.size(); ++a) {
    EXPECT_EQ(RenderClip(Bank()->clips[a]), clips[a]) << Bank()->clips[a].name;
    for (size_t b = a + 1; b < clips.size(); ++b)
      EXPECT_NE(clips[a], clips[b]) << Bank()->clips[a].name << " vs " << Bank()->clips[b].name;
  }
}

// The largest step between two samples of a channel. Music peaks near 0.3: a note cut off or a loop that
// jumps shows as a step near that, where the steepest drum hit stays well under it.
float LargestStep(const std::vector<float>& x) {
  float step = 0;
  for (std::size_t i = 2; i < x.size(); ++i) step = std::max(step, std::fabs(x[i] - x[i - 2]));
  return step;
}

// Mono correlation of two equal stretches of x (frames) starting at a and b.
double Correlation(const std::vector<float>& x, long a, long b, long frames) {
  double xy = 0, xx = 0, yy = 0;
  for (long i = 0; i < frames; i += 2) {
    double u = x[2 * (a + i)] + x[2 * (a + i) + 1], v = x[2 * (b + i)] + x[2 * (b + i) + 1];
    xy += u * v;
    xx += u * u;
    yy += v * v;
  }
  return xy / std::sqrt(xx * yy);
}

// Each loop: a background level, no offset, no jump between samples, and a repeat at its length only.
TEST(AudioSynth, MusicLoopsAreQuietSmoothAndRepeatOnlyAtTheirLength) {
  for (const LoopRecipe& recipe : Bank()->loops) {
    SCOPED_TRACE(recipe.name);
    LoopPlayer player(recipe);
    const long length = recipe.Frames(), window = 4 * SynthRate, start = 2 * SynthRate;
    std::vector<float> out(2 * static_cast<std::size_t>(length + start + window), 0.0f);
    player.Render(out.data(), static_cast<int>(out.size() / 2), 1.0f);
    const float peak = Peak(out);
    EXPECT_LT(peak, 0.45f) << "music stays under the effects";
    EXPECT_GT(peak, 0.15f);
    double sum = 0;
    for (float v : out) sum += v;
    EXPECT_LT(std::fabs(sum / double(out.size())), 1e-4) << "no offset";
    EXPECT_LT(LargestStep(out), 0.15f) << "no click";
    // The same stretch one loop later is the same sound; a beat-aligned earlier one is not.
    EXPECT_GT(Correlation(out, start, start + length, window), 0.999);
    const double beat = 60.0 / recipe.tempo * SynthRate;
    double closest = -1;
    for (int b = 1; b < recipe.beats; ++b) {
      const long lag = std::lround(b * beat);
      if (start + lag + window <= length + start + window)
        closest = std::max(closest, Correlation(out, start, start + lag, window));
    }
    EXPECT_LT(closest, 0.98);
  }
}

// The worst the game can ask for: every clip and then three more chimes and lids at once, over music that
// is crossfading from one loop into another. The sum stays under -1 dBFS.
TEST(Mixer, NoMixOfClipsAndMusicPassesMinusOneDb) {
  Mixer mixer(Bank());
  for (const ClipRecipe& clip : Bank()->clips) mixer.AddClip(clip.name, RenderClip(clip));
  mixer.SelectMusic("play");
  mixer.SetMusicOn(true);
  std::vector<float> out(2 * SynthRate * 3);
  mixer.Render(out.data(), SynthRate * 2);
  mixer.SelectMusic("tense");
  for (const ClipRecipe& clip : Bank()->clips) mixer.Play(clip.name, 1.0f);
  for (const char* clip : {"success+1", "lid", "success+2", "lid", "magnet", "accept"})
    mixer.Play(clip, 1.0f);
  mixer.Render(out.data(), static_cast<int>(out.size() / 2));
  EXPECT_LE(Peak(out), MinusOneDb);
  EXPECT_GT(Peak(out), 0.5f) << "a loud mix is limited, not silenced";

  std::vector<int16_t> pcm(2 * SynthRate);
  mixer.Play("win", 1.0f);
  mixer.Play("success", 1.0f);
  mixer.Play("lid", 1.0f);
  mixer.Render(pcm.data(), SynthRate);
  EXPECT_LE(Peak(pcm), MinusOneDb * FullScale);
}

// Under the ceiling the limiter changes nothing: a lone clip comes out as it was made, at the effects level.
TEST(Mixer, ALoneClipPassesUnchangedAndUnderMinusThreeDb) {
  for (const char* name : {"magnet", "purchase", "win"}) {
    SCOPED_TRACE(name);
    Mixer mixer(Bank());
    std::vector<int16_t> pcm = RenderClip(*Bank()->Clip(name));
    mixer.AddClip(name, pcm);
    mixer.Play(name, 1.0f);
    const int frames = static_cast<int>(pcm.size() / 2) + PeakLimiter::Lookahead;
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    mixer.Render(out.data(), frames);
    EXPECT_LE(Peak(out), MinusThreeDb);
    float worst = 0;
    const std::size_t delay = 2 * (PeakLimiter::Lookahead - 1);
    for (std::size_t i = 0; i < pcm.size(); ++i)
      worst = std::max(worst, std::fabs(out[i + delay] - Mixer::EffectsGain * pcm[i] / float(FullScale)));
    EXPECT_LT(worst, 1e-5f);
  }
}

TEST(Mixer, MusicCrossfadesWithoutAJumpAndStopsWhenSwitchedOff) {
  Mixer mixer(Bank());
  mixer.SelectMusic("menu");
  mixer.SetMusicOn(true);
  const int second = SynthRate;
  std::vector<float> out(2 * static_cast<std::size_t>(second) * 4);
  mixer.Render(out.data(), 2 * second);
  mixer.SelectMusic("play");
  mixer.Render(out.data() + 4 * second, 2 * second);
  EXPECT_LT(LargestStep(out), 0.15f) << "no click";
  EXPECT_GT(Peak(out, out.size() - 2 * second), 0.05f) << "the new loop plays";

  // Back to a loop that faded out: it goes on from where it was, not from its start.
  mixer.SelectMusic("menu");
  mixer.Render(out.data(), 2 * second);
  mixer.SelectMusic("play");
  mixer.Render(out.data(), 2 * second);
  Mixer fresh(Bank());
  fresh.SelectMusic("play");
  fresh.SetMusicOn(true);
  std::vector<float> start(out.size());
  fresh.Render(start.data(), 2 * second);
  std::vector<float> both(out.begin(), out.begin() + 4 * second);
  both.insert(both.end(), start.begin(), start.begin() + 4 * second);
  const long quiet = static_cast<long>(1.7 * second), span = second / 4;  // the menu loop has faded out
  EXPECT_LT(Correlation(both, quiet, 2 * second + quiet, span), 0.5);

  std::vector<float> after(2 * static_cast<std::size_t>(second));
  mixer.SetMusicOn(false);
  mixer.Render(after.data(), second);
  EXPECT_EQ(Peak(after, 2 * PeakLimiter::Lookahead), 0.0f);
  mixer.SetMusicOn(true);
  mixer.SelectMusic("");
  mixer.Render(after.data(), second);
  EXPECT_EQ(Peak(after), 0.0f) << "no loop of that name: silence";
}

// Runs on any machine: the dummy driver needs no sound card; a build of SDL without it skips, except in CI.
TEST(AudioDevice, PlaysThroughTheDummyDriver) {
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  Runtime rt(1);  // whose cache keeps the clips
  AudioDevice device(Bank(), rt.Cache());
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
  for (const ClipRecipe& clip : Bank()->clips) device.PlayOneShot(clip.name, 0.7f);
  for (int i = 0; i < 40; ++i) device.PlayOneShot("coin");  // more than there are voices
  device.PlayMusic();
  device.PlayMusic();
  device.SelectMusic("tense");
  device.SelectMusic("menu");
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
  Runtime rt(1);
  AudioDevice device(Bank(),
                     rt.Cache());  // unopened: known clips are silently dropped, unknown ones still reported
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
