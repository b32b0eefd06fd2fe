// The persistent store of named integers and strings behind the saved progress and settings.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Ostrel::Engine {

// Reads come from an in-memory copy; every set or delete is written to the database before it returns.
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
  // database is moved aside to trivane.db.corrupt-<N> (with a warning) and a fresh one is started. False with
  // one line in error when the folder or file cannot be used at all (missing folder, no access, disk errors);
  // such a file is left where it is.
  bool Open(const std::string& dataDir, std::string& error);
  // Closes the database; the values already loaded stay readable, later sets stay in memory.
  void Close();
  bool IsOpen() const;
  // The database file of the last successful Open (empty before).
  const std::string& FilePath() const { return filePath_; }

  int GetInt(std::string_view key, int defaultValue) const;
  std::string GetString(std::string_view key, std::string_view defaultValue) const;
  bool HasKey(std::string_view key) const;
  // A failed write is logged as an error (or, when `error` is given, described there instead) and answers
  // false; the new value is kept in memory so play goes on. Without a database every write answers true.
  bool SetInt(std::string_view key, int value, std::string* error = nullptr);
  bool SetString(std::string_view key, std::string_view value, std::string* error = nullptr);
  bool DeleteKey(std::string_view key);
  // Every key, sorted; for diagnostics.
  std::vector<std::string> Keys() const;

  static constexpr const char* FileName = "trivane.db";

 private:
  using Value = std::variant<int, std::string>;
  struct Database;

  bool Write(std::string_view key, Value value, std::string* error);

  std::map<std::string, Value, std::less<>> values_;
  std::unique_ptr<Database> db_;
  std::string filePath_;
};

}  // namespace Ostrel::Engine
