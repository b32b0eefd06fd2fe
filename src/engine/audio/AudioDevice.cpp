// The game's mix played through the audio device SDL_mixer opens.
#include "engine/audio/AudioDevice.h"

#include <unistd.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "engine/audio/AudioSynth.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/store/DiskCache.h"

namespace Ostrel::Engine {

namespace {

// Synthesising every clip takes a while at start-up: the samples are kept for the next run, under their
// recipe, so that an edited recipe is made afresh.
std::vector<int16_t> Kept(const ClipRecipe& clip, const DiskCache& cache) {
  const std::string recipe = "synthesised clip 2, " + std::to_string(SynthRate) + " Hz, " +
                             std::to_string(SynthChannels) + " channels\n" + clip.source;
  const std::string key = "sound-" + clip.name;
  std::vector<uint8_t> bytes;
  if (cache.Read(key, recipe, bytes) && bytes.size() % sizeof(int16_t) == 0) {
    std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
    if (!bytes.empty()) std::memcpy(samples.data(), bytes.data(), bytes.size());
    return samples;
  }
  std::vector<int16_t> samples = RenderClip(clip);
  bytes.resize(samples.size() * sizeof(int16_t));
  if (!bytes.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());
  cache.Write(key, recipe, bytes);
  return samples;
}

}  // namespace

struct AudioDevice::Impl {
  Impl(std::shared_ptr<const SoundBank> b, const DiskCache& c) : bank(std::move(b)), cache(c) {}
  std::shared_ptr<const SoundBank> bank;
  const DiskCache& cache;
  bool open = false;
  float masterVolume = 1.0f;
  bool musicOn = false;
  std::string music;  // the loop asked for, as the game thread last set it
  // The mix runs on the audio thread; the game thread changes it only under the lock.
  std::mutex lock;
  std::unique_ptr<Mixer> mixer;
  std::set<std::string, std::less<>> warnedClips;

  static void Fill(void* self, Uint8* stream, int bytes) {
    auto* impl = static_cast<Impl*>(self);
    std::lock_guard<std::mutex> hold(impl->lock);
    impl->mixer->Render(reinterpret_cast<int16_t*>(stream), bytes / int(SynthChannels * sizeof(int16_t)));
  }

  // Audio subsystem and mixer together; on failure nothing is left initialised. The device takes exactly the
  // mix's format: SDL converts it for whatever the system really plays.
  bool TryOpen(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    if (Mix_OpenAudioDevice(SynthRate, AUDIO_S16SYS, SynthChannels, 1024, nullptr, 0) != 0) {
      error = Mix_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    return true;
  }
};

AudioDevice::AudioDevice(std::shared_ptr<const SoundBank> bank, const DiskCache& cache)
    : impl_(std::make_unique<Impl>(bank ? std::move(bank) : std::make_shared<const SoundBank>(), cache)) {}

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

  // The loops are made while they play; only the clips are made now (or read from the cache).
  auto mixer = std::make_unique<Mixer>(impl_->bank);
  for (const ClipRecipe& clip : impl_->bank->clips) mixer->AddClip(clip.name, Kept(clip, impl_->cache));
  mixer->SetMasterVolume(impl_->masterVolume);
  mixer->SelectMusic(impl_->music);
  mixer->SetMusicOn(impl_->musicOn);
  impl_->mixer = std::move(mixer);
  Mix_AllocateChannels(0);
  Mix_HookMusic(&Impl::Fill, impl_.get());
  impl_->open = true;

  const char* driver = SDL_GetCurrentAudioDriver();
  message = "Audio: " + std::string(driver ? driver : "unknown") + " driver, " + std::to_string(SynthRate) +
            " Hz, " + std::to_string(SynthChannels) + " channels" + fallbackNote + ".";
  return true;
}

bool AudioDevice::IsOpen() const { return impl_->open; }

void AudioDevice::Close() {
  if (!impl_->open) return;
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  impl_->mixer.reset();
  impl_->open = false;
}

void AudioDevice::PlayOneShot(std::string_view clip, float volume) {
  if (!impl_->bank->Clip(clip)) {
    if (impl_->warnedClips.emplace(clip).second)
      Log::Warning("Audio: unknown clip '" + std::string(clip) + "'");
    return;
  }
  if (!impl_->open) return;
  std::lock_guard<std::mutex> hold(impl_->lock);
  impl_->mixer->Play(clip, volume);
}

void AudioDevice::PlayMusic(bool) {
  // Loops always repeat: a loop that ran out would leave the game in silence.
  if (impl_->musicOn) return;
  impl_->musicOn = true;
  if (!impl_->open) return;
  std::lock_guard<std::mutex> hold(impl_->lock);
  impl_->mixer->SetMusicOn(true);
}

void AudioDevice::StopMusic() {
  impl_->musicOn = false;
  if (!impl_->open) return;
  std::lock_guard<std::mutex> hold(impl_->lock);
  impl_->mixer->SetMusicOn(false);
}

void AudioDevice::SelectMusic(std::string_view loop) {
  if (impl_->music == loop) return;
  impl_->music = loop;
  if (!impl_->open) return;
  std::lock_guard<std::mutex> hold(impl_->lock);
  impl_->mixer->SelectMusic(loop);
}

void AudioDevice::SetMasterVolume(float volume) {
  impl_->masterVolume = std::clamp(volume, 0.0f, 1.0f);
  if (!impl_->open) return;
  std::lock_guard<std::mutex> hold(impl_->lock);
  impl_->mixer->SetMasterVolume(impl_->masterVolume);
}

float AudioDevice::MasterVolume() const { return impl_->masterVolume; }

}  // namespace Ostrel::Engine
