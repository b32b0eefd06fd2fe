// Writes every input the game receives, with its frame, as driver commands that --script replays, and the
// state's digest now and then so that the replay proves it ran the same.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "engine/core/Input.h"
#include "engine/core/Math.h"

namespace Ostrel::Trivane::App {

class Recorder {
 public:
  // A check line every this many frames.
  static constexpr int64_t CheckEvery = 60;

  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return out_.is_open(); }
  // An input that the frame numbered `frame` (the next to run) will see.
  void Touch(int64_t frame, Engine::TouchPhase phase, Engine::Vec2 p);
  void AdsEvent(int64_t frame, const std::string& event);
  // The Escape key, and a new screen size, as the frame numbered `frame` will see them.
  void Key(int64_t frame, const std::string& key);
  void Resize(int64_t frame, int width, int height);
  // The state's digest after frame `frame` ran; the replay's check command runs up to that frame itself.
  void Check(int64_t frame, const std::string& digest);
  bool CheckedAt(int64_t frame) const { return lastCheck_ == frame; }
  // Why a line could not be written (a full disk, say); empty while every line was.
  const std::string& WriteError() const { return writeError_; }

 private:
  void StepTo(int64_t frameBefore);
  void Write(const std::string& line);
  std::ofstream out_;
  int64_t written_ = 0;  // frames the replay has run so far
  int64_t lastCheck_ = -1;
  std::string path_;
  std::string writeError_;
};

const char* PhaseName(Engine::TouchPhase p);

}  // namespace Ostrel::Trivane::App
