// Replay files: "step" for the frames between inputs, then the input itself (which runs its own frame), and
// "check" lines with the digest of the state.
#include "app/Recorder.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

namespace Ostrel::Trivane::App {

const char* PhaseName(Engine::TouchPhase p) {
  switch (p) {
    case Engine::TouchPhase::Began:
      return "began";
    case Engine::TouchPhase::Moved:
      return "moved";
    case Engine::TouchPhase::Stationary:
      return "stationary";
    case Engine::TouchPhase::Ended:
      return "ended";
    case Engine::TouchPhase::Canceled:
      return "canceled";
  }
  return "canceled";
}

bool Recorder::Open(const std::string& path, std::string& error) {
  out_.open(path, std::ios::out | std::ios::trunc);
  if (!out_) {
    error = "cannot write the record file " + path;
    return false;
  }
  path_ = path;
  return true;
}

void Recorder::Write(const std::string& line) {
  // Flushed line by line: a run that is killed still leaves a file that replays up to its last line.
  out_ << line << '\n';
  out_.flush();
  if (!out_ && writeError_.empty())
    writeError_ = "the record file " + path_ + " could not be written: " + std::strerror(errno);
}

void Recorder::StepTo(int64_t frameBefore) {
  if (frameBefore > written_) {
    Write(nlohmann::json{{"cmd", "step"}, {"frames", frameBefore - written_}}.dump());
    written_ = frameBefore;
  }
}

void Recorder::Touch(int64_t frame, Engine::TouchPhase phase, Engine::Vec2 p) {
  if (!IsOpen()) return;
  StepTo(frame - 1);
  // Coordinates keep full float precision so the replay feeds the very same numbers.
  Write(
      nlohmann::json{{"cmd", "touch"}, {"phase", PhaseName(phase)}, {"x", p.x}, {"y", p.y}, {"frame", frame}}
          .dump());
  written_ = frame;
}

void Recorder::AdsEvent(int64_t frame, const std::string& event) {
  if (!IsOpen()) return;
  // The ads command runs no frame of its own: the event is delivered in the next frame.
  StepTo(frame - 1);
  Write(nlohmann::json{{"cmd", "ads"}, {"event", event}, {"frame", frame}}.dump());
}

void Recorder::Key(int64_t frame, const std::string& key) {
  if (!IsOpen()) return;
  StepTo(frame - 1);
  Write(nlohmann::json{{"cmd", "key"}, {"key", key}, {"frame", frame}}.dump());
}

void Recorder::Resize(int64_t frame, int width, int height) {
  if (!IsOpen()) return;
  StepTo(frame - 1);
  Write(nlohmann::json{{"cmd", "resize"}, {"width", width}, {"height", height}, {"frame", frame}}.dump());
}

void Recorder::Check(int64_t frame, const std::string& digest) {
  if (!IsOpen() || frame == lastCheck_) return;
  nlohmann::ordered_json line{{"cmd", "check"}, {"frame", frame}, {"digest", digest}};
  Write(line.dump());
  if (frame > written_) written_ = frame;
  lastCheck_ = frame;
}

}  // namespace Ostrel::Trivane::App
