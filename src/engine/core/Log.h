// The game's log: plain lines to standard error and, once a file is opened, appended to that file as well.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Ostrel::Engine {

// Safe to call from any thread (the analytics thread logs too); each line is written whole.
class Log {
 public:
  // Written as given, for example "Continue".
  static void Info(std::string_view line);
  // Written as given, but only while verbose: lines that trace each frame's input, say.
  static void Debug(std::string_view line);
  // Written as "warning: <text>".
  static void Warning(std::string_view text);
  // Written as "error: <text>".
  static void Error(std::string_view text);

  // Appends every later line to the file at path (created if missing) until CloseFile; replaces an earlier
  // file. A line that would take the file past maxBytes first moves it to <path>.1 (replacing the one there)
  // and starts it afresh, so the log never holds more than twice maxBytes.
  static bool OpenFile(const std::string& path, std::string& error, std::size_t maxBytes = DefaultMaxBytes);
  static void CloseFile();
  // Whether lines also go to standard error (on by default).
  static void SetEcho(bool toStderr);
  // Whether Debug lines are written (off by default).
  static void SetVerbose(bool verbose);

  // Warnings and errors logged since the process started.
  static int WarningCount();
  static int ErrorCount();

  // A value to quote in a line: control characters replaced, and past `limit` bytes cut to its start with
  // its full length after it, so a long saved name cannot flood the log.
  static std::string Excerpt(std::string_view value, std::size_t limit = 40);

  static constexpr std::size_t DefaultMaxBytes = 256 * 1024;
  // Longer lines are cut with a note of how long they were.
  static constexpr std::size_t MaxLineBytes = 2000;

  // Every later line is also appended to sink, until called with nullptr; for tests.
  static void SetCapture(std::vector<std::string>* sink);
};

}  // namespace Ostrel::Engine
