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
  // Written as "warning: <text>".
  static void Warning(std::string_view text);
  // Written as "error: <text>".
  static void Error(std::string_view text);

  // Appends every later line to the file at path (created if missing) until CloseFile; replaces an earlier
  // file.
  static bool OpenFile(const std::string& path, std::string& error);
  static void CloseFile();
  // Whether lines also go to standard error (on by default).
  static void SetEcho(bool toStderr);

  // Warnings and errors logged since the process started.
  static int WarningCount();
  static int ErrorCount();

  // Every later line is also appended to sink, until called with nullptr; for tests.
  static void SetCapture(std::vector<std::string>* sink);
};

}  // namespace Ostrel::Engine
