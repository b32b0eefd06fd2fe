// Sound output as the game sees it: one-shot clips by name, the music loops, master volume.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Ostrel::Engine {

class IAudio {
 public:
  virtual ~IAudio() = default;
  virtual void PlayOneShot(std::string_view clip, float volume) = 0;
  virtual void PlayMusic(bool loop) = 0;
  virtual void StopMusic() = 0;
  // The loop the music plays, by name (the moment of the game: menus, play, the last seconds); a change
  // crossfades. Asked for every frame, so the same name again costs nothing.
  virtual void SelectMusic(std::string_view /*loop*/) {}
  virtual void SetMasterVolume(float volume) = 0;
  virtual float MasterVolume() const = 0;
};

// Headless and soundless machines: remembers the volume, plays nothing.
class NullAudio : public IAudio {
 public:
  void PlayOneShot(std::string_view clip, float) override {
    ++played;
    // The names of the clips started, for checks; bounded so that a long run does not grow it.
    if (started.size() < 4096) started.emplace_back(clip);
  }
  void PlayMusic(bool) override { musicOn = true; }
  void StopMusic() override { musicOn = false; }
  void SelectMusic(std::string_view loop) override {
    if (music != loop) music = loop;
  }
  void SetMasterVolume(float v) override { volume = v; }
  float MasterVolume() const override { return volume; }
  float volume = 1.0f;
  bool musicOn = false;
  std::string music;  // the loop selected last
  int played = 0;
  std::vector<std::string> started;
};

}  // namespace Ostrel::Engine
