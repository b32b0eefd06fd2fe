// The platform services of a run (notifications, rewarded videos, analytics), handed to the runtime once.
#pragma once

#include <string>

namespace Ostrel::Trivane::App {
class Session;
// False with a one-line reason when the app's settings file is missing or malformed.
bool InstallServices(Session& session, std::string& error);
// Full path of a file of the game's assets folder, or empty.
std::string FindAsset(const std::string& name);
}  // namespace Ostrel::Trivane::App
