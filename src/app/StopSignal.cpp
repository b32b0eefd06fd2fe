// The stop flag and its signal handlers; the handler only writes the flag.
#include "app/StopSignal.h"

#include <pthread.h>

#include <csignal>

namespace Ostrel::Trivane::App {

namespace {
volatile std::sig_atomic_t g_stop = 0;
pthread_t g_frameThread;

// Any thread may take the signal (the libraries' own threads do not block it); the frame loop's thread is
// sent it as well, so that a read it waits in ends at once.
extern "C" void OnStopSignal(int signal) {
  g_stop = 1;
  if (!pthread_equal(pthread_self(), g_frameThread)) pthread_kill(g_frameThread, signal);
}

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}
}  // namespace

void InstallStopSignals() {
  g_frameThread = pthread_self();
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a read of standard input that waits for a line gives up
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigset_t set = StopSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool StopSignalled() { return g_stop != 0; }

BlockedStopSignals::BlockedStopSignals() {
  sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

BlockedStopSignals::~BlockedStopSignals() {
  sigset_t set = StopSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace Ostrel::Trivane::App
