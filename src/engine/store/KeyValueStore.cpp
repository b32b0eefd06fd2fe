// The store's SQLite side: one table of key to integer or text, every write synced before it returns, and
// writes that failed kept until they can be made.
#include "engine/store/KeyValueStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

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

// Values kept from a database whose layout is not ours; more than the game ever stores is not ours either.
constexpr int MaxSalvagedValues = 10000;

enum class Outcome { Ok, Damaged, Failed };

bool IsDamage(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// A short reason a write failed, for people: the two common causes by name, else SQLite's own text.
std::string Reason(sqlite3* db, int code) {
  int primary = code & 0xff;
  // The system error is only about this failure for codes that come from a file operation.
  bool fromFile = primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
  int sys = db && fromFile ? sqlite3_system_errno(db) : 0;
  if (primary == SQLITE_FULL || sys == ENOSPC || sys == EDQUOT) return "the disk is full";
  if (primary == SQLITE_READONLY || sys == EROFS || sys == EACCES || sys == EPERM)
    return "the saved data is read-only";
  if (sys == EFBIG) return "the file size limit is reached";
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
}

// The reason with SQLite's own words after it, when they add something.
std::string Detailed(sqlite3* db, int code) {
  std::string reason = Reason(db, code);
  std::string own = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return own == reason ? reason : reason + " (" + own + ")";
}

// True for a missing or empty file (SQLite makes a new database there) and for one that starts like a
// database.
// Empty when the file can be ours: absent, empty, or an SQLite database in a format this SQLite writes;
// else why it is not.
std::string HeaderProblem(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};  // Missing, or not readable: SQLite reports the latter itself.
  static constexpr char Magic[] = "SQLite format 3";  // With its terminating zero: the first 16 bytes.
  unsigned char header[100];
  file.read(reinterpret_cast<char*>(header), sizeof header);
  std::streamsize n = file.gcount();
  if (n == 0) return {};
  if (n != sizeof header || std::memcmp(header, Magic, sizeof Magic) != 0) return "not a database";
  // Bytes 18 and 19 are the format versions needed to write and to read; above 2, SQLite opens the file
  // read-only or not at all, and the game never writes such a file.
  if (header[18] > 2 || header[19] > 2) return "a database format newer than the game's";
  return {};
}

// Empty when the database and its companions are regular files or absent; else what stands in the way.
std::string NotAFile(const std::string& dbPath) {
  std::string paths[] = {dbPath, dbPath + CompanionSuffixes[0], dbPath + CompanionSuffixes[1],
                         dbPath + CompanionSuffixes[2]};
  for (const std::string& p : paths) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) continue;  // Absent, or reported by SQLite when it matters.
    if (S_ISDIR(st.st_mode)) return p + " is a directory, not a file";
    if (!S_ISREG(st.st_mode)) return p + " is not a regular file";
  }
  return {};
}

// Made 0600 before SQLite makes it (0644 less the umask): the journal files SQLite adds take the database's
// mode. Companions an earlier run left without write access for their owner (SQLite gives them the mode of a
// read-only database) would keep the database read-only after it is writable again: they get it back.
void PrepareFiles(const std::string& dbPath) {
  const int fd = ::open(dbPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  if (::access(dbPath.c_str(), W_OK) != 0) return;
  for (const char* suffix : CompanionSuffixes) {
    const std::string p = dbPath + suffix;
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 0600) != 0600)
      ::chmod(p.c_str(), 0600);
  }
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

bool NameFree(const std::string& candidate, bool withMain) {
  if (withMain && Exists(candidate)) return false;
  for (const char* suffix : CompanionSuffixes)
    if (Exists(candidate + suffix)) return false;
  return true;
}

