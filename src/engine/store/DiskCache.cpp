// Cache entries are one file each: a header naming the build and recipe, a checksum, then the bytes.
#include "engine/store/DiskCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <elf.h>
#include <link.h>
#endif

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace Ostrel::Engine {

namespace {

// Keeps made data on disk between runs, so that images need not be built again at every start.
// Image asks Read for an entry and, on a miss, calls make and passes the result to Write. Read
// accepts an entry only if magic, build stamp, key, recipe, length and checksum all agree, so a
// new build or a changed recipe counts as a miss and the entry is written over. The Put functions
// and Reader must keep the same field order and encoding. An empty folder name turns the cache
// off, and Image then just makes the image.
constexpr char Magic[8] = {'T', 'R', 'V', 'C', 'A', 'C', 'H', '1'};

// A checksum that catches damaged entries, fast enough to run over megabytes at every start: four
// multiply-xorshift lanes over 8-byte words, then the tail bytes. The lanes start from the user's own key, so
// that an entry someone else made up does not pass for one of ours.
uint64_t Checksum(const uint8_t* data, size_t size, const DiskCache::Key& key) {
  uint64_t lane[4] = {0x9E3779B97F4A7C15ull ^ key[0], 0xC2B2AE3D27D4EB4Full ^ key[1],
                      0x165667B19E3779F9ull ^ key[2], 0x27D4EB2F165667C5ull ^ key[3]};
  auto mix = [](uint64_t h, uint64_t w) {
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
  };
  size_t i = 0;
  for (; i + 32 <= size; i += 32)
    for (int k = 0; k < 4; ++k) {
      uint64_t w;
      std::memcpy(&w, data + i + 8 * k, 8);
      lane[k] = mix(lane[k], w);
    }
  uint64_t h = mix(mix(mix(mix(size, lane[0]), lane[1]), lane[2]), lane[3]);
  for (; i < size; ++i) h = mix(h, data[i]);
  for (uint64_t k : key) h = mix(h, k);
  return h;
}

void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  // Lowest byte first whatever the machine: 258 is written as 2, 1 and six zeros, and Reader::U64
  // puts it together the same way.
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<uint8_t>& out, const std::string& s) {
  // The length goes first, so the text may hold any bytes and needs no terminator.
  PutU64(out, s.size());
  out.insert(out.end(), s.begin(), s.end());
}

// Reads from a byte buffer; any read past the end turns the reader bad and returns zeros.
struct Reader {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  // Stays false once a read fails, so callers can read several fields in a row and check once at
  // the end.
  bool ok = true;
  uint64_t U64() {
    if (!ok || bytes.size() - at < 8) return ok = false, 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(bytes[at + i]) << (8 * i);
    at += 8;
    return v;
  }
  std::string Text() {
    uint64_t n = U64();
    // Compares with the bytes that remain, because at + n could wrap around when a damaged entry
    // holds a huge length.
    if (!ok || bytes.size() - at < n) return ok = false, std::string();
    std::string s(bytes.begin() + long(at), bytes.begin() + long(at + n));
    at += n;
    return s;
  }
};

// An entry or key file as the cache may trust it: a regular file of this user's, not a link, within limit.
bool ReadOwn(const std::string& path, size_t limit, std::vector<uint8_t>& out) {
  std::string ignored;
  if (!Files::Read(path, limit, out, ignored, Files::Links::Refuse)) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

// A file of this user's alone, written whole under a temporary name and renamed over path.
bool WriteOwn(const std::string& path, const std::vector<uint8_t>& head, const std::vector<uint8_t>& bytes) {
  // A name of this process's own, renamed over the entry once complete, so runs side by side never mix.
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  auto put = [fd](const std::vector<uint8_t>& b) {
    for (size_t done = 0; done < b.size();) {
      const ssize_t n = ::write(fd, b.data() + done, b.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  };
  bool ok = put(head) && put(bytes);
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// The folder made if missing; a folder others may write into, or of another user, keeps nothing.
bool UsableFolder(const std::string& folder) {
  std::string ignored;
  if (!Files::MakeFolders(folder, ignored)) return false;
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  // Left open by an older run under a lax umask: closed again, so nobody else can plant entries.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

#if defined(__linux__)
// The NT_GNU_BUILD_ID note of the main program, as hex.
std::string GnuBuildId() {
  std::string id;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) -> int {
        auto& out = *static_cast<std::string*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          const auto* p = reinterpret_cast<const uint8_t*>(info->dlpi_addr + ph.p_vaddr);
          const uint8_t* end = p + ph.p_memsz;
          while (p + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
            const uint8_t* name = p + sizeof(ElfW(Nhdr));
            const uint8_t* desc = name + ((note->n_namesz + 3) & ~3u);
            if (desc + note->n_descsz > end) break;
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
              static const char* hex = "0123456789abcdef";
              for (uint32_t k = 0; k < note->n_descsz; ++k) {
                out.push_back(hex[desc[k] >> 4]);
                out.push_back(hex[desc[k] & 15]);
              }
              return 1;
            }
            p = desc + ((note->n_descsz + 3) & ~3u);
          }
        }
        return 1;  // only the first entry is the main program
      },
      &id);
  return id;
}
#endif

}  // namespace

DiskCache::DiskCache(std::string folder, std::string stamp)
    : folder_(std::move(folder)), stamp_(std::move(stamp)) {}

std::string DiskCache::DefaultPath() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/trivane";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/trivane";
  return {};
}

