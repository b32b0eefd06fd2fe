// Reads the sound recipes (assets/sounds.json) strictly: every field typed and ranged, no key unread.
#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSynth.h"
#include "engine/core/Files.h"
#include "engine/core/JsonFields.h"

namespace Ostrel::Engine {

namespace {

using json = nlohmann::json;

// The loudest a clip may be made: -3 dBFS, so that a few of them together leave the limiter little to do.
constexpr double ClipPeakLimit = 0.708;
// Upper bound for each time a recipe gives in seconds, from a clip's length to a note's tail. The
// decay, a time constant, has a wider limit of its own.
constexpr double LongestSeconds = 10.0;

// Walks the parsed document top down and stops at the first fault. Partial sets and groups are
// taken in before the clips, because parts refer to them by name. The reader keeps a reference to
// the document and a pointer into it, so the document must outlive it. One reader serves one Read,
// since the error and the sets stay behind.
class Reader {
 public:
  explicit Reader(const json& doc) : doc_(doc) {}

  // On failure out may already hold the clips read before the fault, so the caller passes a bank
  // it can throw away.
  bool Read(SoundBank& out) {
    JsonFields top(doc_, "");
    if (const json* p = top.Get("partials"); p && top.Ok()) ReadPartialSets(top, *p);
    // Just the address is kept. A group's parts are read each time a clip names the group, so a
    // group that no clip names is not checked. That it is an object is tested below, before the
    // first clip needs it.
    if (const json* g = top.Get("groups"); g && top.Ok()) groups_ = g;
    const json* clips = top.Get("clips");
    const json* loops = top.Get("loops");
    if (!top.Finish()) return Fail(top.Error());
    if (!clips || !clips->is_object() || clips->empty()) return Fail("clips: must name at least one clip");
    if (groups_ && !groups_->is_object()) return Fail("groups: must be an object");
    // nlohmann::json keeps an object's keys sorted, so the clips, and the loops below, enter the
    // bank by name and not in file order.
    for (auto it = clips->begin(); it != clips->end() && error_.empty(); ++it) {
      ClipRecipe clip;
      clip.name = it.key();
      if (ReadClip(it.value(), "clips." + it.key(), clip)) out.clips.push_back(std::move(clip));
    }
    if (loops && !loops->is_object()) return Fail("loops: must be an object");
    if (loops)
      for (auto it = loops->begin(); it != loops->end() && error_.empty(); ++it) {
        LoopRecipe loop;
        loop.name = it.key();
        if (ReadLoop(it.value(), "loops." + it.key(), loop)) out.loops.push_back(std::move(loop));
      }
    return error_.empty();
  }
  const std::string& Error() const { return error_; }

 private:
  // Keeps the first message, so an outer caller can fail again without hiding the cause, and
  // returns false so that callers can return the call itself.
  bool Fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return false;
  }
  bool Fail(const JsonFields& f) { return Fail(f.Error()); }

  // Faults are handed to top instead of Fail; Read reports them when it finishes top.
  void ReadPartialSets(JsonFields& top, const json& sets) {
    if (!sets.is_object()) {
      top.Fail("must be an object", "partials");
      return;
    }
    JsonFields f(sets, "partials");
    for (auto it = sets.begin(); it != sets.end() && f.Ok(); ++it) {
      std::vector<Partial> partials;
      if (ReadPartialRows(f, it.key().c_str(), partials)) partialSets_[it.key()] = std::move(partials);
    }
    if (!f.Ok()) top.Fail(f.Error());
  }

  bool ReadPartialRows(JsonFields& f, const char* key, std::vector<Partial>& out) {
    std::vector<std::vector<double>> rows;
    if (!f.Rows(key, rows, 3, 3, 1, 0.0, 64.0, true)) return false;
    // SynthVoice holds its oscillators in a fixed array of MaxPartials, so a longer list must be
    // refused here.
    if (rows.size() > MaxPartials) {
      f.Fail("holds more than " + std::to_string(MaxPartials) + " partials", key);
      return false;
    }
    out.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // One range, 0 to 64, covers all three columns, and 0 is a valid gain. A ratio of 0 would be
      // a sine with no pitch, so this column gets a check of its own.
      if (rows[i][0] <= 0.0) {
        f.Fail("a partial's ratio (its first number) must be above 0",
               std::string(key) + "[" + std::to_string(i) + "]");
        return false;
      }
      out.push_back({rows[i][0], rows[i][1], rows[i][2]});
    }
    return true;
  }

