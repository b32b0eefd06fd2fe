// Additive and filtered-noise synthesis of the game's clips and music loops.
#include "engine/audio/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>
#include <utility>

namespace Ostrel::Engine {

namespace {

// Turns sound recipes into samples in two ways that share one voice, SynthVoice, which yields a
// part as mono samples one by one. RenderClip runs each part's voice to its end, sums the panned
// results in a Buffer and scales the sum to 16-bit PCM. LoopPlayer first expands its tracks into
// events sorted by start frame; Render then walks them block by block, starts voices as their
// frames come up, and sends the sum through low-pass, echo and high-pass into the caller's buffer.
// Voices and players keep pointers to their recipes, so these must outlive them.
constexpr double TwoPi = 6.283185307179586;
constexpr double Rate = SynthRate;

// Equal-power pan, -1 left to 1 right.
std::pair<double, double> PanGains(double pan) {
  // Maps the pan to an angle from 0 to a quarter turn, so the squares of the two gains add up to
  // 1: centre gives about 0.707 on each side.
  double a = (std::clamp(pan, -1.0, 1.0) + 1.0) * TwoPi / 8.0;
  return {std::cos(a), std::sin(a)};
}

// Raised-cosine attack and release around the body; zero at both ends.
double Edge(const SoundPart& p, double t) {
  // With this early return an attack or release of zero never reaches its division below. Where
  // the two overlap, their gains multiply.
  if (t <= 0.0 || t >= p.length) return 0.0;
  double g = 1.0;
  if (t < p.attack) g *= 0.5 - 0.5 * std::cos(TwoPi * 0.5 * t / p.attack);
  double rs = p.length - p.release;
  if (t > rs) g *= 0.5 + 0.5 * std::cos(TwoPi * 0.5 * (t - rs) / p.release);
  return g;
}

// Deterministic white noise from a seed; each part owns its generator, so nothing depends on call order.
uint32_t NoiseState(uint32_t seed) { return seed * 2654435761u + 12345u; }
// A xorshift step whose low 24 bits are scaled to about -1 to 1.
double NextNoise(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return (state & 0xFFFFFF) / double(0x7FFFFF) - 1.0;
}

// A stereo float buffer of a clip.
struct Buffer {
  std::vector<float> left, right;
  // The right channel takes its size from the left, so left must stay declared first.
  explicit Buffer(double seconds)
      : left(static_cast<size_t>(std::lround(seconds * Rate)), 0.0f), right(left.size(), 0.0f) {}
  size_t Frames() const { return left.size(); }
  void Add(long frame, float l, float r) {
    // A part that runs past the end of the clip is cut there.
    if (frame < 0 || frame >= static_cast<long>(Frames())) return;
    left[static_cast<size_t>(frame)] += l;
    right[static_cast<size_t>(frame)] += r;
  }
};

std::vector<int16_t> ToPcm(const Buffer& buf, double peakTarget) {
  float peak = 0.0f;
  for (size_t i = 0; i < buf.Frames(); ++i)
    peak = std::max({peak, std::fabs(buf.left[i]), std::fabs(buf.right[i])});
  // One gain for both channels keeps the stereo balance, and silence gets 0 instead of a division
  // by zero. A peak of 2.0 with a target of 0.5 gives 0.25, so a sample of 1.0 becomes 8192.
  double gain = peak > 0.0f ? peakTarget / peak : 0.0;
  std::vector<int16_t> pcm(buf.Frames() * 2);
  for (size_t i = 0; i < buf.Frames(); ++i) {
    pcm[2 * i] = static_cast<int16_t>(std::lround(std::clamp(buf.left[i] * gain, -1.0, 1.0) * 32767.0));
    pcm[2 * i + 1] = static_cast<int16_t>(std::lround(std::clamp(buf.right[i] * gain, -1.0, 1.0) * 32767.0));
  }
  return pcm;
}

}  // namespace

SynthVoice::SynthVoice(const SoundPart& part) : part_(&part), frames_(std::lround(part.length * Rate)) {
  std::tie(gl_, gr_) = PanGains(part.pan);
  if (part.kind == SoundPart::Kind::Noise) {
    noise_ = NoiseState(part.seed);
    // Band-pass biquad of constant peak gain.
    double w = TwoPi * part.hz / Rate, alpha = std::sin(w) / (2.0 * part.q), a0 = 1.0 + alpha;
    // The middle feed-forward coefficient of this filter is zero, so none is stored.
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2.0 * std::cos(w) / a0;
    a2_ = (1.0 - alpha) / a0;
    level_ = part.amp;
    // Factor per sample: the level falls to 1/e after decay seconds.
    k_ = std::exp(-1.0 / (part.decay * Rate));
    return;
  }
  static const std::vector<Partial> Sine{{1.0, 1.0, 1.0}};
  const std::vector<Partial>& partials = part.partials.empty() ? Sine : part.partials;
  for (const Partial& p : partials) {
    double w = TwoPi * part.hz * p.ratio / Rate;
    // Tests the highest pitch the partial reaches, not its first. At 44100 Hz, a 3000 Hz part with
    // ratio 4 and glide 2 starts at 12000 Hz but would end at 24000, so it is dropped rather than
    // fold back as a false tone.
    if (w * std::max(1.0, part.glide) * (1.0 + part.vibratoDepth) >= TwoPi * 0.5) continue;  // above Nyquist
    if (count_ == oscs_.size()) break;
    // A decay of zero or less holds the level steady; a decayScale of 2 makes the partial fade
    // twice as fast.
    double k = part.decay > 0.0 ? std::exp(-p.decayScale / (part.decay * Rate)) : 1.0;
    oscs_[count_++] = {1.0, 0.0, std::cos(w), std::sin(w), part.amp * p.gain, k, p.ratio, 0.0};
  }
  // A fixed rotation per sample is right only while the pitch stands still.
  rotating_ = part.glide == 1.0 && part.vibratoDepth == 0.0;
  logGlide_ = std::log(part.glide);
}

// Gives the next sample before panning, which is left to the caller; past the last frame it gives
// zero.
double SynthVoice::Next() {
  if (i_ >= frames_) return 0.0;
  const SoundPart& p = *part_;
  const long i = i_++;
  const double t = i / Rate;
  if (p.kind == SoundPart::Kind::Noise) {
    // Filter first, shape after: the envelope then really ends at zero.
    double x = NextNoise(noise_);
    double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    double v = y * level_ * Edge(p, t);
    level_ *= k_;
    return v;
  }
  double v = 0.0;
  if (rotating_) {
    // Rotating phasors: far cheaper than a sine per sample for long notes.
    for (std::size_t n = 0; n < count_; ++n) {
      Osc& o = oscs_[n];
      v += o.level * o.s;
      // The new cosine waits in nc because the sine below still needs the old one.
      double nc = o.c * o.cr - o.s * o.sr;
      o.s = o.s * o.cr + o.c * o.sr;
      o.c = nc;
      o.level *= o.k;
    }
    // Rounding slowly changes the phasor's length, so every 1024 samples it is brought back to 1.
    // The decay lives in level and is not touched.
    if ((i & 1023) == 1023)
      for (std::size_t n = 0; n < count_; ++n) {
        Osc& o = oscs_[n];
        double m = 1.0 / std::sqrt(o.c * o.c + o.s * o.s);
        o.c *= m;
        o.s *= m;
      }
  } else {
    // The glide is exponential: 200 Hz with glide 2 passes about 283 Hz halfway and reaches 400 at
    // the end.
    double hz = p.hz * std::exp(logGlide_ * t / p.length) *
                (1.0 + p.vibratoDepth * std::sin(TwoPi * p.vibratoHz * t));
    for (std::size_t n = 0; n < count_; ++n) {
      Osc& o = oscs_[n];
      v += o.level * std::sin(o.phase);
      // The phase is summed step by step, so a changing pitch never makes the wave jump.
      o.phase = std::fmod(o.phase + TwoPi * hz * o.ratio / Rate, TwoPi);
      o.level *= o.k;
    }
  }
  return v * Edge(p, t);
}

std::vector<int16_t> RenderClip(const ClipRecipe& recipe) {
  Buffer b(recipe.seconds);
  for (const SoundPart& part : recipe.parts) {
    SynthVoice voice(part);
    const long first = std::lround(part.at * Rate);
    for (long i = 0; i < voice.Frames(); ++i) {
      double v = voice.Next();
      b.Add(first + i, static_cast<float>(v * voice.PanLeft()), static_cast<float>(v * voice.PanRight()));
    }
  }
  return ToPcm(b, recipe.peak);
}

// At least one frame, since LoopPlayer takes remainders by this length and Render must advance in
// each block.
long LoopRecipe::Frames() const { return std::max(1L, std::lround(Seconds() * Rate)); }

// The first clip of that name wins, and an unknown name gives null. The pointer leads into the
// bank's own vector.
const ClipRecipe* SoundBank::Clip(std::string_view name) const {
  for (const ClipRecipe& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

const LoopRecipe* SoundBank::Loop(std::string_view name) const {
  for (const LoopRecipe& l : loops)
    if (l.name == name) return &l;
  return nullptr;
}

namespace {
constexpr int LoopBlock = 256;  // frames rendered per step, each track into its own scratch block
const double DcPole = std::exp(-TwoPi * 15.0 / Rate);
}  // namespace

LoopPlayer::LoopPlayer(const LoopRecipe& recipe) : recipe_(&recipe), length_(recipe.Frames()) {
  // Seconds per beat: at tempo 120 it is 0.5, so a note on beat 4 starts at frame 88200.
  const double beat = 60.0 / recipe.tempo;
  for (std::size_t t = 0; t < recipe.tracks.size(); ++t) {
    const LoopTrack& track = recipe.tracks[t];
    for (std::size_t n = 0; n < track.notes.size(); ++n) {
      const LoopTrack::Note& note = track.notes[n];
      for (const auto& [detune, pan] : track.voices) {
        SoundPart part = track.instrument;
        part.at = 0.0;
        part.length = note.beats * beat + track.tail;
        // At most 40 percent each, so on a short note attack and release cannot overlap.
        part.attack = std::min(part.attack, part.length * 0.4);
        part.release = std::min(part.release, part.length * 0.4);
        part.amp *= note.velocity;
        part.pan = std::clamp(part.pan + pan, -1.0, 1.0);
        // Noise keeps the instrument's hz, which is its filter's centre and not a note.
        if (part.kind == SoundPart::Kind::Tone) part.hz = NoteHz(note.midi + detune);
        part.seed += static_cast<uint32_t>(n);  // each hit of a noise its own grain
        // The remainder brings a start at or past the loop's end back inside; Render would never
        // reach a frame equal to the length.
        long frame = std::lround(note.beat * beat * Rate) % length_;
        events_.push_back({frame, t, std::move(part)});
      }
    }
  }
  std::stable_sort(events_.begin(), events_.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  // Room for the most voices that ever ring together, tails running over the seam included: a sweep over
  // every start and end, a tail past the end counted again from the loop's start.
  std::vector<std::pair<long, int>> edges;
  for (const Event& e : events_) {
    const long end = e.frame + std::lround(e.part.length * Rate);
    edges.push_back({e.frame, 1});
    edges.push_back({end, -1});
    // In a loop of 1000 frames, a 300-frame note at 900 ends at 1200 and so also counts from 0 to
    // 200.
    if (end > length_) {
      edges.push_back({0, 1});
      edges.push_back({end - length_, -1});
    }
  }
  std::sort(edges.begin(), edges.end());
  long ringing = 0, most = 0;
  for (const auto& [frame, change] : edges) most = std::max(most, ringing += change);
  playing_.reserve(static_cast<std::size_t>(most) + 1);
  trackBuffer_.assign(2 * LoopBlock, 0.0f);
  mix_.assign(2 * LoopBlock, 0.0f);
  lowpass_.assign(recipe.tracks.size(), {0.0, 0.0});
  // The buffer's length is the echo's delay, half a beat at tempo 120 being 11025 frames; one
  // frame is the least, so that the index stays valid.
  echoLeft_.assign(static_cast<std::size_t>(std::max(1L, std::lround(recipe.echoBeats * beat * Rate))), 0.0f);
  echoRight_.assign(echoLeft_.size(), 0.0f);
}

void LoopPlayer::Restart() {
  // Clearing keeps the reserved capacity, which Render uses as its limit on voices.
  playing_.clear();
  next_ = 0;
  position_ = 0;
  for (auto& state : lowpass_) state = {0.0, 0.0};
  std::fill(echoLeft_.begin(), echoLeft_.end(), 0.0f);
  std::fill(echoRight_.begin(), echoRight_.end(), 0.0f);
  echoAt_ = 0;
  echoState_ = 0;
  dcIn_ = dcOut_ = {0.0, 0.0};
}

// Adds to out, which holds interleaved stereo, rather than overwriting it. Voices, filters and
// echo carry on from one call to the next.
void LoopPlayer::Render(float* out, int frames, float level) {
  const LoopRecipe& recipe = *recipe_;
  const float gain = level * static_cast<float>(recipe.gain);
  // Tracks are summed into the block first, so that a high-pass can keep the sum free of any offset.

  const double echoA = 1.0 - std::exp(-TwoPi * recipe.echoLowpassHz / Rate);
  float send[LoopBlock];
  while (frames > 0) {
    // A block also stops at the loop's end, so no event lies across the seam: at 900 of 1000, a
    // request for 300 frames becomes 100 and then 200.
    const int n = static_cast<int>(std::min<long>({frames, LoopBlock, length_ - position_}));
    while (next_ < events_.size() && events_[next_].frame < position_ + n) {
      const Event& e = events_[next_++];
      // Never grows the vector, so starting a voice allocates nothing here; a start beyond the
      // capacity is passed over. The delay places it within the block: frame 600 in a block from
      // 512 waits 88 frames.
      if (playing_.size() < playing_.capacity())
        playing_.push_back({SynthVoice(e.part), e.track, e.frame - position_});
    }
    std::fill(send, send + n, 0.0f);
    std::fill(mix_.begin(), mix_.begin() + 2 * n, 0.0f);
    for (std::size_t t = 0; t < recipe.tracks.size(); ++t) {
      const LoopTrack& track = recipe.tracks[t];
      std::fill(trackBuffer_.begin(), trackBuffer_.begin() + 2 * n, 0.0f);
      bool any = false;
      for (Playing& p : playing_) {
        if (p.track != t) continue;
        any = true;
        const float gl = static_cast<float>(p.voice.PanLeft()), gr = static_cast<float>(p.voice.PanRight());
        for (long j = p.delay; j < n && !p.voice.Done(); ++j) {
          const float v = static_cast<float>(p.voice.Next());
          trackBuffer_[2 * j] += v * gl;
          trackBuffer_[2 * j + 1] += v * gr;
        }
        p.delay = 0;
      }
      // A track with a low-pass goes on without voices, so that its filter can settle instead of
      // stopping short.
      if (!any && track.lowpassHz <= 0.0) continue;
      if (track.lowpassHz > 0.0) {
        const double a = 1.0 - std::exp(-TwoPi * track.lowpassHz / Rate);
        auto& [l, r] = lowpass_[t];
        for (int j = 0; j < n; ++j) {
          l += a * (trackBuffer_[2 * j] - l);
          r += a * (trackBuffer_[2 * j + 1] - r);
          trackBuffer_[2 * j] = static_cast<float>(l);
          trackBuffer_[2 * j + 1] = static_cast<float>(r);
        }
      }
      const float echo = static_cast<float>(track.echo * 0.5);
      for (int j = 0; j < n; ++j) {
        mix_[2 * j] += trackBuffer_[2 * j];
        mix_[2 * j + 1] += trackBuffer_[2 * j + 1];
        send[j] += echo * (trackBuffer_[2 * j] + trackBuffer_[2 * j + 1]);
      }
    }
    // A ping-pong echo: what comes in sounds first on the left, then on the right, darker on each repeat.
    for (int j = 0; j < n; ++j) {
      // Both delayed samples are read before their slots are overwritten, which makes the delay
      // exactly one buffer long.
      const float dl = echoLeft_[echoAt_], dr = echoRight_[echoAt_];
      echoState_ += echoA * (send[j] + recipe.echoFeedback * dr - echoState_);
      echoLeft_[echoAt_] = static_cast<float>(echoState_);
      // The left echo feeds the right line, and the right returns to the left through the feedback
      // and low-pass above.
      echoRight_[echoAt_] = dl;
      echoAt_ = echoAt_ + 1 == echoLeft_.size() ? 0 : echoAt_ + 1;
      mix_[2 * j] += dl;
      mix_[2 * j + 1] += dr;
    }
    // A one-pole high-pass at about 15 Hz: what a decaying low note leaves of offset never reaches the mix.
    for (int j = 0; j < n; ++j)
      for (int c = 0; c < 2; ++c) {
        const double x = mix_[2 * j + c];
        // A constant input cancels in the difference, and what is left of it shrinks by DcPole
        // with each sample.
        dcOut_[c] = x - dcIn_[c] + DcPole * dcOut_[c];
        dcIn_[c] = x;
        out[2 * j + c] += gain * static_cast<float>(dcOut_[c]);
      }
    playing_.erase(
        std::remove_if(playing_.begin(), playing_.end(), [](const Playing& p) { return p.voice.Done(); }),
        playing_.end());
    out += 2 * n;
    frames -= n;
    position_ += n;
    // Only the position and event index go back: voices still ringing and the echo carry over the
    // seam.
    if (position_ >= length_) {
      position_ = 0;
      next_ = 0;
    }
  }
}

}  // namespace Ostrel::Engine
