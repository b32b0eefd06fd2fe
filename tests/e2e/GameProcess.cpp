// Child-process plumbing for the end-to-end tests: posix_spawn, pipes with timeouts, and reaping.
#include "GameProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Starts a program as a child process with its standard streams redirected, in one of two ways. A
// one-shot run puts all three streams in scratch files, polls for the exit and then reads the
// files back. A driven run keeps pipes on the child's input and output, and each command written
// is followed by reading one answer line, so Start has to succeed before anything is sent. A
// positive pid_ marks a child not yet reaped. Wait and Kill reap it, keep its status for later
// calls and close the pipes.
extern char** environ;

namespace TrivaneE2e {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A write to a game that already died must fail with EPIPE rather than end the test binary.
void IgnoreSigpipeOnce() {
  // The static initialiser makes this run once per test binary, however many games are started.
  static const bool done = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)done;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Our own environment with `extra` NAME=VALUE entries replacing or adding to it. The game speaks the
// system's language: it gets English unless a test asks for another.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry(*e);
    std::string name = entry.substr(0, entry.find('='));
    // Our own language variables are dropped even when the test gives none, so results do not
    // depend on the machine's locale. A test's own LC_ALL still gets through, because `extra` is
    // appended whole at the end.
    if (name == "LANG" || name == "LC_ALL" || name == "LC_MESSAGES" || name == "LANGUAGE") continue;
    bool replaced = false;
    // Compares whole names, so an extra "HOME=/x" replaces HOME but leaves a variable called
    // HOMEDIR alone.
    for (auto& x : extra) replaced |= x.substr(0, x.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  bool langGiven = false;
  for (auto& x : extra) langGiven |= x.rfind("LANG=", 0) == 0;
  if (!langGiven) env.push_back("LANG=C.UTF-8");
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The pointers lead into the strings of `v`, which must stay alive and unchanged while they are
// used. The closing null is how the spawn call finds the end of the list.
std::vector<char*> CStrings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Spawns the game with the given descriptors on 0, 1 and 2; every other descriptor of ours is close-on-exec.
bool Spawn(const Launch& launch, int in, int out, int err, pid_t& pid, std::string& error) {
  std::vector<std::string> argv{launch.program.empty() ? GameBinary() : launch.program};
  argv.insert(argv.end(), launch.args.begin(), launch.args.end());
  std::vector<std::string> env = MergedEnvironment(launch.env);
  auto cargv = CStrings(argv);
  auto cenv = CStrings(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 do not inherit close-on-exec, so 0, 1 and 2 stay open in the child
  // while the originals close at exec.
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  // Returns the error number itself instead of setting errno, which is why the message is built
  // from `rc`.
  int rc = posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return false;
  }
  return true;
}

// Waits up to `timeoutSeconds` for `pid`; true with its status when it ended.
bool WaitFor(pid_t pid, double timeoutSeconds, int& status) {
  auto start = Clock::now();
  while (true) {
    // WNOHANG gives 0 while the child is still running. Asking before looking at the clock means
    // even a zero timeout checks once.
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return true;  // already reaped elsewhere; nothing left to wait for
    if (SecondsSince(start) > timeoutSeconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// -1 stands for an end by signal: exit(3) gives 3, a SIGKILL gives -1.
int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

std::string JoinArgs(const std::vector<std::string>& args) {
  std::string s;
  for (auto& a : args) s += " " + a;
  return s;
}

}  // namespace

std::string GameBinary() { return TRIVANE_BINARY; }

TempDir::TempDir() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/trivane-e2e-XXXXXX";
  if (mkdtemp(pattern)) path_ = pattern;
  if (path_.empty()) ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> RunResult::OutLines() const { return SplitLines(out); }
std::vector<std::string> RunResult::ErrLines() const { return SplitLines(err); }

std::string RunResult::Describe() const {
  std::ostringstream s;
  s << "exit " << exitCode;
  if (signal) s << " (signal " << signal << ")";
  if (timedOut) s << " (timed out)";
  // Each stream is cut to its first 4000 bytes to keep failure messages readable.
  s << " after " << seconds << " s\n--- stdout ---\n"
    << out.substr(0, 4000) << "\n--- stderr ---\n"
    << err.substr(0, 4000);
  return s.str();
}

RunResult RunGame(const Launch& launch) {
  RunResult result;
  // Lives until the function returns, so the output files still exist when they are read back
  // below.
  TempDir scratch;
  { std::ofstream(scratch.File("stdin"), std::ios::binary) << launch.stdinText; }
  // The stream above is closed at the end of its block, so the whole input is on disk before the
  // child can read it.
  int in = open(scratch.File("stdin").c_str(), O_RDONLY | O_CLOEXEC);
  int out = open(scratch.File("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int err = open(scratch.File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_t pid = -1;
  std::string error;
  auto start = Clock::now();
  bool spawned = in >= 0 && out >= 0 && err >= 0 && Spawn(launch, in, out, err, pid, error);
  for (int fd : {in, out, err})
    if (fd >= 0) close(fd);
  if (!spawned) {
    // `error` is filled only by Spawn; when it is empty, one of the three opens failed and Spawn
    // was never called.
    ADD_FAILURE() << (error.empty() ? "cannot open the scratch files" : error);
    result.err = error;
    return result;
  }
  int status = 0;
  if (!WaitFor(pid, launch.timeoutSeconds, status)) {
    result.timedOut = true;
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this blocking wait ends, and it leaves no zombie behind.
    waitpid(pid, &status, 0);
  }
  result.seconds = SecondsSince(start);
  result.exitCode = result.timedOut ? -1 : ExitCodeOf(status);
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.out = ReadWholeFile(scratch.File("stdout"));
  result.err = ReadWholeFile(scratch.File("stderr"));
  return result;
}

GameProcess::~GameProcess() {
  if (pid_ > 0) Kill(SIGKILL);
  CloseFds();
}

void GameProcess::CloseFds() {
  if (toGame_ >= 0) close(toGame_);
  if (fromGame_ >= 0) close(fromGame_);
  // -1 makes a second call harmless and lets SendLine see that there is no game to talk to.
  toGame_ = fromGame_ = -1;
}

bool GameProcess::Start(const Launch& launch, std::string& error) {
  IgnoreSigpipeOnce();
  if (pid_ > 0) {
    error = "already running";
    return false;
  }
  // A new folder for each start, so the standard error of an earlier run is gone from here on.
  scratch_ = std::make_unique<TempDir>();
  int inPipe[2], outPipe[2];
  if (pipe2(inPipe, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(outPipe, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    close(inPipe[0]);
    close(inPipe[1]);
    return false;
  }
  // Standard error goes to a file because nobody reads it during a run: a pipe could fill up and
  // block the game.
  int err = open(scratch_->File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Launch driven = launch;
  // Only the game gets the option, placed before the caller's arguments; another program gets its
  // arguments untouched.
  if (launch.program.empty() && launch.drive) driven.args.insert(driven.args.begin(), "--drive");
  bool ok = err >= 0 && Spawn(driven, inPipe[0], outPipe[1], err, pid_, error);
  if (err < 0) error = std::string("cannot open the stderr file: ") + std::strerror(errno);
  // The child's ends must be closed here. If we kept the write end of its output, reading would
  // never report end of file after the child died.
  close(inPipe[0]);
  close(outPipe[1]);
  if (err >= 0) close(err);
  toGame_ = inPipe[1];
  fromGame_ = outPipe[0];
  if (!ok) {
    pid_ = -1;
    CloseFds();
    return false;
  }
  transcript_.push_back("started:" + JoinArgs(driven.args));
  return true;
}

bool GameProcess::ReadLine(std::string& line, double timeoutSeconds, std::string& error) {
  auto start = Clock::now();
  while (true) {
    // Bytes left from an earlier read are served first. With "a\nb" pending, this returns "a" and
    // keeps "b" until the rest of its line arrives.
    auto nl = pending_.find('\n');
    if (nl != std::string::npos) {
      line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return true;
    }
    // The limit covers the whole line, not each read, so output trickling in without a newline
    // still times out.
    double left = timeoutSeconds - SecondsSince(start);
    if (left <= 0) {
      error = "no answer within " + std::to_string(timeoutSeconds) + " s";
      return false;
    }
    pollfd p{fromGame_, POLLIN, 0};
    // Rounds up to a whole millisecond: with 0.4 ms left it waits 1 ms, where a plain cast would
    // give 0 and spin.
    int r = poll(&p, 1, int(left * 1000) + 1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      error = std::string("poll: ") + std::strerror(errno);
      return false;
    }
    if (r == 0) continue;
    char buf[65536];
    ssize_t n = read(fromGame_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Zero means end of file. An unfinished last line stays in `pending_` and is not returned.
    if (n <= 0) {
      error = "the game closed its standard output";
      return false;
    }
    pending_.append(buf, std::size_t(n));
  }
}

nlohmann::json GameProcess::Send(const nlohmann::json& command) { return SendLine(command.dump()); }

nlohmann::json GameProcess::SendLine(const std::string& line) {
  // ADD_FAILURE does not stop the test, so the caller still gets an object it can query, with "ok"
  // false.
  auto harnessError = [&](const std::string& what) {
    std::string shown = line.size() > 200 ? line.substr(0, 200) + "..." : line;
    ADD_FAILURE() << what << "\n  command: " << shown << "\n  stderr:\n" << Stderr().substr(0, 4000);
    return nlohmann::json{{"ok", false}, {"harness", what}};
  };
  if (fromGame_ < 0 || toGame_ < 0) return harnessError("the game is not running");

  // Anything already waiting here is an answer nobody asked for.
  pollfd p{fromGame_, POLLIN, 0};
  // The zero timeout only looks and never waits. Without this check a stray line would be taken as
  // the answer to this command, and every later answer would be off by one.
  if (!pending_.empty() || (poll(&p, 1, 0) > 0 && (p.revents & POLLIN))) {
    std::string extra;
    std::string err;
    ReadLine(extra, 0.2, err);
    if (!extra.empty()) return harnessError("unrequested output before a command: " + extra);
  }

  std::string out = line + "\n";
  std::size_t done = 0;
  // A pipe may take only part of a long command, so writing goes on from where it stopped.
  while (done < out.size()) {
    ssize_t n = write(toGame_, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return harnessError(std::string("cannot write to the game: ") + std::strerror(errno));
    done += std::size_t(n);
  }
  std::string answer, error;
  if (!ReadLine(answer, answerTimeoutSeconds, error)) return harnessError(error);
  // Recorded before parsing, so a malformed answer is in the transcript too.
  transcript_.push_back(answer);
  // The `false` turns off exceptions: bad JSON comes back as a discarded value, checked next.
  nlohmann::json parsed = nlohmann::json::parse(answer, nullptr, false);
  if (parsed.is_discarded()) return harnessError("the answer is not JSON: " + answer);
  if (!parsed.is_object()) return harnessError("the answer is not a JSON object: " + answer);
  return parsed;
}

int GameProcess::Wait(double timeoutSeconds) {
  // Once the child is reaped, further calls repeat the saved result.
  if (pid_ <= 0) return ExitCodeOf(exitStatus_);
  int status = 0;
  // On a timeout `pid_` stays set. Quit and CloseAndWait rely on that to tell a game still running
  // from one ended by a signal, as both give -1.
  if (!WaitFor(pid_, timeoutSeconds, status)) return -1;
  exitStatus_ = status;
  pid_ = -1;
  CloseFds();
  return ExitCodeOf(status);
}

int GameProcess::Quit(double timeoutSeconds) {
  nlohmann::json a = Send({{"cmd", "quit"}});
  EXPECT_EQ(a.value("ok", false), true) << a.dump();
  int code = Wait(timeoutSeconds);
  if (pid_ > 0) {
    ADD_FAILURE() << "the game did not exit within " << timeoutSeconds << " s of quit";
    Kill(SIGKILL);
  }
  return code;
}

int GameProcess::CloseAndWait(double timeoutSeconds) {
  // Closing our end is what the game sees as the end of its input; its output stays open until it
  // is reaped.
  if (toGame_ >= 0) close(toGame_);
  toGame_ = -1;
  int code = Wait(timeoutSeconds);
  if (pid_ > 0) {
    ADD_FAILURE() << "the game did not exit within " << timeoutSeconds << " s of the end of its input";
    Kill(SIGKILL);
  }
  return code;
}

int GameProcess::Kill(int sig) {
  if (pid_ <= 0) return ExitCodeOf(exitStatus_);
  kill(pid_, sig);
  int status = 0;
  // A program may catch or ignore `sig`, so it gets 10 seconds before SIGKILL. If it catches the
  // signal and exits by itself, its own exit code is returned.
  if (!WaitFor(pid_, 10, status)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  exitStatus_ = status;
  pid_ = -1;
  CloseFds();
  return ExitCodeOf(status);
}

// Works after the exit as well, since the scratch folder is kept until the next Start or the
// destructor.
std::string GameProcess::Stderr() const { return scratch_ ? ReadWholeFile(scratch_->File("stderr")) : ""; }

}  // namespace TrivaneE2e
