// The persistent store of named integers and strings behind the saved progress and settings.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Ostrel::Engine {

// Reads come from an in-memory copy; every set or delete is written to the database before it returns. A
// write that fails (disk full, read-only file) is kept and written again with the next write, by Retry and
// every RetrySeconds of Tick, so nothing is lost once writing works again; until then IsSaved is false.
// Until Open succeeds (and after Close) the store lives in memory only, which is what tests and tools without
// a data folder get. A value keeps its type: GetInt on a string value returns the default, and the other way
// round.
class KeyValueStore {
 public:
  KeyValueStore();
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // Opens or creates <dataDir>/trivane.db and loads every value, replacing what the store held. A damaged
  // database, or one laid out by something else, is moved aside to trivane.db.corrupt-<N> with its companion
  // files (with a warning) and a fresh one is started, keeping the values a foreign layout still let us read.
  // False with one line in error when the folder or file cannot be used at all (missing folder, no access, a
  // directory in the way, a full disk); such a file is left where it is. A database that opens read-only is
  // used for reading, with one warning.
  bool Open(const std::string& dataDir, std::string& error);
  // Tries once more to write what is waiting, then closes the database; the values stay readable, later sets
  // stay in memory.
  void Close();
  bool IsOpen() const;
  // The database file of the last successful Open (empty before).
  const std::string& FilePath() const { return filePath_; }

  int GetInt(std::string_view key, int defaultValue) const;
  std::string GetString(std::string_view key, std::string_view defaultValue) const;
  bool HasKey(std::string_view key) const;
  // The new value is kept in memory at once so play goes on; true when it (and everything before it) is on
  // disk, or when there is no database; inside a Batch, true (the batch's end writes it). A failure is logged
  // once per reason and the value waits; when `error` is given, the failure is described there instead and
  // the write undone (the caller decides).
  bool SetInt(std::string_view key, int value, std::string* error = nullptr);
  bool SetString(std::string_view key, std::string_view value, std::string* error = nullptr);
  bool DeleteKey(std::string_view key);
  // Every key, sorted; for diagnostics.
  std::vector<std::string> Keys() const;

  // False while some set or delete is not on disk, or not yet taken by the lasting copy (below).
  bool IsSaved() const;
  // Why values are waiting, or why writes are known to fail (a read-only database): "the disk is full",
  // "the saved data is read-only", the database's or the lasting copy's own message. Empty when writing
  // works.
  const std::string& SaveError() const;

  // Where the database file is itself only on its way to the storage that lasts (the browser's), that
  // storage says whether it has taken every synced write, and why not when it failed (empty while a copy is
  // merely on its way). Set once for the process; the store is saved only when both are.
  struct LastingCopy {
    bool (*taken)() = nullptr;
    const std::string& (*error)() = nullptr;
  };
  static void SetLastingCopy(LastingCopy copy);
  // Writes whatever is waiting; true when nothing is left.
  bool Retry();
  // Called each frame with the game time: retries waiting values every RetrySeconds.
  void Tick(double now);

  // Changes that belong together (a price paid and what it bought) reach the disk together or not at all:
  // sets and deletes made while a Batch lives are written in one transaction when the outermost one ends.
  class Batch {
   public:
    explicit Batch(KeyValueStore& store) : store_(store) { ++store_.batchDepth_; }
    ~Batch() {
      if (--store_.batchDepth_ == 0) store_.EndBatch();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    KeyValueStore& store_;
  };

  static constexpr const char* FileName = "trivane.db";
  // The longest key and text value kept: a set beyond is refused, and a longer one on disk is ignored, as is
  // text on disk past MaxTextBytesRead in all.
  static constexpr std::size_t MaxKeyBytes = 256;
  static constexpr std::size_t MaxTextBytes = 256 * 1024;
  static constexpr std::size_t MaxTextBytesRead = 4 * 1024 * 1024;
  static constexpr double RetrySeconds = 3.0;

 private:
  using Value = std::variant<int, std::string>;
  struct Database;

  bool Write(std::string_view key, std::optional<Value> value, std::string* error);
  // False, with the reason in error (else logged), for a key or text longer than is kept.
  static bool Fits(std::string_view key, std::string_view text, std::string* error);
  bool Flush();
  bool Reconnect();
  void EndBatch();
  // Writes what waits; on failure `key` is the write to blame, undone when `error` takes the failure.
  bool WriteWaiting(std::string_view key, std::string* error, std::optional<Value> held,
                    std::optional<std::optional<Value>> waited);

  std::map<std::string, Value, std::less<>> values_;
  // Sets (a value) and deletes (none) not yet on disk, in key order; written together in one transaction.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  std::unique_ptr<Database> db_;
  std::string filePath_;
  std::string saveError_;
  std::string lastDetail_;    // the last failure in SQLite's words too, for the log
  std::string loggedReason_;  // the failure last logged, so a lasting one is logged once
  int batchDepth_ = 0;
  double now_ = 0;
  double lastAttempt_ = 0;
  mutable std::set<std::string, std::less<>> warnedKeys_;  // keys whose text was read as a number once
};

// What the layers above may do with the store: read, write and delete keys, batch changes that belong
// together, and learn why a save failed. Opening, closing, retrying and the disk's schedule stay with the
// app.
class KeyValues {
 public:
  explicit KeyValues(KeyValueStore& store) : store_(store) {}

  int GetInt(std::string_view key, int defaultValue) const { return store_.GetInt(key, defaultValue); }
  std::string GetString(std::string_view key, std::string_view defaultValue) const {
    return store_.GetString(key, defaultValue);
  }
  bool HasKey(std::string_view key) const { return store_.HasKey(key); }
  bool SetInt(std::string_view key, int value, std::string* error = nullptr) {
    return store_.SetInt(key, value, error);
  }
  bool SetString(std::string_view key, std::string_view value, std::string* error = nullptr) {
    return store_.SetString(key, value, error);
  }
  bool DeleteKey(std::string_view key) { return store_.DeleteKey(key); }
  const std::string& SaveError() const { return store_.SaveError(); }

  class Batch {
   public:
    explicit Batch(KeyValues values) : batch_(values.store_) {}

   private:
    KeyValueStore::Batch batch_;
  };

 private:
  KeyValueStore& store_;
};

}  // namespace Ostrel::Engine