// Moves the database and its companion files to the first <db>.corrupt-<N> whose names are all free.
bool MoveAside(const std::string& dbPath, std::string& asidePath, std::string& error) {
  for (int n = 1; n < 100000; ++n) {
    std::string candidate = dbPath + ".corrupt-" + std::to_string(n);
    if (!NameFree(candidate, true)) continue;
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

// Companion files without their database are what an interrupted move aside leaves behind; SQLite would
// otherwise read a stale log into a new database or drop it. They join the last database moved aside when
// its names for them are free, else they get a number of their own. Empty aside when there were none.
bool MoveOrphansAside(const std::string& dbPath, std::string& asidePath, std::string& error) {
  if (Exists(dbPath)) return true;
  bool any = false;
  for (const char* suffix : CompanionSuffixes) any = any || Exists(dbPath + suffix);
  if (!any) return true;
  // A move aside takes the first number with every name free, so the interrupted one is the last database
  // before that number.
  int last = 0, n = 1;
  for (; n < 100000 && !NameFree(dbPath + ".corrupt-" + std::to_string(n), true); ++n)
    if (Exists(dbPath + ".corrupt-" + std::to_string(n))) last = n;
  std::string target = dbPath + ".corrupt-" + std::to_string(n);
  if (last > 0) {
    std::string candidate = dbPath + ".corrupt-" + std::to_string(last);
    bool free = true;
    for (const char* suffix : CompanionSuffixes)
      free = free && (!Exists(dbPath + suffix) || !Exists(candidate + suffix));
    if (free) target = candidate;
  }
  if (n >= 100000) target.clear();
  if (target.empty()) {
    error = "no free name to keep the leftover files of " + dbPath + " aside";
    return false;
  }
  for (const char* suffix : CompanionSuffixes) {
    if (Exists(dbPath + suffix) && !MoveNoReplace(dbPath + suffix, target + suffix, error)) return false;
  }
  asidePath = target;
  return true;
}

struct Attempt {
  Outcome outcome = Outcome::Ok;
  std::string reason;
};

Attempt Fail(sqlite3* db, int code) {
  return {IsDamage(code) ? Outcome::Damaged : Outcome::Failed, Detailed(db, code)};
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

// What the schema holds: nothing yet, exactly our table, or something else (with what, and whether a plain
// table `entries` with `key` and `value` columns is there to read values from).
struct Layout {
  bool empty = true;
  bool ours = true;
  std::string foreign;
  bool readable = false;
};

int ReadLayout(sqlite3* db, Layout& layout) {
  int code = SQLITE_OK;
  Statement s = Prepare(db, "SELECT type, name, sql FROM sqlite_schema", code);
  if (code != SQLITE_OK) return code;
  bool table = false, plainTable = false;
  while ((code = sqlite3_step(s.get())) == SQLITE_ROW) {
    layout.empty = false;
    std::string type = ColumnText(s.get(), 0), name = ColumnText(s.get(), 1), sql = ColumnText(s.get(), 2);
    if (type == "table" && name == "entries") {
      table = true;
      plainTable = sql.rfind("CREATE TABLE", 0) == 0;
      if (!plainTable && layout.foreign.empty()) layout.foreign = "entries is a virtual table";
    } else if (type == "index" && name.rfind("sqlite_autoindex_entries_", 0) == 0) {
      // SQLite's own index for a primary key.
    } else if (layout.foreign.empty()) {
      layout.foreign = (name == "entries" ? "entries is a " : "it holds the " + type + " ") +
                       (name == "entries" ? type : Log::Excerpt(name));
    }
  }
  if (code != SQLITE_DONE) return code;
  if (layout.empty) return SQLITE_OK;
  if (!table && layout.foreign.empty()) layout.foreign = "it has no table entries";

  if (plainTable) {
    // Our table: exactly a text primary key `key` and an untyped `value`, so values keep their own type.
    Statement columns = Prepare(db, "SELECT name, type, pk FROM pragma_table_xinfo('entries')", code);
    if (code != SQLITE_OK) return code;
    int count = 0;
    bool key = false, value = false, shape = true;
    while ((code = sqlite3_step(columns.get())) == SQLITE_ROW) {
      ++count;
      std::string name = ColumnText(columns.get(), 0), type = ColumnText(columns.get(), 1);
      int pk = sqlite3_column_int(columns.get(), 2);
      if (name == "key") {
        key = true;
        shape = shape && pk == 1 && sqlite3_stricmp(type.c_str(), "TEXT") == 0;
      } else if (name == "value") {
        value = true;
        shape = shape && pk == 0 && type.empty();
      }
    }
    if (code != SQLITE_DONE) return code;
    layout.readable = key && value;
    if (!(key && value && shape && count == 2) && layout.foreign.empty())
      layout.foreign = "the table entries has other columns or keys";
  }
  layout.ours = layout.foreign.empty();
  return SQLITE_OK;
}

// Reads key and value pairs (integers and text only) from `select`; false when the step failed.
template <class Map>
int ReadValues(sqlite3_stmt* select, Map& values, int& ignored, int limit) {
  int code;
  int taken = 0;
  // Text larger than the game ever writes, alone or all together, is not its own: left on disk, never held.
  std::size_t budget = KeyValueStore::MaxTextBytesRead;
  while ((code = sqlite3_step(select)) == SQLITE_ROW) {
    const std::size_t keyBytes = std::size_t(sqlite3_column_bytes(select, 0));
    const std::size_t textBytes =
        sqlite3_column_type(select, 1) == SQLITE_TEXT ? std::size_t(sqlite3_column_bytes(select, 1)) : 0;
    const std::size_t bytes = keyBytes + textBytes;
    if (sqlite3_column_type(select, 0) != SQLITE_TEXT || ++taken > limit ||
        keyBytes > KeyValueStore::MaxKeyBytes || textBytes > KeyValueStore::MaxTextBytes || bytes > budget) {
      ++ignored;
      continue;
    }
    budget -= bytes;
    std::string key = ColumnText(select, 0);
    switch (sqlite3_column_type(select, 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(select, 1);
        values[key] = static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
        break;
      }
      case SQLITE_TEXT:
        values[key] = ColumnText(select, 1);
        break;
      default:
        ++ignored;
    }
  }
  return code;
}

}  // namespace

struct KeyValueStore::Database {
  Connection connection;
  Statement upsert;
  Statement remove;
  bool readOnly = false;

  // Opens and checks the file; values it holds go to `values`. A file laid out by something else is
  // Damaged, with whatever could be read of it in `salvaged`.
  Attempt Open(const std::string& path, std::map<std::string, Value, std::less<>>& values,
               std::map<std::string, Value, std::less<>>& salvaged);
  // Statements first: the connection closes only once nothing refers to it.
  void Reset() {
    remove.reset();
    upsert.reset();
    connection.reset();
  }
  // Writes every pending set and delete in one transaction; on failure nothing of it is written and
  // `reason` and `detail` say why.
  bool WriteAll(const std::map<std::string, std::optional<Value>, std::less<>>& pending, std::string& reason,
                std::string& detail);
};

Attempt KeyValueStore::Database::Open(const std::string& path,
                                      std::map<std::string, Value, std::less<>>& values,
                                      std::map<std::string, Value, std::less<>>& salvaged) {
  // SQLite would rebuild the -shm index beside a file it cannot read; checking the header first leaves a
  // foreign file and everything next to it exactly as found.
  if (std::string problem = HeaderProblem(path); !problem.empty()) return {Outcome::Damaged, problem};
  PrepareFiles(path);
  sqlite3* raw = nullptr;
  int code = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  connection.reset(raw);
  if (code != SQLITE_OK) return Fail(raw, code);
  sqlite3* db = raw;
  sqlite3_extended_result_codes(db, 1);
  // Nobody else should hold the file (the data folder is locked); the wait only rides out an outside reader.
  sqlite3_busy_timeout(db, 250);
  // SQLite falls back to reading when the file cannot be opened for writing.
  readOnly = sqlite3_db_readonly(db, "main") == 1;

  auto damaged = [&](std::string reason) {
    // Leave the damaged file and its write-ahead log exactly as found: no checkpoint on the way out.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return Attempt{Outcome::Damaged, std::move(reason)};
  };
  auto failed = [&](int failure) {
    Attempt a = Fail(db, failure);
    return a.outcome == Outcome::Damaged ? damaged(a.reason) : a;
  };

  // The checks come before anything that writes, so a damaged file is kept as it was found.
  std::string verdict;
  if ((code = Run(db, "PRAGMA quick_check", &verdict)) != SQLITE_OK) {
    // On this first read, a plain error is about the file's own content (a header asking for a schema format
    // SQLite does not know, for one), and so is running out of memory on a small file (a cut-short page that
    // claims a huge record); trouble with the disk or access has codes of its own.
    if ((code & 0xff) == SQLITE_ERROR || (code & 0xff) == SQLITE_NOMEM) return damaged(sqlite3_errmsg(db));
    return failed(code);
  }
  if (verdict != "ok") {
    // SQLite's report runs over several lines; the warning about it is one.
    for (char& c : verdict)
      if (c == '\n') c = ' ';
    return damaged("integrity check failed: " + Log::Excerpt(verdict, 200));
  }
  Layout layout;
  if ((code = ReadLayout(db, layout)) != SQLITE_OK) return failed(code);
  if (!layout.ours) {
    if (layout.readable) {
      Statement select = Prepare(db, "SELECT key, value FROM entries", code);
      int ignored = 0;
      if (code == SQLITE_OK && ReadValues(select.get(), salvaged, ignored, MaxSalvagedValues) != SQLITE_DONE)
        salvaged.clear();
    }
    return damaged("not the game's layout: " + layout.foreign);
  }

  if (!readOnly) {
    if ((code = Run(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return failed(code);
    // The value column has no declared type, so SQLite keeps each value's own type (integer or text).
    code = Run(
        db,
        "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
    if (code != SQLITE_OK) return failed(code);
  }
  if ((code = Run(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) return failed(code);
  // Nothing to read, and nothing can be written until it opens again.
  if (layout.empty && readOnly) return {};

  Statement select = Prepare(db, "SELECT key, value FROM entries", code);
  if (code != SQLITE_OK) return failed(code);
  int ignored = 0;
  if ((code = ReadValues(select.get(), values, ignored, INT_MAX)) != SQLITE_DONE) return failed(code);
  if (ignored > 0)
    Log::Warning(std::to_string(ignored) + " saved values of an unknown type or size in " + path +
                 " ignored");
  if (readOnly) return {};

  upsert = Prepare(db,
                   "INSERT INTO entries (key, value) VALUES (?1, ?2) "
                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                   code, true);
  if (code != SQLITE_OK) return failed(code);
  remove = Prepare(db, "DELETE FROM entries WHERE key = ?1", code, true);
  if (code != SQLITE_OK) return failed(code);
  return {};
}

bool KeyValueStore::Database::WriteAll(
    const std::map<std::string, std::optional<Value>, std::less<>>& pending, std::string& reason,
    std::string& detail) {
  sqlite3* db = connection.get();
  auto fail = [&](int code) {
    reason = Reason(db, code);
    detail = Detailed(db, code);
    // SQLite ends some failed transactions itself (a full disk among them); end any it left open.
    if (!sqlite3_get_autocommit(db)) Run(db, "ROLLBACK");
    return false;
  };
  if (readOnly || !upsert || !remove) {
    reason = detail = "the saved data is read-only";
    return false;
  }
  int code = Run(db, "BEGIN IMMEDIATE");
  if (code != SQLITE_OK) return fail(code);
  for (const auto& [key, value] : pending) {
    sqlite3_stmt* s = value ? upsert.get() : remove.get();
    code = BindText(s, 1, key);
    if (code == SQLITE_OK && value) {
      const int* number = std::get_if<int>(&*value);
      code = number ? sqlite3_bind_int(s, 2, *number) : BindText(s, 2, std::get<std::string>(*value));
    }
    if (code == SQLITE_OK) code = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (code != SQLITE_DONE) return fail(code);
  }
  code = Run(db, "COMMIT");
  if (code != SQLITE_OK) return fail(code);
  return true;
}

namespace {
KeyValueStore::LastingCopy lastingCopy;
}

void KeyValueStore::SetLastingCopy(LastingCopy copy) { lastingCopy = copy; }

bool KeyValueStore::IsSaved() const {
  return pending_.empty() && (!lastingCopy.taken || lastingCopy.taken());
}

const std::string& KeyValueStore::SaveError() const {
  return saveError_.empty() && lastingCopy.error ? lastingCopy.error() : saveError_;
}

KeyValueStore::KeyValueStore() = default;
KeyValueStore::~KeyValueStore() { Close(); }

bool KeyValueStore::Open(const std::string& dataDir, std::string& error) {
  Close();
  values_.clear();
  pending_.clear();
  saveError_.clear();
  loggedReason_.clear();
  filePath_.clear();
  std::string path = dataDir + "/" + FileName;
  if (std::string inTheWay = NotAFile(path); !inTheWay.empty()) {
    error = "cannot open saved data " + path + ": " + inTheWay;
    return false;
  }
  std::string leftovers, moveError;
  if (!MoveOrphansAside(path, leftovers, moveError)) {
    error = "cannot open saved data " + path + ": " + moveError;
    return false;
  }
  if (!leftovers.empty())
    Log::Warning("leftover files of saved data " + path + " without the database itself were kept as " +
                 leftovers + "-*");

  auto db = std::make_unique<Database>();
  std::map<std::string, Value, std::less<>> salvaged;
  auto attempt = [&]() {
    Attempt a = db->Open(path, values_, salvaged);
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
    std::string aside;
    if (!MoveAside(path, aside, moveError)) {
      error = "saved data " + path + " is unreadable (" + first.reason + ") and " + moveError;
      return false;
    }
    Log::Warning("saved data " + path + " was unreadable (" + first.reason + "); kept it as " + aside +
                 (salvaged.empty() ? " and started again from defaults"
                                   : " and started again with the " + std::to_string(salvaged.size()) +
                                         " values it held"));
    std::map<std::string, Value, std::less<>> none;
    Attempt fresh = db->Open(path, values_, none);
    if (fresh.outcome != Outcome::Ok) {
      db->Reset();
      error = "cannot create saved data " + path + ": " + fresh.reason;
      return false;
    }
  }
  db_ = std::move(db);
  filePath_ = path;
  if (db_->readOnly) {
    saveError_ = "the saved data is read-only";
    loggedReason_ = saveError_;
    Log::Warning("saved data " + path + " is read-only: progress will not be saved until it can be written");
  }
  for (auto& [key, value] : salvaged) Write(key, std::move(value), nullptr);
  return true;
}

void KeyValueStore::Close() {
  if (db_) Flush();
  db_.reset();
}

bool KeyValueStore::IsOpen() const { return db_ != nullptr; }

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  // Text where a number belongs (put there by another program, say) is not taken for one, but said once.
  if (warnedKeys_.insert(std::string(key)).second)
    Log::Warning("saved value " + std::string(key) + " is the text \"" +
                 Log::Excerpt(std::get<std::string>(it->second), 40) +
                 "\", not a number: " + std::to_string(defaultValue) + " is used instead");
  return defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

bool KeyValueStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

bool KeyValueStore::SetInt(std::string_view key, int value, std::string* error) {
  return Fits(key, {}, error) && Write(key, value, error);
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value, std::string* error) {
  return Fits(key, value, error) && Write(key, std::string(value), error);
}

bool KeyValueStore::Fits(std::string_view key, std::string_view text, std::string* error) {
  if (key.size() <= MaxKeyBytes && text.size() <= MaxTextBytes) return true;
  const std::string why =
      key.size() > MaxKeyBytes
          ? "a key of " + std::to_string(key.size()) + " bytes is longer than " + std::to_string(MaxKeyBytes)
          : "a value of " + std::to_string(text.size()) + " bytes is longer than " +
                std::to_string(MaxTextBytes);
  if (error)
    *error = why;
  else
    Log::Error("not saved: " + why);
  return false;
}

bool KeyValueStore::DeleteKey(std::string_view key) { return Write(key, std::nullopt, nullptr); }

bool KeyValueStore::Write(std::string_view key, std::optional<Value> value, std::string* error) {
  // What the key held and what of it waited, so a caller that takes the failure can have it undone.
  std::optional<Value> held;
  std::optional<std::optional<Value>> waited;
  auto it = values_.find(key);
  if (it != values_.end()) held = it->second;
  if (value) {
    if (it == values_.end()) it = values_.emplace(std::string(key), Value{}).first;
    it->second = *value;
  } else if (it != values_.end()) {
    values_.erase(it);
  }
  if (!db_) return true;
  auto p = pending_.find(key);
  if (p == pending_.end())
    p = pending_.emplace(std::string(key), std::nullopt).first;
  else
    waited = p->second;
  p->second = std::move(value);
  if (batchDepth_ > 0) return true;
  return WriteWaiting(key, error, held, waited);
}

void KeyValueStore::EndBatch() {
  if (!pending_.empty()) WriteWaiting(pending_.begin()->first, nullptr, std::nullopt, std::nullopt);
}

bool KeyValueStore::WriteWaiting(std::string_view key, std::string* error, std::optional<Value> held,
                                 std::optional<std::optional<Value>> waited) {
  std::size_t before = pending_.size();
  if (Flush()) return true;
  std::string why = "could not save \"" + Log::Excerpt(key) + "\" to " + filePath_ + ": " + lastDetail_;
  if (error) {
    *error = std::move(why);
    if (held)
      values_.insert_or_assign(std::string(key), std::move(*held));
    else if (auto v = values_.find(key); v != values_.end())
      values_.erase(v);
    if (waited)
      pending_.insert_or_assign(std::string(key), std::move(*waited));
    else
      pending_.erase(pending_.find(key));
    if (pending_.empty()) saveError_ = db_->readOnly ? "the saved data is read-only" : std::string();
  } else if (loggedReason_ != saveError_) {
    // Logged for the write that met a new failure; the values keep waiting quietly after that.
    loggedReason_ = saveError_;
    Log::Error(why + (before > 1 ? "; " + std::to_string(before) + " values wait" : "; it waits") +
               " to be saved once writing works again");
  }
  return false;
}

bool KeyValueStore::Flush() {
  lastAttempt_ = now_;
  if (pending_.empty()) return true;
  if (!db_) return false;
  if (db_->readOnly && !Reconnect()) {
    saveError_ = lastDetail_ = "the saved data is read-only";
    return false;
  }
  std::string reason, detail;
  if (!db_->WriteAll(pending_, reason, detail)) {
    saveError_ = reason;
    lastDetail_ = detail;
    return false;
  }
  if (!loggedReason_.empty())
    Log::Info("saved progress to " + filePath_ + " again (" + std::to_string(pending_.size()) +
              " waiting values written)");
  pending_.clear();
  saveError_.clear();
  loggedReason_.clear();
  return true;
}

bool KeyValueStore::Reconnect() {
  auto fresh = std::make_unique<Database>();
  std::map<std::string, Value, std::less<>> ignored, salvaged;
  Attempt a = fresh->Open(filePath_, ignored, salvaged);
  if (a.outcome != Outcome::Ok || fresh->readOnly) return false;
  db_ = std::move(fresh);
  return true;
}

bool KeyValueStore::Retry() { return Flush(); }

void KeyValueStore::Tick(double now) {
  now_ = now;
  if (!pending_.empty() && now - lastAttempt_ >= RetrySeconds) Flush();
}

std::vector<std::string> KeyValueStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& entry : values_) keys.push_back(entry.first);
  return keys;
}

}  // namespace Ostrel::Engine
