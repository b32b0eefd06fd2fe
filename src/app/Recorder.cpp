// Replay files: "step" for the frames between inputs, then the input itself (which runs its own frame).
#include "app/Recorder.h"

#include <nlohmann/json.hpp>

namespace Ostrel::Trivane::App {

const char* PhaseName(Engine::TouchPhase p) {
  switch (p) {
    case Engine::TouchPhase::Began: return "began";
    case Engine::TouchPhase::Moved: return "moved";
    case Engine::TouchPhase::Stationary: return "stationary";
    case Engine::TouchPhase::Ended: return "ended";
    case Engine::TouchPhase::Canceled: return "canceled";
  }
  return "canceled";
}

bool Recorder::Open(const std::string& path, std::string& error) {
  out_.open(path, std::ios::out | std::ios::trunc);
  if (!out_) {
    error = "cannot write the record file " + path;
    return false;
  }
  return true;
}

void Recorder::StepTo(int64_t frameBefore) {
  if (frameBefore > written_) {
    out_ << nlohmann::json{{"cmd", "step"}, {"frames", frameBefore - written_}}.dump() << '\n';
    written_ = frameBefore;
  }
}

void Recorder::Touch(int64_t frame, Engine::TouchPhase phase, Engine::Vec2 p) {
  if (!IsOpen()) return;
  StepTo(frame - 1);
  // Coordinates keep full float precision so the replay feeds the very same numbers.
  out_ << nlohmann::json{{"cmd", "touch"}, {"phase", PhaseName(phase)}, {"x", p.x}, {"y", p.y}, {"frame", frame}}
              .dump()
       << '\n';
  written_ = frame;
  out_.flush();
}

void Recorder::AdsEvent(int64_t frame, const std::string& event) {
  if (!IsOpen()) return;
  // The ads command runs no frame of its own: the event is delivered in the next frame.
  StepTo(frame - 1);
  out_ << nlohmann::json{{"cmd", "ads"}, {"event", event}, {"frame", frame}}.dump() << '\n';
  out_.flush();
}

void Recorder::Finish(int64_t lastFrame) {
  if (!IsOpen()) return;
  StepTo(lastFrame);
  out_.flush();
}

}  // namespace Ostrel::Trivane::App
