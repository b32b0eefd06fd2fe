// The store's SQLite side: one table of key to integer or text, every write synced before it returns.
#include "engine/store/KeyValueStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"

namespace Ostrel::Engine {
namespace {

struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The extra files SQLite may keep beside a database; they belong to it and move with it.
const char* const CompanionSuffixes[] = {"-wal", "-shm", "-journal"};

enum class Outcome { Ok, Damaged, Failed };

bool IsDamage(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// True for a missing or empty file (SQLite makes a new database there) and for one that starts like a
// database.
bool HasDatabaseHeader(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return true;  // Missing, or not readable: SQLite reports the latter itself.
  static constexpr char Magic[] = "SQLite format 3";  // With its terminating zero: the first 16 bytes.
  char header[100];
  file.read(header, sizeof header);
  std::streamsize n = file.gcount();
  return n == 0 || (n == sizeof header && std::memcmp(header, Magic, sizeof Magic) == 0);
}

// Renames without ever replacing an existing file.
bool MoveNoReplace(const std::string& from, const std::string& to, std::string& error) {
#ifdef RENAME_NOREPLACE
  int rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#else
  int rc = (errno = ENOSYS, -1);  // a C library without renameat2 (the browser build's)
#endif
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // File systems without RENAME_NOREPLACE; the data folder lock keeps anyone else from racing us here.
    rc = Exists(to) ? (errno = EEXIST, -1) : ::rename(from.c_str(), to.c_str());
  }
  if (rc != 0) {
    error = "cannot move " + from + " to " + to + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Moves the database and its companion files to the first <db>.corrupt-<N> whose names are all free.
bool MoveAside(const std::string& dbPath, std::string& asidePath, std::string& error) {
  for (int n = 1; n < 100000; ++n) {
    std::string candidate = dbPath + ".corrupt-" + std::to_string(n);
    bool free = !Exists(candidate);
    for (const char* suffix : CompanionSuffixes) free = free && !Exists(candidate + suffix);
    if (!free) continue;
    if (!MoveNoReplace(dbPath, candidate, error)) return false;
    for (const char* suffix : CompanionSuffixes) {
      if (Exists(dbPath + suffix) && !MoveNoReplace(dbPath + suffix, candidate + suffix, error)) return false;
    }
    asidePath = candidate;
    return true;
  }
  error = "no free name to keep damaged " + dbPath + " aside";
  return false;
}

struct Attempt {
  Outcome outcome = Outcome::Ok;
  std::string reason;
};

Attempt Fail(sqlite3* db, int code) {
  std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return {IsDamage(code) ? Outcome::Damaged : Outcome::Failed, message};
}

// Persistent statements are the ones kept for the life of the connection.
Statement Prepare(sqlite3* db, const char* sql, int& code, bool persistent = false) {
  sqlite3_stmt* raw = nullptr;
  code = sqlite3_prepare_v3(db, sql, -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &raw, nullptr);
  return Statement(raw);
}

// Runs a statement to its end; the first column of the first row, if any, goes to firstValue.
int Run(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
  int code = SQLITE_OK;
  Statement s = Prepare(db, sql, code);
  if (code != SQLITE_OK) return code;
  bool first = true;
  while ((code = sqlite3_step(s.get())) == SQLITE_ROW) {
    if (first && firstValue) {
      const unsigned char* text = sqlite3_column_text(s.get(), 0);
      *firstValue = text ? reinterpret_cast<const char*>(text) : "";
    }
    first = false;
  }
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

std::string ColumnText(sqlite3_stmt* s, int column) {
  const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
}

// An empty view may carry a null pointer, which SQLite would store as NULL instead of empty text.
int BindText(sqlite3_stmt* s, int index, std::string_view text) {
  return sqlite3_bind_text(s, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                           SQLITE_STATIC);
}

}  // namespace

struct KeyValueStore::Database {
  Connection connection;
  Statement upsert;
  Statement remove;

  Attempt Open(const std::string& path, std::map<std::string, Value, std::less<>>& values);
  // Statements first: the connection closes only once nothing refers to it.
  void Reset() {
    remove.reset();
    upsert.reset();
    connection.reset();
  }
  // Steps a bound statement once and makes it ready for reuse; the error text when it did not finish.
  bool Execute(sqlite3_stmt* s, int bindCode, std::string& message);
};

Attempt KeyValueStore::Database::Open(const std::string& path,
                                      std::map<std::string, Value, std::less<>>& values) {
  // SQLite would rebuild the -shm index beside a file it cannot read; checking the header first leaves a
  // foreign file and everything next to it exactly as found.
  if (!HasDatabaseHeader(path)) return {Outcome::Damaged, "not a database"};
  sqlite3* raw = nullptr;
  int code = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  connection.reset(raw);
  if (code != SQLITE_OK) return Fail(raw, code);
  sqlite3* db = raw;
  sqlite3_extended_result_codes(db, 1);
  // Nobody else should hold the file (the data folder is locked); the wait only rides out an outside reader.
  sqlite3_busy_timeout(db, 250);

  // The check comes before anything that writes, so a damaged file is kept as it was found.
  std::string verdict;
  if ((code = Run(db, "PRAGMA quick_check", &verdict)) != SQLITE_OK) return Fail(db, code);
  if (verdict != "ok") return {Outcome::Damaged, "integrity check failed: " + verdict};

  if ((code = Run(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return Fail(db, code);
  if ((code = Run(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return Fail(db, code);
  // The value column has no declared type, so SQLite keeps each value's own type (integer or text).
  code = Run(
      db, "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
  if (code != SQLITE_OK) return Fail(db, code);

  Statement select = Prepare(db, "SELECT key, value FROM entries", code);
  if (code != SQLITE_OK) {
    // A table of that name with other columns is not ours to use.
    if ((code & 0xff) == SQLITE_ERROR)
      return {Outcome::Damaged, std::string("unexpected layout: ") + sqlite3_errmsg(db)};
    return Fail(db, code);
  }
  int ignored = 0;
  while ((code = sqlite3_step(select.get())) == SQLITE_ROW) {
    std::string key = ColumnText(select.get(), 0);
    switch (sqlite3_column_type(select.get(), 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(select.get(), 1);
        values[key] = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
        break;
      }
      case SQLITE_TEXT:
        values[key] = ColumnText(select.get(), 1);
        break;
      default:
        ++ignored;
    }
  }
  if (code != SQLITE_DONE) return Fail(db, code);
  if (ignored > 0)
    Log::Warning(std::to_string(ignored) + " saved values of an unknown type in " + path + " ignored");

  upsert = Prepare(db,
                   "INSERT INTO entries (key, value) VALUES (?1, ?2) "
                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                   code, true);
  if (code != SQLITE_OK) return Fail(db, code);
  remove = Prepare(db, "DELETE FROM entries WHERE key = ?1", code, true);
  if (code != SQLITE_OK) return Fail(db, code);
  return {};
}

bool KeyValueStore::Database::Execute(sqlite3_stmt* s, int bindCode, std::string& message) {
  int code = bindCode == SQLITE_OK ? sqlite3_step(s) : bindCode;
  if (code != SQLITE_DONE) message = sqlite3_errmsg(connection.get());
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return code == SQLITE_DONE;
}

KeyValueStore::KeyValueStore() = default;
KeyValueStore::~KeyValueStore() { Close(); }

bool KeyValueStore::Open(const std::string& dataDir, std::string& error) {
  Close();
  values_.clear();
  filePath_.clear();
  std::string path = dataDir + "/" + FileName;
  auto db = std::make_unique<Database>();

  auto attempt = [&]() {
    Attempt a = db->Open(path, values_);
    if (a.outcome == Outcome::Damaged && db->connection) {
      // Leave the damaged file and its write-ahead log exactly as found: no checkpoint on the way out.
      sqlite3_db_config(db->connection.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    if (a.outcome != Outcome::Ok) {
      db->Reset();
      values_.clear();
    }
    return a;
  };

  Attempt first = attempt();
  if (first.outcome == Outcome::Failed) {
    error = "cannot open saved data " + path + ": " + first.reason;
    return false;
  }
  if (first.outcome == Outcome::Damaged) {
    std::string aside, moveError;
    if (!MoveAside(path, aside, moveError)) {
      error = "saved data " + path + " is unreadable (" + first.reason + ") and " + moveError;
      return false;
    }
    Log::Warning("saved data " + path + " was unreadable (" + first.reason + "); kept it as " + aside +
                 " and started again from defaults");
    Attempt fresh = attempt();
    if (fresh.outcome != Outcome::Ok) {
      error = "cannot create saved data " + path + ": " + fresh.reason;
      return false;
    }
  }
  db_ = std::move(db);
  filePath_ = path;
  return true;
}

void KeyValueStore::Close() { db_.reset(); }

bool KeyValueStore::IsOpen() const { return db_ != nullptr; }

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

bool KeyValueStore::SetInt(std::string_view key, int value, std::string* error) {
  return Write(key, value, error);
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value, std::string* error) {
  return Write(key, std::string(value), error);
}

bool KeyValueStore::Write(std::string_view key, Value value, std::string* error) {
  auto it = values_.find(key);
  if (it == values_.end()) it = values_.emplace(std::string(key), Value{}).first;
  it->second = std::move(value);
  if (!db_) return true;

  sqlite3_stmt* s = db_->upsert.get();
  int code = BindText(s, 1, key);
  if (code == SQLITE_OK) {
    const int* number = std::get_if<int>(&it->second);
    code = number ? sqlite3_bind_int(s, 2, *number) : BindText(s, 2, std::get<std::string>(it->second));
  }
  std::string message;
  if (db_->Execute(s, code, message)) return true;
  std::string why = "could not save \"" + std::string(key) + "\" to " + filePath_ + ": " + message;
  if (error)
    *error = std::move(why);
  else
    Log::Error(why);
  return false;
}

bool KeyValueStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
  if (!db_) return true;

  sqlite3_stmt* s = db_->remove.get();
  std::string message;
  if (db_->Execute(s, BindText(s, 1, key), message)) return true;
  Log::Error("could not delete \"" + std::string(key) + "\" from " + filePath_ + ": " + message);
  return false;
}

std::vector<std::string> KeyValueStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& entry : values_) keys.push_back(entry.first);
  return keys;
}

}  // namespace Ostrel::Engine
