// Runs the game binary as a child process and speaks its automation interface: options, driver lines, exit.
#pragma once

#include <sys/types.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace TrivaneE2e {

// A fresh folder under /tmp, removed with everything in it when this goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// What a non-interactive run left behind.
struct RunResult {
  int exitCode = -1;  // -1 when killed by a signal or timed out
  int signal = 0;     // the signal that ended it, if any
  bool timedOut = false;
  double seconds = 0;  // wall time until it ended
  std::string out;
  std::string err;

  // Every non-empty line of `out` / `err`.
  std::vector<std::string> OutLines() const;
  std::vector<std::string> ErrLines() const;
  // Human-readable summary for failure messages.
  std::string Describe() const;
};

struct Launch {
  std::string program;            // empty: the game; else a program found on PATH
  bool drive = true;              // GameProcess::Start adds --drive for the game
  std::vector<std::string> args;  // after the binary's own name
  std::vector<std::string> env;   // extra NAME=VALUE entries on top of ours
  std::string stdinText;          // what a non-interactive run reads on standard input
  double timeoutSeconds = 30;     // a run still going after this is killed and reported as timed out
};

// The path of the game binary under test.
std::string GameBinary();

// Runs the game (or `launch.program`) to its end and collects its exit status and output.
RunResult RunGame(const Launch& launch);

// Splits text into its non-empty lines.
std::vector<std::string> SplitLines(const std::string& text);

// A game in --drive mode, spoken to line by line. Starting adds --drive (unless the launch says otherwise);
// the caller gives the rest. Also runs other programs in the background.
class GameProcess {
 public:
  GameProcess() = default;
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // Starts the binary with --drive plus `launch.args`; false (and `error`) if it could not be spawned.
  bool Start(const Launch& launch, std::string& error);

  // Sends one command and reads exactly one answer line. On a timeout, a dead game or an answer that is not
  // JSON, returns {"ok": false, "harness": "<what went wrong>"} and records a test failure.
  nlohmann::json Send(const nlohmann::json& command);
  // The same for a raw line (it must not contain a newline; one is appended).
  nlohmann::json SendLine(const std::string& line);

  // Sends quit, then waits for the exit; returns the exit code (-1 when it did not exit normally).
  int Quit(double timeoutSeconds = 10);
  // Closes standard input and waits for the exit.
  int CloseAndWait(double timeoutSeconds = 10);
  // Delivers a signal and reaps the process; returns its exit code (-1 when the signal ended it).
  int Kill(int signal);
  // Waits for the exit without sending anything; -1 on timeout or a signal.
  int Wait(double timeoutSeconds);

  bool Running() const { return pid_ > 0; }
  // The next line the process writes on standard output.
  bool ReadLine(std::string& line, double timeoutSeconds, std::string& error);
  // Every line the game wrote to standard error so far.
  std::string Stderr() const;
  // Every answer line read so far, for failure messages.
  const std::vector<std::string>& Transcript() const { return transcript_; }

  double answerTimeoutSeconds = 30;

 private:
  void CloseFds();

  pid_t pid_ = -1;
  int exitStatus_ = 0;
  int toGame_ = -1;
  int fromGame_ = -1;
  std::string pending_;  // bytes read past the last answer line
  std::unique_ptr<TempDir> scratch_;
  std::vector<std::string> transcript_;
};

}  // namespace TrivaneE2e
