// SDL_mixer playback of the synthesised clips.
#include "engine/audio/AudioDevice.h"

#include <unistd.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine/audio/AudioSynth.h"
#include "engine/core/Log.h"
#include "engine/store/DiskCache.h"

namespace Ostrel::Engine {

namespace {

constexpr int MixChannels = 16;
constexpr int MusicChannel = 0;  // reserved, so effects never cut the loop off
constexpr int EffectsGroup = 1;

struct ChunkDeleter {
  void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, static_cast<uint16_t>(v & 0xFFFF));
  PutU16(out, static_cast<uint16_t>(v >> 16));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Wraps the PCM as an in-memory WAV so SDL_mixer converts it to whatever format
// the device really opened with.
// Synthesising the music loop is most of a window's start-up: the samples are kept for the next run.
std::vector<int16_t> Kept(const std::string& key, const std::function<std::vector<int16_t>()>& make) {
  const std::string recipe = "synthesised audio 1, " + std::to_string(AudioSynth::SampleRate) + " Hz, " +
                             std::to_string(AudioSynth::Channels) + " channels";
  std::vector<uint8_t> bytes;
  if (DiskCache::Shared().Read(key, recipe, bytes) && bytes.size() % sizeof(int16_t) == 0) {
    std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
    if (!bytes.empty()) std::memcpy(samples.data(), bytes.data(), bytes.size());
    return samples;
  }
  std::vector<int16_t> samples = make();
  bytes.resize(samples.size() * sizeof(int16_t));
  if (!bytes.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());
  DiskCache::Shared().Write(key, recipe, bytes);
  return samples;
}

ChunkPtr MakeChunk(const std::vector<int16_t>& pcm) {
  uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
  std::vector<uint8_t> wav;
  wav.reserve(44 + dataBytes);
  PutTag(wav, "RIFF");
  PutU32(wav, 36 + dataBytes);
  PutTag(wav, "WAVE");
  PutTag(wav, "fmt ");
  PutU32(wav, 16);
  PutU16(wav, 1);  // PCM
  PutU16(wav, AudioSynth::Channels);
  PutU32(wav, AudioSynth::SampleRate);
  PutU32(wav, AudioSynth::SampleRate * AudioSynth::Channels * 2);
  PutU16(wav, AudioSynth::Channels * 2);
  PutU16(wav, 16);
  PutTag(wav, "data");
  PutU32(wav, dataBytes);
  for (int16_t s : pcm) PutU16(wav, static_cast<uint16_t>(s));
  SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  if (!rw) return nullptr;
  return ChunkPtr(Mix_LoadWAV_RW(rw, 1));
}

int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

struct AudioDevice::Impl {
  bool open = false;
  float masterVolume = 1.0f;
  std::map<std::string, ChunkPtr, std::less<>> clips;
  ChunkPtr music;
  std::set<std::string, std::less<>> warnedClips;

  // Audio subsystem and mixer together; on failure nothing is left initialised.
  bool TryOpen(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    if (Mix_OpenAudio(AudioSynth::SampleRate, AUDIO_S16SYS, AudioSynth::Channels, 1024) != 0) {
      error = Mix_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    return true;
  }
};

AudioDevice::AudioDevice() : impl_(std::make_unique<Impl>()) {}

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open(std::string& message) {
  if (impl_->open) {
    message = "Audio already open.";
    return true;
  }
  std::string error, fallbackNote;
#ifdef __EMSCRIPTEN__
  // The browser always has Web Audio, and SDL's silent driver would need threads there.
  const bool noDevice = false, mayFallBack = false;
#else
  // No sound card and no sound server: go straight to the silent driver rather than let ALSA complain.
  bool noDevice = !std::getenv("SDL_AUDIODRIVER") && access("/dev/snd", F_OK) != 0 &&
                  !std::getenv("PULSE_SERVER") && !std::getenv("PIPEWIRE_REMOTE");
  const bool mayFallBack = !std::getenv("SDL_AUDIODRIVER");
#endif
  bool ok = false;
  if (noDevice) {
    error = "no sound card found";
    fallbackNote = " (no sound card found: running silently)";
  } else
    ok = impl_->TryOpen(error);
  if (!ok && mayFallBack) {
    if (fallbackNote.empty()) fallbackNote = " (no sound device: " + error + ")";
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ok = impl_->TryOpen(error);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  if (!ok) {
    message = "Audio unavailable (" + error + "); running silently.";
    return false;
  }

  Mix_AllocateChannels(MixChannels);
  Mix_ReserveChannels(1);
  Mix_GroupChannels(MusicChannel + 1, MixChannels - 1, EffectsGroup);
  for (const std::string& name : AudioSynth::ClipNames()) {
    ChunkPtr chunk = MakeChunk(Kept("sound-" + name, [&] { return AudioSynth::Clip(name); }));
    if (chunk)
      impl_->clips[name] = std::move(chunk);
    else
      Log::Warning("Audio: could not prepare clip '" + name + "': " + Mix_GetError());
  }
  impl_->music = MakeChunk(Kept("music-loop", [] { return AudioSynth::MusicLoop(); }));
  if (!impl_->music) Log::Warning(std::string("Audio: could not prepare the music loop: ") + Mix_GetError());
  impl_->open = true;
  Mix_MasterVolume(MixVolume(impl_->masterVolume));

  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  const char* driver = SDL_GetCurrentAudioDriver();
  message = "Audio: " + std::string(driver ? driver : "unknown") + " driver, " + std::to_string(frequency) +
            " Hz, " + std::to_string(channels) + " channels" + fallbackNote + ".";
  return true;
}

bool AudioDevice::IsOpen() const { return impl_->open; }

void AudioDevice::Close() {
  if (!impl_->open) return;
  Mix_HaltChannel(-1);
  impl_->clips.clear();
  impl_->music.reset();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  impl_->open = false;
}

void AudioDevice::PlayOneShot(std::string_view clip, float volume) {
  auto it = impl_->clips.find(clip);
  if (it == impl_->clips.end()) {
    bool known = false;
    for (const std::string& name : AudioSynth::ClipNames()) known = known || name == clip;
    if (!known && impl_->warnedClips.emplace(clip).second)
      Log::Warning("Audio: unknown clip '" + std::string(clip) + "'");
    return;
  }
  // Pick the channel first so its volume is set before the clip starts, not a
  // buffer later.
  int channel = Mix_GroupAvailable(EffectsGroup);
  if (channel < 0) channel = Mix_GroupOldest(EffectsGroup);
  if (channel < 0) return;
  Mix_Volume(channel, MixVolume(volume));
  Mix_PlayChannel(channel, it->second.get(), 0);
}

void AudioDevice::PlayMusic(bool loop) {
  if (!impl_->open || !impl_->music || Mix_Playing(MusicChannel)) return;
  Mix_Volume(MusicChannel, MIX_MAX_VOLUME);
  Mix_PlayChannel(MusicChannel, impl_->music.get(), loop ? -1 : 0);
}

void AudioDevice::StopMusic() {
  if (impl_->open) Mix_HaltChannel(MusicChannel);
}

void AudioDevice::SetMasterVolume(float volume) {
  impl_->masterVolume = std::clamp(volume, 0.0f, 1.0f);
  if (impl_->open) Mix_MasterVolume(MixVolume(impl_->masterVolume));
}

float AudioDevice::MasterVolume() const { return impl_->masterVolume; }

}  // namespace Ostrel::Engine
