// SIGTERM and SIGINT end a run the way closing the window does: the frame loops notice a flag and finish.
#pragma once

namespace Ostrel::Trivane::App {

// Routes both signals to the calling thread (the frame loop's); threads started later, and those started
// inside a BlockedStopSignals scope, never see them. A blocking read in this thread returns early.
void InstallStopSignals();
bool StopSignalled();

// Holds both signals off the calling thread while in scope, so a thread started in it inherits the block.
class BlockedStopSignals {
 public:
  BlockedStopSignals();
  ~BlockedStopSignals();
  BlockedStopSignals(const BlockedStopSignals&) = delete;
  BlockedStopSignals& operator=(const BlockedStopSignals&) = delete;
};

}  // namespace Ostrel::Trivane::App
