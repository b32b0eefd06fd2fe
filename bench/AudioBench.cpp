// What the sound costs: a second of the mix (music being made as it plays, a few clips, the limiter) as the
// audio thread makes it, and what a first start with an empty cache spends on it (the recipes read, every
// clip made, the loops' players set up).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSynth.h"
#include "engine/audio/Mixer.h"

using namespace Ostrel::Engine;

namespace {

std::shared_ptr<const SoundBank> Bank() {
  auto bank = std::make_shared<SoundBank>();
  std::string error;
  if (!LoadSoundBank(std::string(TRIVANE_SOURCE_ASSETS) + "/sounds.json", *bank, error)) return nullptr;
  return bank;
}

void MixSecond(benchmark::State& state) {
  auto bank = Bank();
  if (!bank) return state.SkipWithError("sounds.json not read");
  Mixer mixer(bank);
  for (const ClipRecipe& clip : bank->clips) mixer.AddClip(clip.name, RenderClip(clip));
  mixer.SelectMusic("play");
  mixer.SetMusicOn(true);
  std::vector<int16_t> out(2 * 1024);
  for (auto _ : state) {
    // A second in the device's 1024-frame pieces, with a tray's chime and lid in it.
    mixer.Play("success", 1.0f);
    mixer.Play("lid", 1.0f);
    for (int i = 0; i < SynthRate / 1024; ++i) mixer.Render(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("one second of audio");
}
BENCHMARK(MixSecond)->Unit(benchmark::kMillisecond);

void SoundColdStart(benchmark::State& state) {
  for (auto _ : state) {
    auto bank = Bank();
    if (!bank) return state.SkipWithError("sounds.json not read");
    Mixer mixer(bank);
    for (const ClipRecipe& clip : bank->clips) mixer.AddClip(clip.name, RenderClip(clip));
    benchmark::DoNotOptimize(&mixer);
  }
}
BENCHMARK(SoundColdStart)->Unit(benchmark::kMillisecond);

}  // namespace
