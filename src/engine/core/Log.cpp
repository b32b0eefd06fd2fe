// Formats and writes log lines under one lock so lines from different threads never interleave.
#include "engine/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace Ostrel::Engine {
namespace {

struct LogState {
  std::mutex mutex;
  int fileFd = -1;
  bool echo = true;
  int warnings = 0;
  int errors = 0;
  std::vector<std::string>* capture = nullptr;
};

// Never destroyed, so objects torn down at exit can still log; the file is flushed line by line, so nothing
// is lost when the process ends without closing it.
LogState& State() {
  union Holder {
    LogState state;
    Holder() : state() {}
    ~Holder() {}
  };
  static Holder holder;
  return holder.state;
}

void WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // Nowhere left to report a failing log.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view text) {
  std::string line;
  line.reserve(text.size() + 10);
  if (level == Level::Warning) line += "warning: ";
  if (level == Level::Error) line += "error: ";
  line += text;

  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (level == Level::Warning) ++s.warnings;
  if (level == Level::Error) ++s.errors;
  if (s.capture) s.capture->push_back(line);
  line += '\n';
  if (s.echo) WriteAll(STDERR_FILENO, line);
  // One write() per line on an O_APPEND descriptor: the line reaches the file before the call returns.
  if (s.fileFd >= 0) WriteAll(s.fileFd, line);
}

}  // namespace

void Log::Info(std::string_view line) { Write(Level::Info, line); }
void Log::Warning(std::string_view text) { Write(Level::Warning, text); }
void Log::Error(std::string_view text) { Write(Level::Error, text); }

bool Log::OpenFile(const std::string& path, std::string& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open log file " + path + ": " + std::strerror(errno);
    return false;
  }
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.fileFd >= 0) ::close(s.fileFd);
  s.fileFd = fd;
  return true;
}

void Log::CloseFile() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.fileFd >= 0) ::close(s.fileFd);
  s.fileFd = -1;
}

void Log::SetEcho(bool toStderr) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.echo = toStderr;
}

int Log::WarningCount() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.warnings;
}

int Log::ErrorCount() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.errors;
}

void Log::SetCapture(std::vector<std::string>* sink) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.capture = sink;
}

}  // namespace Ostrel::Engine
