// The JSON line driver: one command object a line in, exactly one answer object a line out.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace Ostrel::Engine {
class GameObject;
}

namespace Ostrel::Trivane::App {

class Session;

class Driver {
 public:
  explicit Driver(Session& session) : session_(session) {}
  // Answers one line; sets `quit` for the quit command. Bad lines change nothing the game holds.
  nlohmann::json Handle(std::string_view line, bool& quit);

  // The last check command found another state than the one it was given.
  bool Desynced() const { return desynced_; }

  static constexpr std::size_t MaxLineBytes = 64 * 1024;

 private:
  nlohmann::json Step(const nlohmann::json& c);
  nlohmann::json TouchCmd(const nlohmann::json& c);
  nlohmann::json Tap(const nlohmann::json& c);
  nlohmann::json Drag(const nlohmann::json& c);
  nlohmann::json Press(const nlohmann::json& c);
  nlohmann::json Find(const nlohmann::json& c);
  nlohmann::json Ads(const nlohmann::json& c);
  nlohmann::json ScreenshotCmd(const nlohmann::json& c);
  nlohmann::json Check(const nlohmann::json& c);
  nlohmann::json Key(const nlohmann::json& c);
  nlohmann::json ResizeCmd(const nlohmann::json& c);
  nlohmann::json FrameAnswer();

  Session& session_;
  bool desynced_ = false;
};

// The full state snapshot of the automation contract.
nlohmann::json BuildSnapshot(Session& session);
// Hex hash of a snapshot without its frame and time, every real number at 4 decimals.
std::string StateDigest(const nlohmann::json& snapshot);
// World and screen point of an object for `find` and the snapshot.
nlohmann::json DescribeObject(Session& session, const Engine::GameObject& o);

// Screens-side hooks of the driver (press, ads), kept apart from the command parsing. Press taps the element
// only if the tap would reach it, and then gives the path of the object that takes the tap in `hit`.
bool PressElement(Session& session, const std::string& path, std::string& error, std::string* hit = nullptr);
bool DeliverAdsEvent(Session& session, const std::string& event, std::string& error);

}  // namespace Ostrel::Trivane::App
