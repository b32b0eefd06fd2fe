// The platform services of a run (notifications, rewarded videos, analytics), handed to the runtime once.
#pragma once

namespace Ostrel::Trivane::App {
class Session;
void InstallServices(Session& session);
}  // namespace Ostrel::Trivane::App