  // The partials of a part: the name of a set in "partials", or a list of [ratio, gain, decay scale].
  bool Partials(JsonFields& f, std::vector<Partial>& out) {
    // A part without the key keeps its empty list, which means a pure sine.
    if (!f.Has("partials")) return true;
    if (f.Get("partials")->is_string()) {
      std::string name;
      f.String("partials", name, true);
      auto it = partialSets_.find(name);
      if (it == partialSets_.end()) {
        f.Fail("names no set of the file's \"partials\"", "partials");
        return false;
      }
      out = it->second;
      return true;
    }
    return ReadPartialRows(f, "partials", out);
  }

  // The fields a part and an instrument share: its sound, but not when or how long.
  bool Sound(JsonFields& f, SoundPart& p, const std::string& kind) {
    p.kind = kind == "noise" ? SoundPart::Kind::Noise : SoundPart::Kind::Tone;
    f.Number("amp", p.amp, 0.0, 4.0, true);
    f.Number("attack", p.attack, 0.0, LongestSeconds, false, true);
    f.Number("pan", p.pan, -1.0, 1.0, false);
    // Only noise reads its hz here. For a tone ReadPart chooses between note and hz, and in a loop
    // the pitch comes from each note.
    if (p.kind == SoundPart::Kind::Noise) {
      f.Number("hz", p.hz, 20.0, 20000.0, true);
      f.Number("q", p.q, 0.05, 100.0, false);
      // Noise cannot hold its level, so its decay must be given and be above 0; a tone may leave
      // it at 0.
      f.Number("decay", p.decay, 0.0, 100.0, true, true);
      int seed = 1;
      if (f.Int("seed", seed, 0, 1 << 30, false)) p.seed = static_cast<uint32_t>(seed);
    } else {
      f.Number("decay", p.decay, 0.0, 100.0, false);
      f.Number("glide", p.glide, 0.05, 20.0, false, true);
      f.Number("vibratoHz", p.vibratoHz, 0.0, 100.0, false);
      f.Number("vibratoDepth", p.vibratoDepth, 0.0, 0.5, false);
      Partials(f, p.partials);
    }
    return f.Ok();
  }

  // One part of a clip: a tone, a noise, or a group of parts played together.
  bool ReadPart(const json& value, const std::string& path, double transpose, std::vector<SoundPart>& out,
                int depth) {
    JsonFields f(value, path);
    std::string kind = "tone";
    f.String("kind", kind, false);
    double at = 0.0;
    f.Number("at", at, 0.0, LongestSeconds, false);
    if (!f.Ok()) return Fail(f);
    if (kind != "tone" && kind != "noise") {
      // The two built-in kinds are tested first, so a group called "tone" is never reached. Depth
      // is above 0 inside a group, where naming another group is refused; this ends the recursion
      // after one step, even for a group that names itself.
      const json* group = groups_ && groups_->contains(kind) ? &(*groups_)[kind] : nullptr;
      if (!group || depth > 0) {
        f.Fail("\"" + kind + "\" is not \"tone\", \"noise\" or a name of the file's \"groups\"", "kind");
        return Fail(f);
      }
      double amp = 1.0;
      // -1 stands for "not given", since the range below keeps it out of the file.
      int seed = -1;
      f.Number("amp", amp, 0.0, 4.0, false);
      f.Int("seed", seed, 0, 1 << 30, false);
      if (!f.Finish()) return Fail(f);
      if (!group->is_array() || group->empty())
        return Fail("groups." + kind + ": must list at least one part");
      for (std::size_t i = 0; i < group->size(); ++i) {
        std::vector<SoundPart> parts;
        if (!ReadPart((*group)[i], "groups." + kind + "[" + std::to_string(i) + "]", transpose, parts,
                      depth + 1))
          return false;
        // The group's start is added and its level multiplied: with at 0.5 and amp 0.5, a part at
        // 0.1 with amp 0.8 lands at 0.6 with amp 0.4. A seed given with the group replaces that of
        // every noise part in it.
        for (SoundPart& p : parts) {
          p.at += at;
          p.amp *= amp;
          if (seed >= 0 && p.kind == SoundPart::Kind::Noise) p.seed = static_cast<uint32_t>(seed);
          out.push_back(std::move(p));
        }
      }
      return true;
    }
    SoundPart p;
    p.at = at;
    if (!Sound(f, p, kind)) return Fail(f);
    if (p.kind == SoundPart::Kind::Tone) {
      double note = 0;
      // Equal answers mean both keys or neither, and both cases are refused.
      if (f.Has("note") == f.Has("hz")) {
        f.Fail("a tone gives exactly one of \"note\" and \"hz\"");
        return Fail(f);
      }
      // Transposing moves only pitches written as notes: 69 raised by 12 becomes 81, or 880 Hz.
      // Tones given in hz, and noise, stay where they are.
      if (f.Number("note", note, 0.0, 127.0, false) && f.Has("note")) p.hz = NoteHz(note + transpose);
      f.Number("hz", p.hz, 20.0, 20000.0, false);
    }
    f.Number("length", p.length, 0.0, LongestSeconds, true, true);
    // Needs the length read just above. A length of 0.3 gives 0.08, one of 0.1 gives 0.04; below
    // 0.2 seconds the release shrinks with the part.
    p.release = std::min(0.08, p.length * 0.4);  // a pluck's, unless given
    f.Number("release", p.release, 0.0, LongestSeconds, false, true);
    // Also applies to the defaults: a length of 0.005 gets a release of 0.002, which with the
    // default attack of 0.004 makes 0.006 and is refused.
    if (f.Ok() && p.attack + p.release > p.length)
      f.Fail("attack and release must fit in the length", "release");
    if (!f.Finish()) return Fail(f);
    out.push_back(std::move(p));
    return true;
  }

