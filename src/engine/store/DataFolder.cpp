// Creates, checks and locks the data folder.
#include "engine/store/DataFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/Files.h"

namespace Ostrel::Engine {

DataFolder::~DataFolder() { Close(); }

std::string DataFolder::DefaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/trivane";
  std::string home;
  // A relative HOME would put the save wherever the game happens to be started.
  if (const char* env = std::getenv("HOME"); env && env[0] == '/') {
    home = env;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  } else {
    home = ".";
  }
  return home + "/.local/share/trivane";
}

bool DataFolder::Open(const std::string& path, std::string& error) {
  Close();
  if (path.empty()) {
    error = "data folder path is empty";
    return false;
  }
  // Made private to its user: what the game keeps there is nobody else's to read or replace.
  std::string why;
  const bool made = Files::MakeFolders(path, why);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = "data folder " + path + " cannot be created: " + (made ? std::strerror(errno) : why);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = "data folder " + path + " is not a directory";
    return false;
  }
  if (::access(path.c_str(), W_OK | X_OK) != 0) {
    error = "data folder " + path + " is not writable: " + std::strerror(errno);
    return false;
  }

  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "data folder " + path + " cannot be opened: " + std::strerror(errno);
    return false;
  }
  // flock rather than fcntl locks: a flock on a separate open of the folder conflicts even within one
  // process, and it is released by the kernel however the process ends.
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      error = "data folder " + path + " is already in use by another running game";
    } else {
      error = "data folder " + path + " cannot be locked: " + std::strerror(err);
    }
    return false;
  }
  path_ = path;
  lockFd_ = fd;
  return true;
}

void DataFolder::Close() {
  if (lockFd_ >= 0) ::close(lockFd_);  // Closing the only descriptor drops the lock.
  lockFd_ = -1;
  path_.clear();
}

}  // namespace Ostrel::Engine
