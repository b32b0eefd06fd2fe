// The platform services of a run (notifications, rewarded videos, analytics), handed to the runtime once.
#pragma once

#include <string>

#include "app/Options.h"

namespace Ostrel::Trivane::App {
class Session;
// False with a one-line reason when the app's settings file is missing or malformed.
bool InstallServices(Session& session, std::string& error);
// The folder the game's content is read from: --assets when given, else $TRIVANE_ASSETS, else the installed
// copy beside the binary, else the source tree's.
std::string AssetsFolder(const Options& options);
}  // namespace Ostrel::Trivane::App