std::string DiskCache::BuildStamp() {
#if defined(__EMSCRIPTEN__)
  // The page names its build: a hash of its program file, written in when it is linked.
  const char* build = std::getenv("TRIVANE_BUILD");
  if (build && *build) return std::string("build ") + build;
#elif defined(__linux__)
  std::string id = GnuBuildId();
  if (!id.empty()) return "build-id " + id;
  struct stat st {};
  // Without a build id, the size and modification time of the running program stand for the build.
  if (::stat("/proc/self/exe", &st) == 0)
    return "exe " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
#endif
  return {};
}

DiskCache DiskCache::ForThisBuild(const std::string& folder) {
  std::string stamp = BuildStamp();
  return DiskCache(stamp.empty() ? std::string() : folder, stamp);
}

std::string DiskCache::PathOf(const std::string& key) const {
  std::string name;
  // Replacing other characters keeps a slash in the key from changing the folder. "a/b" and "a_b"
  // then share one file, but Read compares the stored key, so they replace each other and are
  // never mixed up.
  for (char c : key) name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return folder_ + "/" + name + ".cache";
}

bool DiskCache::Read(const std::string& key, const std::string& recipe, std::vector<uint8_t>& out) const {
  if (folder_.empty() || !LoadKey()) return false;
  std::vector<uint8_t> file;
  if (!ReadOwn(PathOf(key), MaxEntryBytes, file) || file.size() < sizeof Magic ||
      std::memcmp(file.data(), Magic, sizeof Magic))
    return false;
  Reader r{file, sizeof Magic};
  std::string stamp = r.Text(), kept = r.Text(), recipeKept = r.Text();
  uint64_t size = r.U64(), sum = r.U64();
  if (!r.ok || stamp != stamp_ || kept != key || recipeKept != recipe || file.size() - r.at != size ||
      Checksum(file.data() + r.at, size, key_) != sum)
    return false;
  // The payload moved to the front in place: no second copy of megabytes of pixels.
  file.erase(file.begin(), file.begin() + long(r.at));
  out = std::move(file);
  return true;
}

bool DiskCache::Write(const std::string& key, const std::string& recipe,
                      const std::vector<uint8_t>& bytes) const {
  if (folder_.empty() || !LoadKey()) return false;
  std::vector<uint8_t> head(Magic, Magic + sizeof Magic);
  PutText(head, stamp_);
  PutText(head, key);
  PutText(head, recipe);
  PutU64(head, bytes.size());
  PutU64(head, Checksum(bytes.data(), bytes.size(), key_));
  // What would be refused as damaged when read is not worth writing.
  return head.size() + bytes.size() <= MaxEntryBytes && WriteOwn(PathOf(key), head, bytes);
}

bool DiskCache::LoadKey() const {
  if (keyState_ != 0) return keyState_ > 0;
  keyState_ = -1;
  if (!UsableFolder(folder_)) return false;
  const std::string path = folder_ + "/key";
  std::vector<uint8_t> kept;
  struct stat st {};
  if (!ReadOwn(path, sizeof key_, kept) || kept.size() != sizeof key_ || ::lstat(path.c_str(), &st) != 0 ||
      (st.st_mode & 077) != 0) {
    // Missing, or not one only this user could have made: a new key, which turns every entry made under
    // the old one into a miss.
    kept.resize(sizeof key_);
    if (::getentropy(kept.data(), kept.size()) != 0 || !WriteOwn(path, {}, kept)) return false;
  }
  std::memcpy(key_.data(), kept.data(), sizeof key_);
  keyState_ = 1;
  return true;
}

ImageData DiskCache::Image(const std::string& key, const std::string& recipe,
                           const std::function<ImageData()>& make) const {
  std::vector<uint8_t> bytes;
  if (Read(key, recipe, bytes)) {
    Reader r{bytes};
    ImageData image;
    image.name = r.Text();
    uint64_t w = r.U64(), h = r.U64();
    // Limiting each side to 32768 keeps w * h * 4 at 2^32 or less, so the 64-bit product cannot
    // wrap and match by accident.
    if (r.ok && w <= 1u << 15 && h <= 1u << 15 && bytes.size() - r.at == w * h * 4) {
      image.width = int(w);
      image.height = int(h);
      bytes.erase(bytes.begin(), bytes.begin() + long(r.at));
      image.rgba = std::move(bytes);
      return image;
    }
  }
  ImageData image = make();
  // An image whose pixel count does not match its sizes still goes back to the caller, but is not
  // stored.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
    return image;  // nothing worth keeping
  bytes.clear();
  PutText(bytes, image.name);
  PutU64(bytes, uint64_t(image.width));
  PutU64(bytes, uint64_t(image.height));
  bytes.insert(bytes.end(), image.rgba.begin(), image.rgba.end());
  // A failed write does not affect the result: the image is returned anyway, and the warning
  // appears once per process instead of for each image.
  if (!folder_.empty() && !Write(key, recipe, bytes)) {
    static bool warned = false;
    if (!warned) Log::Warning("cache folder " + folder_ + " not written: made images are not kept");
    warned = true;
  }
  return image;
}

}  // namespace Ostrel::Engine
