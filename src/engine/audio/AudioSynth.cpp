// Additive and filtered-noise synthesis of the game's clips and its background loop.
#include "engine/audio/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <utility>

namespace Ostrel::Engine {

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr double Rate = AudioSynth::SampleRate;

// A stereo float buffer. A looping buffer wraps whatever runs past its end back to its start, so a loop
// rendered into it joins up without a seam.
struct Buffer {
  std::vector<float> left, right;
  bool wrap = false;

  explicit Buffer(double seconds, bool looping = false)
      : left(static_cast<size_t>(std::lround(seconds * Rate)), 0.0f),
        right(left.size(), 0.0f),
        wrap(looping) {}
  size_t Frames() const { return left.size(); }
  void Add(long frame, float l, float r) {
    long n = static_cast<long>(Frames());
    if (wrap) frame = ((frame % n) + n) % n;
    if (frame < 0 || frame >= n) return;
    left[static_cast<size_t>(frame)] += l;
    right[static_cast<size_t>(frame)] += r;
  }
};

double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Equal-power pan, -1 left to 1 right.
std::pair<double, double> PanGains(double pan) {
  double a = (std::clamp(pan, -1.0, 1.0) + 1.0) * TwoPi / 8.0;
  return {std::cos(a), std::sin(a)};
}

// Raised-cosine attack and release around a body shaped by the caller; zero at both ends.
struct Envelope {
  double attack = 0.005;
  double release = 0.05;
  double length = 0.3;
  double Edge(double t) const {
    if (t <= 0.0 || t >= length) return 0.0;
    double g = 1.0;
    if (t < attack) g *= 0.5 - 0.5 * std::cos(TwoPi * 0.5 * t / attack);
    double rs = length - release;
    if (t > rs) g *= 0.5 + 0.5 * std::cos(TwoPi * 0.5 * (t - rs) / release);
    return g;
  }
};

struct Partial {
  double ratio = 1.0;
  double gain = 1.0;
  double decayScale = 1.0;  // higher partials die away faster, which reads as a softening filter
};

struct Tone {
  double hz = 440.0;
  double amp = 0.5;
  Envelope env;
  double decay = 0.0;  // exponential time constant in seconds; 0 holds the level
  double glide = 1.0;  // pitch ratio reached at the end of the note, sliding exponentially
  double vibratoHz = 0.0;
  double vibratoDepth = 0.0;  // fraction of the pitch
  double pan = 0.0;
  std::vector<Partial> partials;  // none means a pure sine
};

void AddTone(Buffer& buf, double start, const Tone& tone) {
  static const std::vector<Partial> Sine{{1.0, 1.0, 1.0}};
  const std::vector<Partial>& partials = tone.partials.empty() ? Sine : tone.partials;
  auto [gl, gr] = PanGains(tone.pan);
  long first = std::lround(start * Rate);
  long frames = std::lround(tone.env.length * Rate);
  struct Osc {
    double c, s, cr, sr, level, k, ratio;
    double phase;
  };
  std::vector<Osc> oscs;
  for (const Partial& p : partials) {
    double w = TwoPi * tone.hz * p.ratio / Rate;
    if (w * std::max(1.0, tone.glide) * (1.0 + tone.vibratoDepth) >= TwoPi * 0.5) continue;  // above Nyquist
    double k = tone.decay > 0.0 ? std::exp(-p.decayScale / (tone.decay * Rate)) : 1.0;
    oscs.push_back({1.0, 0.0, std::cos(w), std::sin(w), tone.amp * p.gain, k, p.ratio, 0.0});
  }
  if (tone.glide == 1.0 && tone.vibratoDepth == 0.0) {
    // Rotating phasors: far cheaper than a sine per sample for the long notes of the loop.
    for (long i = 0; i < frames; ++i) {
      double v = 0.0;
      for (Osc& o : oscs) {
        v += o.level * o.s;
        double nc = o.c * o.cr - o.s * o.sr;
        o.s = o.s * o.cr + o.c * o.sr;
        o.c = nc;
        o.level *= o.k;
      }
      if ((i & 1023) == 1023)
        for (Osc& o : oscs) {
          double m = 1.0 / std::sqrt(o.c * o.c + o.s * o.s);
          o.c *= m;
          o.s *= m;
        }
      v *= tone.env.Edge(i / Rate);
      buf.Add(first + i, static_cast<float>(v * gl), static_cast<float>(v * gr));
    }
    return;
  }
  double logGlide = std::log(tone.glide);
  for (long i = 0; i < frames; ++i) {
    double t = i / Rate;
    double hz = tone.hz * std::exp(logGlide * t / tone.env.length) *
                (1.0 + tone.vibratoDepth * std::sin(TwoPi * tone.vibratoHz * t));
    double v = 0.0;
    for (Osc& o : oscs) {
      v += o.level * std::sin(o.phase);
      o.phase = std::fmod(o.phase + TwoPi * hz * o.ratio / Rate, TwoPi);
      o.level *= o.k;
    }
    v *= tone.env.Edge(t);
    buf.Add(first + i, static_cast<float>(v * gl), static_cast<float>(v * gr));
  }
}

// Deterministic white noise; each burst owns its generator, so nothing depends on call order elsewhere.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ & 0xFFFFFF) / double(0x7FFFFF) - 1.0;
  }

 private:
  uint32_t state_;
};

