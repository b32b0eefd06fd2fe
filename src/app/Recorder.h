// Writes every input the game receives, with its frame, as driver commands that --script replays.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "engine/core/Input.h"
#include "engine/core/Math.h"

namespace Ostrel::Trivane::App {

class Recorder {
 public:
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return out_.is_open(); }
  // An input that the frame numbered `frame` (the next to run) will see.
  void Touch(int64_t frame, Engine::TouchPhase phase, Engine::Vec2 p);
  void AdsEvent(int64_t frame, const std::string& event);
  // Steps up to and including `lastFrame`, so that the replay ends on the same frame.
  void Finish(int64_t lastFrame);

 private:
  void StepTo(int64_t frameBefore);
  std::ofstream out_;
  int64_t written_ = 0;  // frames the replay has run so far
};

const char* PhaseName(Engine::TouchPhase p);

}  // namespace Ostrel::Trivane::App
