// A stop signal taken by any thread ends the wait of the frame loop's thread.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "app/StopSignal.h"

namespace Ostrel::Trivane::App {
namespace {

// The child's exit status, or -1 when it was still waiting after the time given (it is killed then).
int ExitWithin(pid_t child, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StopSignal, TakenByAnotherThreadItStillEndsTheFrameThreadsRead) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      InstallStopSignals();
      std::atomic<bool> woke{false};
      // Another thread takes the signal, again and again until the read has ended (the first may come
      // before the read begins).
      std::thread other([&] {
        while (!woke) {
          ::pthread_kill(::pthread_self(), signal);
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      });
      char c;
      const ssize_t n = ::read(fds[0], &c, 1);
      const bool interrupted = n < 0 && errno == EINTR;
      woke = true;
      other.join();
      ::_exit(interrupted && StopSignalled() ? 0 : 1);
    }
    ::close(fds[0]);
    EXPECT_EQ(ExitWithin(child, std::chrono::seconds(10)), 0) << "the read went on, or ended otherwise";
    ::close(fds[1]);
  }
}

}  // namespace
}  // namespace Ostrel::Trivane::App
