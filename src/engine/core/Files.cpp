// Careful opens: O_NONBLOCK so that a pipe in a file's place cannot hold the game, then a check that what
// was opened is a regular file; O_NOFOLLOW where a planted link would lead the game's writes elsewhere.
#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Ostrel::Engine::Files {
namespace {

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// "<path>: cannot be read (<why>)", as the game's messages about files read.
std::string Refusal(const char* what, const std::string& path, const std::string& why) {
  return path + ": cannot be " + what + " (" + why + ")";
}

std::string OpenWhy(int err, bool refusingLinks) {
  if (err == ELOOP && refusingLinks) return "a symbolic link, which the game does not follow";
  if (err == ENXIO) return "not a regular file";  // a pipe opened to write without a reader
  return std::strerror(err);
}

std::string KindWhy(const struct stat& st) {
  return S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
}

template <class Bytes>
bool ReadInto(const std::string& path, std::size_t maxBytes, Bytes& out, std::string& error, Links links) {
  const bool refuse = links == Links::Refuse;
  Descriptor d;
  d.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (refuse ? O_NOFOLLOW : 0));
  if (d.fd < 0) {
    error = Refusal("read", path, OpenWhy(errno, refuse));
    return false;
  }
  struct stat st {};
  if (::fstat(d.fd, &st) != 0) {
    error = Refusal("read", path, std::strerror(errno));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = Refusal("read", path, KindWhy(st));
    return false;
  }
  auto tooLarge = [&] {
    error = Refusal("read", path, "larger than " + SizeText(maxBytes) + ", more than such a file ever holds");
    return false;
  };
  if (st.st_size < 0 || std::size_t(st.st_size) > maxBytes) return tooLarge();
  Bytes bytes;
  // One byte more than the size found, to see a file that grew meanwhile.
  bytes.resize(std::size_t(st.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (bytes.size() > maxBytes) return tooLarge();
      bytes.resize(std::min(maxBytes + 1, bytes.size() * 2));
    }
    const ssize_t n = ::read(d.fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = Refusal("read", path, std::strerror(errno));
      return false;
    }
    if (n == 0) break;
    have += std::size_t(n);
  }
  if (have > maxBytes) return tooLarge();
  bytes.resize(have);
  out = std::move(bytes);
  return true;
}

}  // namespace

bool Read(const std::string& path, std::size_t maxBytes, std::string& out, std::string& error, Links links) {
  return ReadInto(path, maxBytes, out, error, links);
}

bool Read(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out, std::string& error,
          Links links) {
  return ReadInto(path, maxBytes, out, error, links);
}

int OpenToAppend(const std::string& path, std::string& error) {
  constexpr int Flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  // Made here, or there before: only a file made here is set to 0600, a bit the umask may have taken.
  bool made = true;
  int fd = ::open(path.c_str(), Flags | O_CREAT | O_EXCL, 0600);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = ::open(path.c_str(), Flags);
  }
  if (fd < 0) {
    error = Refusal("opened", path, OpenWhy(errno, true));
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = Refusal("opened", path, KindWhy(st));
    ::close(fd);
    return -1;
  }
  if (made) (void)::fchmod(fd, 0600);
  // Waits on a regular file are the disk's own; the flag only kept the open from waiting on a pipe.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

namespace {
bool WriteAll(Descriptor& d, const std::string& path, const void* bytes, std::size_t size,
              std::string& error) {
  const auto* p = static_cast<const char*>(bytes);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(d.fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = Refusal("written", path, std::strerror(n < 0 ? errno : ENOSPC));
      return false;
    }
    done += std::size_t(n);
  }
  const int fd = d.fd;
  d.fd = -1;
  if (::close(fd) != 0) {
    error = Refusal("written", path, std::strerror(errno));
    return false;
  }
  return true;
}
}  // namespace

bool Append(const std::string& path, const std::string& text, std::string& error) {
  Descriptor d;
  d.fd = OpenToAppend(path, error);
  return d.fd >= 0 && WriteAll(d, path, text.data(), text.size(), error);
}

bool Write(const std::string& path, const void* bytes, std::size_t size, int mode, std::string& error) {
  Descriptor d;
  d.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, mode);
  if (d.fd < 0) {
    error = Refusal("written", path, OpenWhy(errno, false));
    return false;
  }
  return WriteAll(d, path, bytes, size, error);
}

bool MakeFolders(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "the folder path is empty";
    return false;
  }
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (!part.empty() && part.back() != '/') {
      if (::mkdir(part.c_str(), 0700) == 0) {
        (void)::chmod(part.c_str(), 0700);  // the umask may have taken bits of 0700
      } else if (errno != EEXIST) {
        error = "folder " + part + " cannot be made: " + std::strerror(errno);
        return false;
      }
    }
    if (end == std::string::npos) break;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = path + " is not a folder";
    return false;
  }
  return true;
}

std::string SizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace Ostrel::Engine::Files
