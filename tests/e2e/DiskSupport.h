// Disks that misbehave on purpose for the saved-progress tests: a tiny one that fills up, and files or
// folders made read-only in a way that binds root too. Each says why when this machine cannot give it.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace TrivaneE2e {

// A 1 MB tmpfs over `dir` (an existing, empty folder), seen by this test process and the games it starts,
// in a mount namespace of its own so nothing outside notices. Unavailable() holds the reason when it could
// not be made (no right to mount, not even in a user namespace).
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& dir) : dir_(dir) {
    if (::unshare(CLONE_NEWNS) != 0 && !EnterUserNamespace()) {
      reason_ = std::string("no tmpfs can be mounted here (") + std::strerror(errno) + ")";
      return;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
      reason_ = std::string("no tmpfs can be mounted here (") + std::strerror(errno) + ")";
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  const std::string& Unavailable() const { return reason_; }

  // Takes every free byte with one file; true when the disk ended up full.
  bool Fill() {
    int fd = ::open(FillPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    static const std::string chunk(4096, 'f');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    bool full = errno == ENOSPC;
    // Smaller writes take what a partial block left.
    while (::write(fd, chunk.data(), 1) > 0) {
    }
    ::close(fd);
    return full;
  }
  void Free() { ::unlink(FillPath().c_str()); }

 private:
  std::string FillPath() const { return dir_ + "/filler"; }

  // Without the right to mount, a user namespace (this user as its root) may still give it.
  static bool EnterUserNamespace() {
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    auto write = [](const char* path, const std::string& text) {
      std::ofstream out(path);
      out << text;
      return bool(out.flush());
    };
    return write("/proc/self/setgroups", "deny") &&
           write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
  }

  std::string dir_;
  std::string reason_;
  bool mounted_ = false;
};

// Makes a file or folder read-only for one scope with the immutable flag, which root cannot write past
// either, or with its mode where we are not root. Unavailable() holds the reason when neither works.
class ReadOnlyPath {
 public:
  explicit ReadOnlyPath(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
    struct stat st {};
    if (!immutable_ && ::geteuid() != 0 && ::stat(path.c_str(), &st) == 0) {
      mode_ = st.st_mode & 07777;
      modeChanged_ = ::chmod(path.c_str(), mode_ & ~0222) == 0;
    }
    if (!immutable_ && !modeChanged_)
      reason_ = "cannot make " + path +
                " read-only here: the file system has no immutable flag (or no right to set it), and root "
                "ignores file modes";
  }
  ~ReadOnlyPath() { Undo(); }
  ReadOnlyPath(const ReadOnlyPath&) = delete;
  ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

  const std::string& Unavailable() const { return reason_; }
  void Undo() {
    int flags = 0;
    if (immutable_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (modeChanged_) ::chmod(path_.c_str(), mode_);
    immutable_ = modeChanged_ = false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  std::string reason_;
  int fd_ = -1;
  bool immutable_ = false;
  bool modeChanged_ = false;
  mode_t mode_ = 0;
};

// Makes every write to a regular file by this process fail for one scope, the way a full disk would, without
// any right to mount.
class NoFileWrites {
 public:
  NoFileWrites() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoFileWrites() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previousHandler_);
  }
  NoFileWrites(const NoFileWrites&) = delete;
  NoFileWrites& operator=(const NoFileWrites&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previousHandler_ = SIG_DFL;
};

}  // namespace TrivaneE2e
