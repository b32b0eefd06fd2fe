// Command parsing and validation of the driver; every failure answers ok:false and leaves the game untouched.
#include "app/Driver.h"

#include <cmath>

#include "app/Session.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonFields.h"
#include "engine/render/Camera.h"

namespace Ostrel::Trivane::App {

using nlohmann::json;

namespace {

// Every refusal in this file goes through here, so a failed command has the same shape: ok false
// and a readable error. The checks below return the error text and leave it to the calling handler
// to wrap it.
json Fail(const std::string& error) { return json{{"ok", false}, {"error", error}}; }

// A field check that explains itself: returns an empty string when fine.
std::string RequireNumber(const json& c, const char* name, double& out) {
  // Presence is tested first because at() throws on a missing key, and the caller expects a
  // message, not an exception.
  if (!c.contains(name)) return std::string("missing field \"") + name + "\"";
  const json& v = c.at(name);
  if (!v.is_number()) return std::string("field \"") + name + "\" must be a number";
  out = v.get<double>();
  if (!std::isfinite(out)) return std::string("field \"") + name + "\" must be finite";
  return {};
}

// Both bounds are inclusive. A number written with a fraction, such as 3.0, is held as floating
// point and refused even though its value is whole. The output is written before the range test,
// so a caller must not use it after a non-empty return.
std::string RequireInt(const json& c, const char* name, int64_t lo, int64_t hi, int64_t& out) {
  if (!c.contains(name)) return std::string("missing field \"") + name + "\"";
  const json& v = c.at(name);
  if (!v.is_number_integer()) return std::string("field \"") + name + "\" must be an integer";
  out = v.get<int64_t>();
  if (out < lo || out > hi)
    return std::string("field \"") + name + "\" must be from " + std::to_string(lo) + " to " +
           std::to_string(hi);
  return {};
}

std::string RequireString(const json& c, const char* name, std::string& out) {
  if (!c.contains(name)) return std::string("missing field \"") + name + "\"";
  const json& v = c.at(name);
  if (!v.is_string()) return std::string("field \"") + name + "\" must be a string";
  out = v.get<std::string>();
  return {};
}

std::string RequirePoint(const json& c, const char* name, Engine::Vec2& out) {
  if (!c.contains(name)) return std::string("missing field \"") + name + "\"";
  const json& v = c.at(name);
  // The order matters: indexing v[0] and v[1] is valid only once v is known to be an array of
  // exactly two elements.
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    return std::string("field \"") + name + "\" must be [x, y]";
  double x = v[0].get<double>(), y = v[1].get<double>();
  if (!std::isfinite(x) || !std::isfinite(y)) return std::string("field \"") + name + "\" must be finite";
  out = {float(x), float(y)};
  return {};
}

// Screen points may lie a little outside (a finger at the edge) but not absurdly far.
std::string CheckOnScreen(const Engine::Time& screen, Engine::Vec2 p) {
  // The floor of 1 keeps a usable range when the screen size is zero. The margin is one full
  // screen on each side: at a width of 1000, x may run from -1000 to 2000 inclusive.
  int w = std::max(1, screen.screenWidth), h = std::max(1, screen.screenHeight);
  if (p.x < -w || p.x > 2.0f * w || p.y < -h || p.y > 2.0f * h) return "point is far outside the screen";
  return {};
}

// Caps the frames one step command may run, and how far past the current frame a check may ask to
// go.
constexpr int64_t MaxStepFrames = 10'000'000;
constexpr int64_t MaxScreenSide = 16384;

}  // namespace

// Reads the frame counter at the moment of the call, so handlers call it after their last
// StepFrame to report the frame they reached.
json Driver::FrameAnswer() { return json{{"ok", true}, {"frame", session_.Rt().AppClock().frameCount}}; }

// Answers one command line with one JSON object. The tests run from cheap to specific, and each
// returns before any handler is reached, so a handler can rely on c being an object. The quit flag
// is cleared first, so a value left from an earlier call can't leak through.
json Driver::Handle(std::string_view line, bool& quit) {
  quit = false;
  if (line.size() > MaxLineBytes) return Fail("line longer than " + std::to_string(MaxLineBytes) + " bytes");
  // The JSON reader takes a NUL byte for the end of its input, which would let a line be read in part only.
  if (line.find('\0') != std::string_view::npos) return Fail("not JSON: the line holds a NUL byte");
  json c;
  if (std::string why; !Engine::ParseJsonText(line, c, why)) return Fail(why);
  if (!c.is_object()) return Fail("a command must be a JSON object");
  // Must come before c["cmd"], which on a non-const object would insert a null entry for a missing
  // key.
  if (!c.contains("cmd")) return Fail("missing field \"cmd\"");
  if (!c["cmd"].is_string()) return Fail("field \"cmd\" must be a string");
  const std::string cmd = c["cmd"].get<std::string>();
  if (cmd == "step") return Step(c);
  if (cmd == "touch") return TouchCmd(c);
  if (cmd == "tap") return Tap(c);
  if (cmd == "drag") return Drag(c);
  if (cmd == "press") return Press(c);
  if (cmd == "state") return BuildSnapshot(session_);
  if (cmd == "find") return Find(c);
  if (cmd == "ads") return Ads(c);
  if (cmd == "screenshot") return ScreenshotCmd(c);
  if (cmd == "check") return Check(c);
  if (cmd == "key") return Key(c);
  if (cmd == "resize") return ResizeCmd(c);
  if (cmd == "quit") {
    // Set before the unsaved check, so the caller is told to quit even when the answer is ok false
    // with the reason something wasn't saved.
    quit = true;
    if (std::string why = session_.UnsavedReason(); !why.empty()) return Fail(why);
    return json{{"ok", true}};
  }
  return Fail("unknown command \"" + cmd + "\"");
}

json Driver::Step(const json& c) {
  int64_t frames = 0;
  // Zero is accepted: the answer then gives the current frame and time without advancing the game.
  if (auto e = RequireInt(c, "frames", 0, MaxStepFrames, frames); !e.empty()) return Fail(e);
  // A quit request ends the run early, so the frame in the answer can be lower than the count
  // asked for would give.
  for (int64_t i = 0; i < frames && !session_.quitRequested; ++i) session_.StepFrame();
  // Rounds to four decimals to keep the answer short: 1.0166667 becomes 10166.667, then 10167,
  // then 1.0167.
  double t = std::round(session_.Rt().AppClock().time * 10000.0) / 10000.0;
  return json{{"ok", true}, {"frame", session_.Rt().AppClock().frameCount}, {"time", t}};
}

json Driver::TouchCmd(const json& c) {
  std::string phase;
  if (auto e = RequireString(c, "phase", phase); !e.empty()) return Fail(e);
  Engine::TouchPhase p;
  if (phase == "began")
    p = Engine::TouchPhase::Began;
  else if (phase == "moved")
    p = Engine::TouchPhase::Moved;
  else if (phase == "stationary")
    p = Engine::TouchPhase::Stationary;
  else if (phase == "ended")
    p = Engine::TouchPhase::Ended;
  else if (phase == "canceled")
    p = Engine::TouchPhase::Canceled;
  else
    return Fail("field \"phase\" must be began, moved, stationary, ended or canceled");
  // Left unset on purpose of the checks: a failed RequireNumber returns before either value is
  // read.
  double x, y;
  if (auto e = RequireNumber(c, "x", x); !e.empty()) return Fail(e);
  if (auto e = RequireNumber(c, "y", y); !e.empty()) return Fail(e);
  Engine::Vec2 pt{float(x), float(y)};
  if (auto e = CheckOnScreen(session_.Rt().AppClock(), pt); !e.empty()) return Fail(e);
  session_.QueueTouch(p, pt);
  session_.StepFrame();
  return FrameAnswer();
}

json Driver::Tap(const json& c) {
  double x, y;
  if (auto e = RequireNumber(c, "x", x); !e.empty()) return Fail(e);
  if (auto e = RequireNumber(c, "y", y); !e.empty()) return Fail(e);
  Engine::Vec2 pt{float(x), float(y)};
  if (auto e = CheckOnScreen(session_.Rt().AppClock(), pt); !e.empty()) return Fail(e);
  // Press and release are queued in separate frames, so the game runs one frame with the finger
  // down. A tap therefore advances two frames.
  session_.QueueTouch(Engine::TouchPhase::Began, pt);
  session_.StepFrame();
  session_.QueueTouch(Engine::TouchPhase::Ended, pt);
  session_.StepFrame();
  return FrameAnswer();
}

json Driver::Drag(const json& c) {
  Engine::Vec2 from, to;
  int64_t frames = 0;
  if (auto e = RequirePoint(c, "from", from); !e.empty()) return Fail(e);
  if (auto e = RequirePoint(c, "to", to); !e.empty()) return Fail(e);
  if (auto e = RequireInt(c, "frames", 1, 100000, frames); !e.empty()) return Fail(e);
  if (auto e = CheckOnScreen(session_.Rt().AppClock(), from); !e.empty()) return Fail(e);
  if (auto e = CheckOnScreen(session_.Rt().AppClock(), to); !e.empty()) return Fail(e);
  session_.QueueTouch(Engine::TouchPhase::Began, from);
  session_.StepFrame();
  // Starts at 1 because the Began touch already stood at the start point. With frames at 4, t
  // takes 0.25, 0.5, 0.75 and 1, so the finger arrives before it is lifted. Began and Ended add a
  // frame each, six in all.
  for (int64_t i = 1; i <= frames; ++i) {
    float t = float(i) / float(frames);
    session_.QueueTouch(Engine::TouchPhase::Moved, from + (to - from) * t);
    session_.StepFrame();
  }
  session_.QueueTouch(Engine::TouchPhase::Ended, to);
  session_.StepFrame();
  return FrameAnswer();
}

json Driver::Press(const json& c) {
  std::string path, error;
  if (auto e = RequireString(c, "path", path); !e.empty()) return Fail(e);
  if (path.empty()) return Fail("field \"path\" must not be empty");
  std::string hit;
  // PressElement reports through two outputs: error when it fails, and hit, which is passed back
  // to the caller in the answer.
  if (!PressElement(session_, path, error, &hit)) return Fail(error);
  json a = FrameAnswer();
  a["hit"] = hit;
  return a;
}

json Driver::Find(const json& c) {
  std::string name;
  if (auto e = RequireString(c, "name", name); !e.empty()) return Fail(e);
  json objects = json::array();
  // Names match exactly and needn't be unique: each match visited is added. No match is not a
  // failure but an empty array with ok true.
  session_.Rt().Scene().ForEachObject([&](Engine::GameObject& o) {
    if (o.Name() == name) objects.push_back(DescribeObject(session_, o));
  });
  return json{{"ok", true}, {"objects", objects}};
}

json Driver::Ads(const json& c) {
  std::string event, error;
  if (auto e = RequireString(c, "event", event); !e.empty()) return Fail(e);
  if (event != "loaded" && event != "failed" && event != "reward" && event != "closed")
    return Fail("field \"event\" must be loaded, failed, reward or closed");
  if (!DeliverAdsEvent(session_, event, error)) return Fail(error);
  return json{{"ok", true}};
}

json Driver::ScreenshotCmd(const json& c) {
  std::string path, error;
  if (auto e = RequireString(c, "path", path); !e.empty()) return Fail(e);
  if (path.empty()) return Fail("field \"path\" must not be empty");
  // Tested before the capture so a headless run gets an answer that says which modes can do it.
  if (!session_.HasRenderer()) return Fail("no renderer in --headless mode: use --offscreen or a window");
  if (!session_.Screenshot(path, error)) return Fail(error);
  return json{{"ok", true}, {"path", path}};
}

// Recordings of a window hold these two as well: the Escape key and a resized window.
json Driver::Key(const json& c) {
  std::string key;
  if (auto e = RequireString(c, "key", key); !e.empty()) return Fail(e);
  if (key != "escape") return Fail("field \"key\" must be escape");
  // Only queues the key. Unlike the touch commands this runs no frame, so the caller has to step
  // afterwards.
  session_.QueueEscape();
  return json{{"ok", true}};
}

json Driver::ResizeCmd(const json& c) {
  int64_t width = 0, height = 0;
  if (auto e = RequireInt(c, "width", 1, MaxScreenSide, width); !e.empty()) return Fail(e);
  if (auto e = RequireInt(c, "height", 1, MaxScreenSide, height); !e.empty()) return Fail(e);
  // The limits above ensure both sides are at least 1 and fit an int. No frame is stepped here.
  session_.Resize(int(width), int(height));
  return json{{"ok", true}};
}

// Compares a replay with its recording: runs forward to the given frame, then matches the
// session's digest against the recorded one. From frame 120, a check at 300 steps 180 frames
// first. A frame already passed steps nothing and compares the present state.
json Driver::Check(const json& c) {
  std::string digest;
  int64_t frame = 0;
  const int64_t now = session_.Rt().AppClock().frameCount;
  // The upper bound moves with the current frame, so a long recording can be checked in stages
  // while each single check stays limited.
  if (auto e = RequireInt(c, "frame", 0, now + MaxStepFrames, frame); !e.empty()) return Fail(e);
  if (auto e = RequireString(c, "digest", digest); !e.empty()) return Fail(e);
  while (session_.Rt().AppClock().frameCount < frame && !session_.quitRequested) session_.StepFrame();
  // Read back rather than taken from the command, since a quit request or an already passed frame
  // makes the two differ.
  const int64_t at = session_.Rt().AppClock().frameCount;
  const std::string actual = session_.Digest();
  // Overwritten by each check that gets this far; one refused for bad fields leaves the earlier
  // result standing.
  desynced_ = actual != digest;
  if (desynced_)
    return json{
        {"ok", false}, {"error", "desync at frame " + std::to_string(at)}, {"frame", at}, {"digest", actual}};
  return json{{"ok", true}, {"frame", at}, {"digest", actual}};
}

}  // namespace Ostrel::Trivane::App