// Band-pass biquad (constant peak gain).
class BandPass {
 public:
  BandPass(double hz, double q) {
    double w = TwoPi * hz / Rate, alpha = std::sin(w) / (2.0 * q), a0 = 1.0 + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2.0 * std::cos(w) / a0;
    a2_ = (1.0 - alpha) / a0;
  }
  double Step(double x) {
    double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_, b2_, a1_, a2_, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

struct NoiseBurst {
  double amp = 0.3;
  Envelope env;
  double decay = 0.02;
  double hz = 1000.0;
  double q = 1.0;
  double pan = 0.0;
  uint32_t seed = 1;
};

void AddNoise(Buffer& buf, double start, const NoiseBurst& burst) {
  auto [gl, gr] = PanGains(burst.pan);
  Noise noise(burst.seed);
  BandPass filter(burst.hz, burst.q);
  long first = std::lround(start * Rate);
  long frames = std::lround(burst.env.length * Rate);
  double level = burst.amp, k = std::exp(-1.0 / (burst.decay * Rate));
  for (long i = 0; i < frames; ++i) {
    // Filter first, shape after: the envelope then really ends at zero.
    double v = filter.Step(noise.Next()) * level * burst.env.Edge(i / Rate);
    buf.Add(first + i, static_cast<float>(v * gl), static_cast<float>(v * gr));
    level *= k;
  }
}

// One-pole low-pass run over a loop twice, so the filter state at the seam is the settled one.
void LoopLowPass(std::vector<float>& x, double hz) {
  double a = 1.0 - std::exp(-TwoPi * hz / Rate), y = 0.0;
  for (int pass = 0; pass < 2; ++pass)
    for (float& v : x) {
      y += a * (v - y);
      if (pass == 1) v = static_cast<float>(y);
    }
}

std::vector<int16_t> ToPcm(const Buffer& buf, double peakTarget) {
  float peak = 0.0f;
  for (size_t i = 0; i < buf.Frames(); ++i)
    peak = std::max({peak, std::fabs(buf.left[i]), std::fabs(buf.right[i])});
  double gain = peak > 0.0f ? peakTarget / peak : 0.0;
  std::vector<int16_t> pcm(buf.Frames() * 2);
  for (size_t i = 0; i < buf.Frames(); ++i) {
    pcm[2 * i] = static_cast<int16_t>(std::lround(std::clamp(buf.left[i] * gain, -1.0, 1.0) * 32767.0));
    pcm[2 * i + 1] = static_cast<int16_t>(std::lround(std::clamp(buf.right[i] * gain, -1.0, 1.0) * 32767.0));
  }
  return pcm;
}

const std::vector<Partial> PluckPartials{{1, 1, 1}, {2, 0.32, 1.8}, {3, 0.12, 2.6}, {4.01, 0.05, 3.4}};
const std::vector<Partial> BellPartials{{1, 1, 1}, {2.76, 0.32, 1.9}, {5.40, 0.14, 3.0}, {8.93, 0.06, 4.2}};
const std::vector<Partial> SoftPartials{{1, 1, 1}, {2, 0.18, 1.5}, {3, 0.05, 2.0}};
const std::vector<Partial> HollowPartials{{1, 1, 1}, {3, 0.12, 1.6}, {5, 0.04, 2.4}};

Tone Pluck(double midi, double amp, double decay, double length, double pan = 0.0) {
  Tone t;
  t.hz = NoteHz(midi);
  t.amp = amp;
  t.env = {0.004, std::min(0.08, length * 0.4), length};
  t.decay = decay;
  t.pan = pan;
  t.partials = PluckPartials;
  return t;
}

std::vector<int16_t> Accept() {
  Buffer b(0.32);
  AddTone(b, 0.0, Pluck(84, 0.5, 0.09, 0.3));      // C6
  AddTone(b, 0.012, Pluck(91, 0.16, 0.06, 0.25));  // G6 on top for brightness
  return ToPcm(b, 0.55);
}

std::vector<int16_t> Refuse() {
  Buffer b(0.36);
  Tone thud;
  thud.hz = 150.0;
  thud.glide = 0.5;
  thud.amp = 0.6;
  thud.env = {0.004, 0.1, 0.34};
  thud.decay = 0.12;
  thud.partials = {{1, 1, 1}, {2, 0.3, 1.5}, {3, 0.22, 1.8}, {5, 0.08, 2.5}};
  AddTone(b, 0.0, thud);
  NoiseBurst body;
  body.amp = 0.9;
  body.env = {0.002, 0.03, 0.12};
  body.decay = 0.03;
  body.hz = 220.0;
  body.q = 0.8;
  body.seed = 7;
  AddNoise(b, 0.0, body);
  return ToPcm(b, 0.6);
}

void Clack(Buffer& b, double start, double amp, uint32_t seed) {
  const double modes[][3] = {{620, 1.0, 0.03}, {1130, 0.7, 0.02}, {2470, 0.35, 0.012}};
  for (const auto& m : modes) {
    Tone t;
    t.hz = m[0];
    t.amp = amp * m[1] * 0.5;
    t.env = {0.0015, 0.03, 0.09};
    t.decay = m[2];
    AddTone(b, start, t);
  }
  NoiseBurst n;
  n.amp = amp * 1.6;
  n.env = {0.001, 0.02, 0.06};
  n.decay = 0.01;
  n.hz = 1800.0;
  n.q = 2.5;
  n.seed = seed;
  AddNoise(b, start, n);
}

// Lifting an item: a short soft pluck that rises.
std::vector<int16_t> Pick() {
  Buffer b(0.14);
  Tone t = Pluck(79, 0.45, 0.05, 0.12);  // G5
  t.glide = 1.12;
  t.partials = SoftPartials;
  AddTone(b, 0.0, t);
  return ToPcm(b, 0.45);
}

// Letting an item go: a low soft knock.
std::vector<int16_t> Drop() {
  Buffer b(0.16);
  Tone t = Pluck(67, 0.45, 0.05, 0.14);  // G4
  t.glide = 0.85;
  t.partials = SoftPartials;
  AddTone(b, 0.0, t);
  Clack(b, 0.0, 0.25, 21);
  return ToPcm(b, 0.45);
}

std::vector<int16_t> Lid() {
  Buffer b(0.2);
  Clack(b, 0.0, 1.0, 3);
  Clack(b, 0.055, 0.3, 4);  // the lid's small bounce
  return ToPcm(b, 0.55);
}

std::vector<int16_t> Win() {
  Buffer b(1.4);
  const double notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) {
    bool last = i == 3;
    Tone t = Pluck(notes[i], last ? 0.42 : 0.34, last ? 0.45 : 0.3, last ? 1.05 : 0.6, -0.3 + 0.2 * i);
    if (last) {
      t.vibratoHz = 5.5;
      t.vibratoDepth = 0.003;
    }
    AddTone(b, 0.1 * i, t);
  }
  Tone sparkle = Pluck(88, 0.12, 0.3, 0.8, 0.35);  // E6 glint over the held note
  sparkle.partials = BellPartials;
  AddTone(b, 0.36, sparkle);
  Tone top = Pluck(91, 0.1, 0.3, 0.75, -0.35);  // G6
  top.partials = BellPartials;
  AddTone(b, 0.42, top);
  return ToPcm(b, 0.65);
}

std::vector<int16_t> Success(int semitones) {
  Buffer b(1.05);
  const double notes[] = {88, 91, 96, 100};  // E6 G6 C7 E7
  for (int i = 0; i < 4; ++i) {
    Tone t = Pluck(notes[i] + semitones, 0.3 - 0.04 * i, 0.32, 0.95 - 0.045 * i, i % 2 ? 0.35 : -0.35);
    t.partials = BellPartials;
    AddTone(b, 0.045 * i, t);
  }
  Tone under = Pluck(84 + semitones, 0.22, 0.4, 0.9);  // C6 underneath to give the glitter a pitch
  under.partials = SoftPartials;
  AddTone(b, 0.0, under);
  return ToPcm(b, 0.6);
}

// The chime of trays closed in a quick run, a semitone higher for each.
std::vector<int16_t> Success() { return Success(0); }
std::vector<int16_t> Success1() { return Success(1); }
std::vector<int16_t> Success2() { return Success(2); }
std::vector<int16_t> Success3() { return Success(3); }
std::vector<int16_t> Success4() { return Success(4); }

std::vector<int16_t> Coin() {
  Buffer b(0.5);
  Tone lo = Pluck(83, 0.4, 0.08, 0.1);  // B5
  lo.partials = HollowPartials;
  AddTone(b, 0.0, lo);
  Tone hi = Pluck(88, 0.45, 0.16, 0.42);  // E6
  hi.partials = HollowPartials;
  AddTone(b, 0.075, hi);
  return ToPcm(b, 0.55);
}

// A star of the level-complete popup landing: a bright bell over a soft pluck. The three stars climb a
// major arpeggio, so a three-star win rises to its top note.
std::vector<int16_t> Star(double midi) {
  Buffer b(0.62);
  Tone bell = Pluck(midi, 0.34, 0.22, 0.58);
  bell.partials = BellPartials;
  AddTone(b, 0.0, bell);
  Tone body = Pluck(midi - 12, 0.2, 0.12, 0.3);
  body.partials = SoftPartials;
  AddTone(b, 0.0, body);
  Tone glint = Pluck(midi + 19, 0.07, 0.1, 0.3, 0.3);  // a twelfth above, off to one side
  glint.partials = BellPartials;
  AddTone(b, 0.03, glint);
  return ToPcm(b, 0.55);
}

std::vector<int16_t> Star1() { return Star(84); }  // C6
std::vector<int16_t> Star2() { return Star(88); }  // E6
std::vector<int16_t> Star3() { return Star(91); }  // G6

std::vector<int16_t> Button() {
  Buffer b(0.06);
  Tone tip;
  tip.hz = 1800.0;
  tip.amp = 0.5;
  tip.env = {0.001, 0.015, 0.05};
  tip.decay = 0.008;
  AddTone(b, 0.0, tip);
  Tone body = tip;
  body.hz = 600.0;
  body.decay = 0.012;
  AddTone(b, 0.0, body);
  NoiseBurst n;
  n.amp = 0.5;
  n.env = {0.0008, 0.01, 0.03};
  n.decay = 0.004;
  n.hz = 3000.0;
  n.q = 1.5;
  n.seed = 11;
  AddNoise(b, 0.0, n);
  return ToPcm(b, 0.42);
}

std::vector<int16_t> Warning() {
  Buffer b(0.13);
  Tone tick;
  tick.hz = 1250.0;
  tick.amp = 0.5;
  tick.env = {0.0015, 0.04, 0.12};
  tick.decay = 0.02;
  tick.partials = {{1, 1, 1}, {2.3, 0.3, 2.0}};
  AddTone(b, 0.0, tick);
  NoiseBurst n;
  n.amp = 0.35;
  n.env = {0.001, 0.01, 0.03};
  n.decay = 0.006;
  n.hz = 2500.0;
  n.q = 2.0;
  n.seed = 5;
  AddNoise(b, 0.0, n);
  return ToPcm(b, 0.42);
}

std::vector<int16_t> Lose() {
  Buffer b(1.95);
  const double notes[] = {76, 74, 71, 67};  // E5 D5 B4 G4, sinking
  for (int i = 0; i < 4; ++i) {
    bool last = i == 3;
    Tone t;
    t.hz = NoteHz(notes[i] - 12);
    t.amp = 0.4;
    t.env = {0.02, last ? 0.5 : 0.15, last ? 1.05 : 0.45};
    t.decay = last ? 0.7 : 0.4;
    t.vibratoHz = 5.0;
    t.vibratoDepth = 0.003;
    t.pan = 0.15 - 0.1 * i;
    t.partials = SoftPartials;
    AddTone(b, 0.28 * i, t);
  }
  return ToPcm(b, 0.55);
}

std::vector<int16_t> Fail() {
  Buffer b(0.78);
  Tone a;
  a.hz = NoteHz(69);  // A4
  a.amp = 0.45;
  a.env = {0.01, 0.08, 0.26};
  a.decay = 0.25;
  a.partials = HollowPartials;
  AddTone(b, 0.0, a);
  Tone e = a;
  e.hz = NoteHz(64);  // E4, drooping at the end
  e.env = {0.01, 0.25, 0.55};
  e.decay = 0.35;
  e.glide = 0.96;
  AddTone(b, 0.22, e);
  return ToPcm(b, 0.55);
}

// Buying in the store: a coin's glint and a bright rising third, like a till that opens.
std::vector<int16_t> Purchase() {
  Buffer b(0.85);
  Clack(b, 0.0, 0.35, 31);
  Tone glint = Pluck(93, 0.22, 0.12, 0.3, 0.25);  // A6
  glint.partials = BellPartials;
  AddTone(b, 0.02, glint);
  const double notes[] = {79, 83, 86};  // G5 B5 D6
  for (int i = 0; i < 3; ++i) {
    Tone t = Pluck(notes[i], 0.34, i == 2 ? 0.3 : 0.12, i == 2 ? 0.6 : 0.25, -0.2 + 0.2 * i);
    t.partials = HollowPartials;
    AddTone(b, 0.07 + 0.07 * i, t);
  }
  return ToPcm(b, 0.55);
}

// The hand hint: a soft swish and two pointing plucks, there and there.
std::vector<int16_t> Hand() {
  Buffer b(0.5);
  NoiseBurst swish;
  swish.amp = 0.5;
  swish.env = {0.04, 0.08, 0.16};
  swish.decay = 0.2;
  swish.hz = 1400.0;
  swish.q = 0.9;
  swish.seed = 41;
  AddNoise(b, 0.0, swish);
  Tone first = Pluck(81, 0.4, 0.1, 0.2, -0.3);  // A5
  first.partials = SoftPartials;
  AddTone(b, 0.1, first);
  Tone second = Pluck(88, 0.4, 0.14, 0.3, 0.3);  // E6
  second.partials = SoftPartials;
  AddTone(b, 0.2, second);
  return ToPcm(b, 0.5);
}

// The magnet: a hum that climbs, with a wobble, and snaps shut.
std::vector<int16_t> Magnet() {
  Buffer b(0.62);
  Tone hum;
  hum.hz = NoteHz(48);  // C3
  hum.amp = 0.45;
  hum.env = {0.03, 0.06, 0.5};
  hum.glide = 2.0;
  hum.vibratoHz = 14.0;
  hum.vibratoDepth = 0.02;
  hum.partials = {{1, 1, 1}, {2, 0.5, 1}, {3, 0.3, 1}, {4, 0.15, 1}};
  AddTone(b, 0.0, hum);
  Tone snap = Pluck(84, 0.3, 0.05, 0.12);  // C6
  AddTone(b, 0.48, snap);
  Clack(b, 0.48, 0.4, 43);
  return ToPcm(b, 0.5);
}

// The freeze: an icy hiss under high bell notes that fall like frost settling.
std::vector<int16_t> Freeze() {
  Buffer b(1.0);
  NoiseBurst frost;
  frost.amp = 0.35;
  frost.env = {0.02, 0.3, 0.7};
  frost.decay = 0.3;
  frost.hz = 6500.0;
  frost.q = 1.2;
  frost.seed = 47;
  AddNoise(b, 0.0, frost);
  const double notes[] = {100, 96, 93, 88};  // E7 C7 A6 E6
  for (int i = 0; i < 4; ++i) {
    Tone t = Pluck(notes[i], 0.24, 0.25, 0.7 - 0.08 * i, i % 2 ? 0.4 : -0.4);
    t.partials = BellPartials;
    AddTone(b, 0.06 * i, t);
  }
  return ToPcm(b, 0.5);
}

// A switch turned on (a click and a note that rises) or off (the same click, a note that falls).
std::vector<int16_t> Toggle(bool on) {
  Buffer b(0.16);
  Clack(b, 0.0, 0.5, on ? 51 : 52);
  Tone t = Pluck(on ? 79 : 72, 0.4, 0.05, 0.13);  // G5 or C5
  t.glide = on ? 1.19 : 0.84;
  t.partials = SoftPartials;
  AddTone(b, 0.015, t);
  return ToPcm(b, 0.45);
}
std::vector<int16_t> ToggleOn() { return Toggle(true); }
std::vector<int16_t> ToggleOff() { return Toggle(false); }

using ClipMaker = std::vector<int16_t> (*)();
const std::pair<const char*, ClipMaker> ClipTable[] = {
    {"accept", Accept},
    {"refuse", Refuse},
    {"lid", Lid},
    {"win", Win},
    {"success", Success},
    {"coin", Coin},
    {"button", Button},
    {"warning", Warning},
    {"lose", Lose},
    {"fail", Fail},
    {"pick", Pick},
    {"drop", Drop},
    {"success+1", Success1},
    {"success+2", Success2},
    {"success+3", Success3},
    {"success+4", Success4},
    {"purchase", Purchase},
    {"hand", Hand},
    {"magnet", Magnet},
    {"freeze", Freeze},
    {"toggle-on", ToggleOn},
    {"toggle-off", ToggleOff},
    {"star1", Star1},
    {"star2", Star2},
    {"star3", Star3},
};

}  // namespace

