// The game's sound effects and music loops, synthesised from their recipes (assets/sounds.json): clips as
// 16-bit stereo PCM made once, loops as an endless stream made while they play.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Ostrel::Engine {

inline constexpr int SynthRate = 44100;
inline constexpr int SynthChannels = 2;  // samples are interleaved left, right

// The pitch of a MIDI note number, A4 (69) at 440 Hz.
inline double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// One sine of a tone, as a multiple of its pitch; higher partials that die away faster read as a softening
// filter.
struct Partial {
  double ratio = 1.0;
  double gain = 1.0;
  double decayScale = 1.0;
};
inline constexpr std::size_t MaxPartials = 8;

// A sound of a recipe: a tone (a sum of partials) or a band of filtered noise, between a raised-cosine
// attack and release, dying away exponentially.
struct SoundPart {
  enum class Kind { Tone, Noise };
  Kind kind = Kind::Tone;
  double at = 0.0;  // seconds after the start of the clip
  double amp = 0.5;
  double attack = 0.004, release = 0.05, length = 0.3;  // seconds
  double decay = 0.0;  // exponential time constant in seconds; 0 holds the level (tones only)
  double pan = 0.0;    // -1 left to 1 right, equal power
  double hz = 440.0;   // a tone's pitch, or the centre of the noise's band
  // Tones: the pitch ratio reached at the end, sliding exponentially; vibrato as a fraction of the pitch.
  double glide = 1.0, vibratoHz = 0.0, vibratoDepth = 0.0;
  std::vector<Partial> partials;  // none means a pure sine
  // Noise: the band's width and the generator's seed.
  double q = 1.0;
  uint32_t seed = 1;
};

struct ClipRecipe {
  std::string name;
  double seconds = 0.3;
  double peak = 0.5;  // the clip is scaled so that its loudest sample has this level
  std::vector<SoundPart> parts;
  std::string source;  // the recipe as written, for the disk cache's key
};

// A music loop: tracks of notes on a beat grid, each note played by its track's instrument.
struct LoopTrack {
  SoundPart instrument;  // pitch, start and length come from each note
  double tail = 0.0;     // seconds a note rings on after its written length
  // Each note sounds once per voice: [semitones of detune, pan offset].
  std::vector<std::array<double, 2>> voices{{0.0, 0.0}};
  double lowpassHz = 0.0;  // a gentle one-pole filter over the track; 0 for none
  double echo = 0.0;       // how much of the track goes to the loop's echo
  struct Note {
    double beat = 0, midi = 60, beats = 1, velocity = 1;
  };
  std::vector<Note> notes;
};

struct LoopRecipe {
  std::string name;
  double tempo = 96.0;  // beats a minute
  double beats = 32.0;  // the loop's length
  double gain = 0.3;
  double echoBeats = 0.75, echoFeedback = 0.3, echoLowpassHz = 2000.0;
  std::vector<LoopTrack> tracks;
  double Seconds() const { return beats * 60.0 / tempo; }
  long Frames() const;
};

struct SoundBank {
  std::vector<ClipRecipe> clips;
  std::vector<LoopRecipe> loops;
  const ClipRecipe* Clip(std::string_view name) const;
  const LoopRecipe* Loop(std::string_view name) const;
};

// Reads a sound bank (assets/sounds.json); false with one line naming the file and the faulty field.
bool LoadSoundBank(const std::string& path, SoundBank& out, std::string& error);
bool ReadSoundBank(const std::string& text, SoundBank& out, std::string& error);

// The clip as 16-bit stereo PCM; the same output on every call.
std::vector<int16_t> RenderClip(const ClipRecipe& recipe);

// One sounding part, sample by sample: a clip adds its parts one after the other, a loop mixes the voices of
// its notes as they come.
class SynthVoice {
 public:
  SynthVoice() = default;
  // The part as written, from frame 0 to its length.
  explicit SynthVoice(const SoundPart& part);
  long Frames() const { return frames_; }
  bool Done() const { return i_ >= frames_; }
  double PanLeft() const { return gl_; }
  double PanRight() const { return gr_; }
  // The next sample, before panning.
  double Next();

 private:
  struct Osc {
    double c, s, cr, sr, level, k, ratio, phase;
  };
  const SoundPart* part_ = nullptr;
  long i_ = 0, frames_ = 0;
  double gl_ = 0, gr_ = 0;
  std::array<Osc, MaxPartials> oscs_{};
  std::size_t count_ = 0;
  bool rotating_ = true;
  double logGlide_ = 0;
  // Noise: the generator, the band-pass filter and the level.
  uint32_t noise_ = 0;
  double b0_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0, level_ = 0, k_ = 1;
};

// Plays a loop endlessly: each call continues where the last stopped, so the stream has no seam. Holds
// what it needs from the start, so rendering allocates nothing (it runs on the audio thread).
class LoopPlayer {
 public:
  explicit LoopPlayer(const LoopRecipe& recipe);
  const LoopRecipe& Recipe() const { return *recipe_; }
  // Back to the loop's first beat, with nothing ringing.
  void Restart();
  // Adds the next frames at the recipe's gain times level to interleaved stereo out.
  void Render(float* out, int frames, float level);

 private:
  struct Event {
    long frame;
    std::size_t track;
    SoundPart part;  // the note as its instrument plays it
  };
  struct Playing {
    SynthVoice voice;
    std::size_t track;
    long delay;  // frames of the block before it starts
  };

  const LoopRecipe* recipe_;
  long length_ = 1;
  std::size_t next_ = 0;  // events_ are by start frame
  long position_ = 0;     // frame within the loop
  std::vector<Event> events_;
  std::vector<Playing> playing_;
  std::vector<float> trackBuffer_;  // one track's block, stereo
  std::vector<float> mix_;          // the block of every track
  std::array<double, 2> dcIn_{}, dcOut_{};
  std::vector<std::array<double, 2>> lowpass_;
  std::vector<float> echoLeft_, echoRight_;
  std::size_t echoAt_ = 0;
  double echoState_ = 0;
};

}  // namespace Ostrel::Engine