  bool ReadClip(const json& value, const std::string& path, ClipRecipe& clip, double transpose = 0.0) {
    JsonFields f(value, path);
    // A clip made from another takes over its seconds, peak and parts, and keeps its own name,
    // which the caller has set.
    if (f.Has("like")) {
      std::string like;
      double semitones = 0;
      f.String("like", like, true);
      f.Number("transpose", semitones, -24.0, 24.0, true);
      if (!f.Finish()) return Fail(f);
      const json& clips = doc_["clips"];
      // The clip named must not itself use "like", so chains and circles cannot arise and the call
      // below goes one level deep.
      if (!clips.contains(like) || clips[like].contains("like")) {
        f.Fail("names no clip of this file that is written out in full", "like");
        return Fail(f);
      }
      if (!ReadClip(clips[like], "clips." + like, clip, semitones)) return false;
      // Both texts go in, so a new transpose and an edit to the clip it follows each change the
      // source.
      clip.source = value.dump() + "\n" + clip.source;
      return true;
    }
    f.Number("seconds", clip.seconds, 0.0, LongestSeconds, true, true);
    f.Number("peak", clip.peak, 0.0, ClipPeakLimit, true, true);
    const json* parts = f.Get("parts");
    if (!f.Finish()) return Fail(f);
    if (!parts || !parts->is_array() || parts->empty())
      return Fail(f.PathOf("parts") + ": must list at least one part");
    for (std::size_t i = 0; i < parts->size(); ++i)
      if (!ReadPart((*parts)[i], f.PathOf("parts", i), transpose, clip.parts, 0)) return false;
    // Checked once the parts are flattened, because a group's start may push a part past the end.
    // Only the start counts: in a clip of 0.5 seconds a part at 0.5 is refused, while one at 0.4
    // lasting 0.3 passes.
    for (std::size_t i = 0; i < clip.parts.size(); ++i)
      if (clip.parts[i].at >= clip.seconds) return Fail(path + ": a part starts after the clip's end");
    clip.source = value.dump() + (groups_ ? "\n" + groups_->dump() : std::string());
    return true;
  }