std::vector<std::string> AudioSynth::ClipNames() {
  std::vector<std::string> names;
  for (const auto& [name, make] : ClipTable) names.emplace_back(name);
  return names;
}

std::vector<int16_t> AudioSynth::Clip(std::string_view name) {
  for (const auto& [clipName, make] : ClipTable)
    if (name == clipName) return make();
  return {};
}

std::vector<int16_t> AudioSynth::MusicLoop() {
  // 8 bars of 4/4 at 96 beats a minute: exactly 20 seconds, two bars per chord.
  constexpr double Beat = 60.0 / 96.0, Eighth = Beat / 2.0, Bar = Beat * 4.0, Length = Bar * 8.0;
  Buffer mix(Length, true);

  const double chords[4][4] = {{60, 64, 67, 74}, {57, 60, 64, 67}, {53, 57, 60, 64}, {55, 59, 62, 69}};
  const double roots[4] = {48, 45, 41, 43};
  for (int c = 0; c < 4; ++c) {
    double start = c * 2 * Bar;
    for (int n = 0; n < 4; ++n)
      for (double detune :
           {-0.035, 0.035}) {  // two slightly detuned voices per note give the pad its slow beat
        Tone pad;
        pad.hz = NoteHz(chords[c][n] + detune);
        pad.amp = 0.07;
        pad.env = {1.1, 1.7, 2 * Bar + 1.4};
        pad.pan = (n % 2 ? 0.4 : -0.4) * (detune > 0 ? 1.0 : 0.6);
        pad.partials = {{1, 1, 1}, {2, 0.22, 1}, {3, 0.06, 1}};
        AddTone(mix, start, pad);
      }
    for (int h = 0; h < 4; ++h) {  // bass on beats one and three
      Tone bass;
      bass.hz = NoteHz(roots[c]);
      bass.amp = h % 2 ? 0.16 : 0.22;
      bass.env = {0.02, 0.4, 2 * Beat + 0.2};
      bass.decay = 0.9;
      bass.partials = SoftPartials;
      AddTone(mix, start + h * 2 * Beat, bass);
    }
  }

  // The melody, in C major pentatonic: (eighth, note, eighths held).
  const double melody[][3] = {
      {0, 76, 2},  {2, 79, 2},  {4, 74, 2},  {6, 72, 2},  {8, 74, 1},  {9, 76, 3},  {12, 67, 4}, {16, 69, 2},
      {18, 72, 2}, {20, 76, 2}, {22, 74, 1}, {23, 72, 1}, {24, 74, 2}, {26, 76, 2}, {28, 69, 4}, {32, 72, 2},
      {34, 69, 1}, {35, 72, 1}, {36, 74, 2}, {38, 76, 2}, {40, 79, 3}, {43, 76, 1}, {44, 74, 4}, {48, 74, 2},
      {50, 76, 1}, {51, 79, 1}, {52, 81, 2}, {54, 79, 2}, {56, 76, 2}, {58, 74, 4},
  };
  Buffer lead(Length, true);
  for (const auto& note : melody) {
    double held = note[2] * Eighth;
    AddTone(lead, note[0] * Eighth, Pluck(note[1], 0.13, 0.5, held + 0.6, 0.1));
  }
  LoopLowPass(lead.left, 3500.0);
  LoopLowPass(lead.right, 3500.0);

  // Ping-pong echo three eighths apart, darker on each repeat.
  long frames = static_cast<long>(mix.Frames()), delay = std::lround(3 * Eighth * Rate);
  std::vector<float> mono(lead.Frames());
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (lead.left[i] + lead.right[i]);
  LoopLowPass(mono, 1800.0);
  for (long i = 0; i < frames; ++i) {
    float v = mono[static_cast<size_t>(i)];
    mix.Add(i, lead.left[static_cast<size_t>(i)], lead.right[static_cast<size_t>(i)]);
    mix.Add(i + delay, 0.32f * v, 0.08f * v);
    mix.Add(i + 2 * delay, 0.05f * v, 0.17f * v);
  }
  return ToPcm(mix, 0.32);
}

}  // namespace Ostrel::Engine
