// SIGTERM and SIGINT end a run the way closing the window does: the frame loops notice a flag and finish.
#pragma once

namespace Ostrel::Trivane::App {

// From here on both signals set the stop flag instead of ending the process at once (as they do before, in
// start-up), and reach the calling thread (the frame loop's) whichever thread takes them: a blocking read in
// this thread returns early.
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
