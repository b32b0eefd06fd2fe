// Sound recipes: any text is either read into a bank whose clips and loops render to finite, bounded sound,
// or refused with one line naming the field, leaving the bank as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/audio/AudioSynth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace Ostrel::Engine;
  const std::string text(reinterpret_cast<const char*>(data), size);
  SoundBank bank;
  bank.clips.push_back({});
  std::string error;
  if (!ReadSoundBank(text, bank, error)) {
    FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos, "one line of reason");
    FUZZ_CHECK(bank.clips.size() == 1 && bank.loops.empty(), "a refused file leaves the bank untouched");
    return 0;
  }
  for (const ClipRecipe& clip : bank.clips) {
    std::vector<int16_t> pcm = RenderClip(clip);
    FUZZ_CHECK(pcm.size() == 2 * std::size_t(std::lround(clip.seconds * SynthRate)), "the clip's length");
    for (int16_t s : pcm) FUZZ_CHECK(std::abs(int(s)) <= int(0.708 * 32767) + 1, "no clip above -3 dBFS");
  }
  for (const LoopRecipe& recipe : bank.loops) {
    LoopPlayer player(recipe);
    std::vector<float> out(2 * 2048, 0.0f);
    player.Render(out.data(), 2048, 1.0f);
    for (float v : out) FUZZ_CHECK(std::isfinite(v), "finite music");
  }
  return 0;
}