  bool ReadLoop(const json& value, const std::string& path, LoopRecipe& loop) {
    JsonFields f(value, path);
    f.Number("tempo", loop.tempo, 20.0, 300.0, true);
    f.Number("beats", loop.beats, 1.0, 1024.0, true);
    f.Number("gain", loop.gain, 0.0, 1.0, true);
    if (const json* echo = f.Get("echo"); echo && f.Ok()) {
      JsonFields e(*echo, f.PathOf("echo"));
      e.Number("beats", loop.echoBeats, 0.0, 8.0, true, true);
      e.Number("feedback", loop.echoFeedback, 0.0, 0.9, true);
      e.Number("lowpass", loop.echoLowpassHz, 20.0, 20000.0, true);
      if (!e.Finish()) return Fail(e);
    }
    const json* tracks = f.Get("tracks");
    if (!f.Finish()) return Fail(f);
    if (!tracks || !tracks->is_array() || tracks->empty())
      return Fail(f.PathOf("tracks") + ": must list at least one track");
    // The loop's beats must be read by now, as ReadTrack holds each note's start against them.
    for (std::size_t i = 0; i < tracks->size(); ++i) {
      LoopTrack track;
      if (!ReadTrack((*tracks)[i], f.PathOf("tracks", i), loop, track)) return false;
      loop.tracks.push_back(std::move(track));
    }
    return true;
  }

  bool ReadTrack(const json& value, const std::string& path, const LoopRecipe& loop, LoopTrack& track) {
    JsonFields f(value, path);
    if (const json* inst = f.Get("instrument"); inst && f.Ok()) {
      JsonFields i(*inst, f.PathOf("instrument"));
      std::string kind = "tone";
      i.String("kind", kind, false);
      if (i.Ok() && kind != "tone" && kind != "noise") i.Fail("is not \"tone\" or \"noise\"", "kind");
      if (i.Ok()) Sound(i, track.instrument, kind);
      // A fixed default, since an instrument has no length to scale it by; that comes with each
      // note.
      track.instrument.release = 0.08;
      i.Number("release", track.instrument.release, 0.0, LongestSeconds, false, true);
      if (!i.Finish()) return Fail(i);
    } else if (f.Ok()) {
      f.Fail("is missing", "instrument");
    }
    f.Number("tail", track.tail, 0.0, LongestSeconds, false);
    f.Number("lowpass", track.lowpassHz, 20.0, 20000.0, false);
    f.Number("echo", track.echo, 0.0, 1.0, false);
    std::vector<std::vector<double>> rows;
    // Detune and pan share one range of -12 to 12, so the pan is clamped afterwards: [7, 3]
    // becomes 7 semitones at pan 1. Without the key the track keeps its single centred voice.
    if (f.Has("voices") && f.Rows("voices", rows, 2, 2, 1, -12.0, 12.0, true)) {
      track.voices.clear();
      for (const auto& r : rows) track.voices.push_back({r[0], std::clamp(r[1], -1.0, 1.0)});
    }
    std::vector<std::vector<double>> notes;
    f.Rows("notes", notes, 3, 4, 1, 0.0, 1024.0, true);
    if (!f.Finish()) return Fail(f);
    for (std::size_t n = 0; n < notes.size(); ++n) {
      const auto& r = notes[n];
      LoopTrack::Note note{r[0], r[1], r[2], r.size() > 3 ? r[3] : 1.0};
      // Rows applied one range to all columns, so the limits of each follow here, and the first
      // that fails names the reason. In a loop of 32 beats a note at 32 is refused, being beat 0
      // of the next round; one at 31.5 may ring past the end.
      const char* why = note.beat >= loop.beats ? "starts after the loop's end"
                        : note.midi > 127.0     ? "is above note 127"
                        : note.beats <= 0.0     ? "lasts no time"
                        : note.velocity > 4.0   ? "has a velocity above 4"
                                                : nullptr;
      if (why) return Fail(f.PathOf("notes", n) + ": [beat, note, beats, velocity] " + why);
      track.notes.push_back(note);
    }
    return true;
  }

  const json& doc_;
  const json* groups_ = nullptr;
  std::map<std::string, std::vector<Partial>> partialSets_;
  std::string error_;
};

}  // namespace

// Fills a bank of its own and moves it out only on success, so a failed read leaves the caller's
// bank as it was.
bool ReadSoundBank(const std::string& text, SoundBank& out, std::string& error) {
  json doc;
  if (!ParseJsonText(text, doc, error)) return false;
  SoundBank bank;
  Reader reader(doc);
  if (!reader.Read(bank)) {
    error = reader.Error();
    return false;
  }
  out = std::move(bank);
  return true;
}

// The path is put before parse and field errors here, because ReadSoundBank sees only text.
bool LoadSoundBank(const std::string& path, SoundBank& out, std::string& error) {
  std::string text;
  if (!Files::Read(path, Files::MaxAssetBytes, text, error)) return false;
  if (!ReadSoundBank(text, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace Ostrel::Engine
