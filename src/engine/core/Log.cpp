// Formats and writes log lines under one lock so lines from different threads never interleave.
#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "engine/core/Files.h"

namespace Ostrel::Engine {
namespace {

struct LogState {
  std::mutex mutex;
  int fileFd = -1;
  std::string filePath;
  std::size_t fileBytes = 0;
  std::size_t fileLimit = 0;
  bool echo = true;
  std::atomic<bool> verbose{false};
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

// Starts the file afresh once the line would take it past its limit, keeping the full one as <path>.1. Never
// for the first line of an empty file, so a limit below one line still logs.
void RotateFor(LogState& s, std::size_t lineBytes) {
  if (s.fileBytes == 0 || s.fileBytes + lineBytes <= s.fileLimit) return;
  std::string previous = s.filePath + ".1";
  if (::rename(s.filePath.c_str(), previous.c_str()) != 0) return;  // Keep appending rather than lose lines.
  std::string ignored;
  int fd = Files::OpenToAppend(s.filePath, ignored);
  if (fd < 0) return;  // The old descriptor still writes into the moved file.
  ::close(s.fileFd);
  s.fileFd = fd;
  s.fileBytes = 0;
}

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view text) {
  std::string line;
  line.reserve(text.size() + 10);
  if (level == Level::Warning) line += "warning: ";
  if (level == Level::Error) line += "error: ";
  if (text.size() > Log::MaxLineBytes) {
    std::size_t cut = Log::MaxLineBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    line.append(text.substr(0, cut));
    line += "... (" + std::to_string(text.size()) + " bytes)";
  } else {
    line += text;
  }

  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (level == Level::Warning) ++s.warnings;
  if (level == Level::Error) ++s.errors;
  if (s.capture) s.capture->push_back(line);
  line += '\n';
  if (s.echo) WriteAll(STDERR_FILENO, line);
  // One write() per line on an O_APPEND descriptor: the line reaches the file before the call returns.
  if (s.fileFd >= 0) {
    RotateFor(s, line.size());
    WriteAll(s.fileFd, line);
    s.fileBytes += line.size();
  }
}

}  // namespace

void Log::Info(std::string_view line) { Write(Level::Info, line); }
void Log::Debug(std::string_view line) {
  if (State().verbose.load(std::memory_order_relaxed)) Write(Level::Info, line);
}
void Log::Warning(std::string_view text) { Write(Level::Warning, text); }
void Log::Error(std::string_view text) { Write(Level::Error, text); }

bool Log::OpenFile(const std::string& path, std::string& error, std::size_t maxBytes) {
  int fd = Files::OpenToAppend(path, error);
  if (fd < 0) return false;
  struct stat st {};
  std::size_t size = ::fstat(fd, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.fileFd >= 0) ::close(s.fileFd);
  s.fileFd = fd;
  s.filePath = path;
  s.fileBytes = size;
  s.fileLimit = maxBytes;
  return true;
}

std::string Log::Excerpt(std::string_view value, std::size_t limit) {
  std::size_t cut = value.size();
  if (cut > limit) {
    cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  }
  std::string out;
  out.reserve(cut + 24);
  for (std::size_t i = 0; i < cut; ++i) {
    unsigned char c = static_cast<unsigned char>(value[i]);
    out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
  }
  if (cut < value.size()) out += "... (" + std::to_string(value.size()) + " bytes)";
  return out;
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

void Log::SetVerbose(bool verbose) { State().verbose.store(verbose, std::memory_order_relaxed); }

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
