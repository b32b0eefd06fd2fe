// Floating-point mixing of clips and music loops, with a look-ahead limiter on the sum.
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace Ostrel::Engine {

namespace {
constexpr int Block = 256;  // frames mixed per step
constexpr double HalfPi = 1.5707963267948966;
}  // namespace

PeakLimiter::PeakLimiter(float ceiling, double releaseSeconds)
    : ceiling_(ceiling), release_(1.0 - std::exp(-1.0 / (releaseSeconds * SynthRate))) {
  minima_.fill(1.0);
}

// The gain each frame is the average, over the look-ahead, of the window minima of the wanted gain. Every
// minimum in that average covers the frame that leaves the delay now, so the average never lets it pass the
// ceiling, and it moves smoothly.
void PeakLimiter::Process(float* frames, int count) {
  for (int i = 0; i < count; ++i, ++frame_) {
    float& l = frames[2 * i];
    float& r = frames[2 * i + 1];
    const double peak = std::max(std::fabs(l), std::fabs(r));
    const double wanted = peak > ceiling_ ? ceiling_ / peak : 1.0;
    held_ = std::min(wanted, held_ + (1.0 - held_) * release_);
    // The sliding minimum: drop queued values that this one undercuts, and the one that left the window.
    while (queueSize_ > 0 && queueValue_[(queueHead_ + queueSize_ - 1) % Lookahead] >= held_) --queueSize_;
    queueValue_[(queueHead_ + queueSize_) % Lookahead] = held_;
    queueFrame_[(queueHead_ + queueSize_) % Lookahead] = frame_;
    ++queueSize_;
    if (queueFrame_[queueHead_] <= frame_ - Lookahead) {
      queueHead_ = (queueHead_ + 1) % Lookahead;
      --queueSize_;
    }
    const double minimum = queueValue_[queueHead_];
    minimaSum_ += minimum - minima_[at_];
    minima_[at_] = minimum;
    const float gain = static_cast<float>(minimaSum_ / Lookahead);
    const float dl = delay_[2 * delayAt_], dr = delay_[2 * delayAt_ + 1];
    delay_[2 * delayAt_] = l;
    delay_[2 * delayAt_ + 1] = r;
    if (++delayAt_ == Lookahead - 1) delayAt_ = 0;
    l = std::clamp(dl * gain, -ceiling_, ceiling_);
    r = std::clamp(dr * gain, -ceiling_, ceiling_);
    if (++at_ == Lookahead) {
      at_ = 0;
      // Summed afresh once a window, so rounding never builds up.
      minimaSum_ = 0;
      for (double m : minima_) minimaSum_ += m;
    }
  }
}

Mixer::Mixer(std::shared_ptr<const SoundBank> bank) : bank_(std::move(bank)), block_(2 * Block, 0.0f) {
  if (!bank_) return;
  for (const LoopRecipe& recipe : bank_->loops) loops_.push_back({std::make_unique<LoopPlayer>(recipe), 0.0});
}

void Mixer::AddClip(const std::string& name, std::vector<int16_t> pcm) {
  clips_.push_back({name, std::move(pcm)});
}

void Mixer::Play(std::string_view name, float volume) {
  int clip = -1;
  for (std::size_t i = 0; i < clips_.size() && clip < 0; ++i)
    if (clips_[i].name == name) clip = static_cast<int>(i);
  if (clip < 0) return;
  // A free voice, else the one that started longest ago.
  ClipVoice* voice = &voices_[0];
  for (ClipVoice& v : voices_) {
    if (v.clip < 0) {
      voice = &v;
      break;
    }
    if (v.started < voice->started) voice = &v;
  }
  *voice = {clip, 0, std::clamp(volume, 0.0f, 1.0f) * EffectsGain, ++started_};
}

void Mixer::SelectMusic(std::string_view loop) {
  selected_ = -1;
  for (std::size_t i = 0; i < loops_.size(); ++i)
    if (loops_[i].player->Recipe().name == loop) selected_ = static_cast<int>(i);
}

void Mixer::SetMusicOn(bool on) {
  if (!on && musicOn_)
    for (Loop& loop : loops_) {
      loop.fade = 0;
      loop.player->Restart();
    }
  musicOn_ = on;
}

void Mixer::SetMasterVolume(float volume) { masterTarget_ = std::clamp(volume, 0.0f, 1.0f); }

void Mixer::RenderBlock(float* out, int frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  // Each loop fades towards full when it is the one selected and towards silence otherwise, along an
  // equal-power curve. A loop that fell silent holds its place and goes on from there the next time, so a
  // level whose waves each end in the tense loop still hears the whole of the play loop.
  const double step = frames / (CrossfadeSeconds * SynthRate);
  for (std::size_t i = 0; i < loops_.size(); ++i) {
    Loop& loop = loops_[i];
    const bool wanted = musicOn_ && static_cast<int>(i) == selected_;
    if (!wanted && loop.fade <= 0.0) continue;
    const double from = loop.fade;
    loop.fade = std::clamp(loop.fade + (wanted ? step : -step), 0.0, 1.0);
    // A block is short enough (6 ms) for one level, the one of its middle, to make a smooth fade.
    loop.player->Render(out, frames, static_cast<float>(std::sin(0.5 * (from + loop.fade) * HalfPi)));
  }
  for (ClipVoice& v : voices_) {
    if (v.clip < 0) continue;
    const std::vector<int16_t>& pcm = clips_[static_cast<std::size_t>(v.clip)].pcm;
    const std::size_t total = pcm.size() / 2;
    const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(frames), total - v.frame));
    const float g = v.gain / 32767.0f;
    for (int j = 0; j < n; ++j) {
      out[2 * j] += g * pcm[2 * (v.frame + j)];
      out[2 * j + 1] += g * pcm[2 * (v.frame + j) + 1];
    }
    v.frame += static_cast<std::size_t>(n);
    if (v.frame >= total) v.clip = -1;
  }
  // The master volume glides to its target within about 10 ms.
  const float glide = 1.0f - std::exp(-1.0f / (0.003f * SynthRate));
  for (int j = 0; j < frames; ++j) {
    master_ += (masterTarget_ - master_) * glide;
    out[2 * j] *= master_;
    out[2 * j + 1] *= master_;
  }
  limiter_.Process(out, frames);
}

void Mixer::Render(float* out, int frames) {
  while (frames > 0) {
    const int n = std::min(frames, Block);
    RenderBlock(out, n);
    out += 2 * n;
    frames -= n;
  }
}

void Mixer::Render(int16_t* out, int frames) {
  while (frames > 0) {
    const int n = std::min(frames, Block);
    RenderBlock(block_.data(), n);
    for (int j = 0; j < 2 * n; ++j)
      out[j] = static_cast<int16_t>(std::lrint(block_[static_cast<std::size_t>(j)] * 32767.0f));
    out += 2 * n;
    frames -= n;
  }
}

}  // namespace Ostrel::Engine
