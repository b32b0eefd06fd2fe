// Checks the saved store: defaults, reopening, value types, odd text, durability, damaged and foreign files,
// things in the way, and writes that fail and wait.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "e2e/DiskSupport.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "unit/ScratchFolder.h"

namespace Ostrel::Engine {
namespace {

using Testing::ReadFile;
using Testing::ScratchFolder;
using Testing::WriteFile;
using TrivaneE2e::NoFileWrites;

// Checks the store through real files in scratch folders, judging both what it returns and what it
// leaves on disk. A typical test prepares a folder, opens a store, changes values, lets it close
// and opens a second store on the same folder, because values still in the first store's memory
// prove nothing about the disk. Harder starting states come from raw bytes, direct SQL or a forked
// child that kills itself. The fixture captures log output in `lines`, which tests clear just
// before the step whose messages they count.
class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::SetCapture(&lines);
  }
  void TearDown() override {
    // The log was handed a pointer to a member, so it must let go before the fixture is destroyed.
    // Stores local to a test body are gone by now, so whatever they log while closing is still
    // captured.
    Log::SetCapture(nullptr);
    Log::SetEcho(true);
  }

  // A failed ASSERT leaves just this helper: the test is marked as failed, but the caller carries
  // on with a store that is not open.
  void OpenStore(KeyValueStore& store) {
    std::string error;
    ASSERT_TRUE(store.Open(folder.Path(), error)) << error;
  }

  std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& line : lines) {
      // Searching backwards from position 0 can match only at the start of the line, which makes
      // this a prefix test.
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
  }

  // Compares without printing: the contents are binary and long.
  static bool Holds(const std::string& path, const std::string& bytes) { return ReadFile(path) == bytes; }

  std::string DbPath() const { return folder / "trivane.db"; }

  ScratchFolder folder;
  std::vector<std::string> lines;
};

TEST_F(KeyValueStoreTest, FreshFolderServesDefaults) {
  KeyValueStore store;
  OpenStore(store);
  EXPECT_TRUE(store.IsOpen());
  EXPECT_EQ(store.FilePath(), DbPath());
  EXPECT_TRUE(std::filesystem::exists(DbPath()));
  EXPECT_EQ(store.GetInt("Key_Data_Coin_Now", 0), 0);
  EXPECT_EQ(store.GetInt("Key_Setting_Music", 1), 1);
  EXPECT_EQ(store.GetString("Key_Data_BG_Now", "bg1"), "bg1");
  EXPECT_FALSE(store.HasKey("Key_Data_Coin_Now"));
  EXPECT_TRUE(store.Keys().empty());
  EXPECT_TRUE(lines.empty());
}

TEST_F(KeyValueStoreTest, ValuesSetAndDeletedSurviveReopening) {
  {
    KeyValueStore store;
    OpenStore(store);
    store.SetInt("Key_Data_Game_Level", 3);
    // The second set must replace the first, so the reopened store has to answer 4 and not 3.
    store.SetInt("Key_Data_Game_Level", 4);
    store.SetInt("Key_Data_Coin_Now", 1000);
    store.SetString("Key_Data_BG_Active", "bg1,bg3");
    store.SetInt("Gone", 9);
    store.DeleteKey("Gone");
    // Deleting a key that does not exist must be harmless; the check for error lines at the end
    // covers it.
    store.DeleteKey("NeverSet");
    EXPECT_FALSE(store.HasKey("Gone"));
  }
  KeyValueStore reopened;
  OpenStore(reopened);
  EXPECT_EQ(reopened.GetInt("Key_Data_Game_Level", 0), 4);
  EXPECT_EQ(reopened.GetInt("Key_Data_Coin_Now", 0), 1000);
  EXPECT_EQ(reopened.GetString("Key_Data_BG_Active", "bg1"), "bg1,bg3");
  EXPECT_FALSE(reopened.HasKey("Gone"));
  // Comparing vectors depends on order, so Keys() must come back sorted by name although the
  // values were set in another order.
  EXPECT_EQ(reopened.Keys(),
            (std::vector<std::string>{"Key_Data_BG_Active", "Key_Data_Coin_Now", "Key_Data_Game_Level"}));
  EXPECT_TRUE(LinesStartingWith("error:").empty());
}

TEST_F(KeyValueStoreTest, ValueKeepsItsTypeAcrossReopening) {
  // Runs on the store that set the values and again on a reopened one, so memory and disk have to
  // follow the same type rules. Each default differs from the stored value, so a lost or converted
  // value cannot pass by accident.
  auto check = [](const KeyValueStore& store) {
    EXPECT_EQ(store.GetInt("text", -1), -1) << "a string that looks like a number is still a string";
    EXPECT_EQ(store.GetString("text", "d"), "12");
    EXPECT_EQ(store.GetString("number", "d"), "d");
    EXPECT_EQ(store.GetInt("number", -1), 12);
    EXPECT_EQ(store.GetInt("min", 0), INT_MIN);
    EXPECT_EQ(store.GetInt("max", 0), INT_MAX);
    EXPECT_EQ(store.GetString("retyped", "d"), "d");
    EXPECT_EQ(store.GetInt("retyped", 0), 5);
    EXPECT_TRUE(store.HasKey("text"));
  };
  {
    KeyValueStore store;
    OpenStore(store);
    store.SetString("text", "12");
    store.SetInt("number", 12);
    store.SetInt("min", INT_MIN);
    store.SetInt("max", INT_MAX);
    store.SetString("retyped", "was text");
    // Setting a number over a text must change the type as well: afterwards GetString gives its
    // default and GetInt gives 5.
    store.SetInt("retyped", 5);
    check(store);
  }
  KeyValueStore reopened;
  OpenStore(reopened);
  check(reopened);
}

TEST_F(KeyValueStoreTest, ArbitraryTextRoundTripsUnchanged) {
  // Quotes, SQL and parameter marks would break a statement pasted together from text. The strings
  // with a NUL inside are built with explicit lengths (10 and 3), since a plain literal would end
  // at the NUL and leave just "nul" and "a".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"it's", "O'Brien's \"quoted\" value"},
      {"'); DROP TABLE entries; --", "1; DELETE FROM entries WHERE 1=1; --"},
      {"key = ?1", "?2 :name @x $y"},
      {"ключ ✓ 🎲", "ценность 値 🎯"},
      {"", "value of the empty key"},
      {"empty value", ""},
      {"line\nbreak\ttab", "two\r\nlines"},
      {std::string("nul\0inside", 10), std::string("a\0b", 3)},
      {"long", std::string(100000, 'x') + "end"},
  };
  {
    KeyValueStore store;
    OpenStore(store);
    for (const auto& [key, value] : cases) store.SetString(key, value);
  }
  KeyValueStore reopened;
  OpenStore(reopened);
  EXPECT_EQ(reopened.Keys().size(), cases.size());
  for (const auto& [key, value] : cases) {
    EXPECT_TRUE(reopened.HasKey(key)) << key;
    // The default "missing" tells a stored empty value from a key that was lost.
    EXPECT_EQ(reopened.GetString(key, "missing"), value) << key;
  }
  EXPECT_TRUE(lines.empty());
}

TEST_F(KeyValueStoreTest, StoreWithoutDatabaseKeepsValuesInMemoryOnly) {
  KeyValueStore store;
  store.SetInt("Key_Data_Coin_Now", 50);
  EXPECT_EQ(store.GetInt("Key_Data_Coin_Now", 0), 50);
  EXPECT_FALSE(store.IsOpen());
  // Setting a value before any database is open is not a failed write, so nothing is logged.
  EXPECT_TRUE(lines.empty());

  // Opening replaces the memory-only values with what the folder holds.
  OpenStore(store);
  EXPECT_FALSE(store.HasKey("Key_Data_Coin_Now"));
}

TEST_F(KeyValueStoreTest, SetIsOnDiskWhenItReturns) {
  // The writing happens in a child so that it can be killed while the test lives on to inspect the
  // folder. The child must end by signal or _exit, or it would run the rest of the test and the
  // teardown a second time.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KeyValueStore store;
    std::string error;
    if (!store.Open(folder.Path(), error)) ::_exit(1);
    store.SetInt("Key_Data_Game_Level", 42);
    store.SetString("Key_Data_BG_Now", "bg4");
    // No close, no destructors, no checkpoint: only what the sets themselves wrote survives.
    ::kill(::getpid(), SIGKILL);
    ::_exit(2);
  }
  int status = 0;
  // Waiting first makes sure the child is dead and its locks on the database are released before
  // the folder is opened again.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells the planned kill from a child that exited with 1 because it could not open the store.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

  KeyValueStore store;
  OpenStore(store);
  EXPECT_EQ(store.GetInt("Key_Data_Game_Level", 0), 42);
  EXPECT_EQ(store.GetString("Key_Data_BG_Now", "bg1"), "bg4");
  // A log left behind by a killed process is ordinary recovery for SQLite and must not be reported
  // as damage.
  EXPECT_TRUE(LinesStartingWith("warning:").empty());
}

TEST_F(KeyValueStoreTest, ChangesInABatchReachTheDiskTogetherOrNotAtAll) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KeyValueStore store;
    std::string error;
    if (!store.Open(folder.Path(), error)) ::_exit(1);
    // Set outside the batch, so it is on disk before the kill and is the value the parent must
    // find.
    store.SetInt("Key_Data_Coin_Now", 1000);
    // The batch ends in its destructor, which SIGKILL does not run. Both changes below must
    // therefore be lost together: the coins stay at 1000 and the background key does not appear.
    KeyValueStore::Batch purchase(store);
    store.SetInt("Key_Data_Coin_Now", 500);
    store.SetString("Key_Data_BG_Active", "bg1,bg2");
    ::kill(::getpid(), SIGKILL);  // before the batch ends
    ::_exit(2);
  }
  // The status needs no check: a child that failed to open the store would leave no 1000 for the
  // parent to read.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  KeyValueStore store;
  OpenStore(store);
  EXPECT_EQ(store.GetInt("Key_Data_Coin_Now", 0), 1000);
  EXPECT_FALSE(store.HasKey("Key_Data_BG_Active"));

  {
    KeyValueStore::Batch purchase(store);
    store.SetInt("Key_Data_Coin_Now", 500);
    {
      // This batch ends first and must write nothing, leaving its change to the outer one.
      KeyValueStore::Batch inner(store);
      store.SetString("Key_Data_BG_Active", "bg1,bg2");
    }
    EXPECT_FALSE(store.IsSaved()) << "only the outermost batch writes";
    EXPECT_EQ(store.GetInt("Key_Data_Coin_Now", 0), 500) << "reads see the batch at once";
  }
  EXPECT_TRUE(store.IsSaved());
  // A second store on the same folder, opened while the first is still open, sees what was
  // committed and not what the first holds in memory.
  KeyValueStore reader;
  OpenStore(reader);
  EXPECT_EQ(reader.GetInt("Key_Data_Coin_Now", 0), 500);
  EXPECT_EQ(reader.GetString("Key_Data_BG_Active", ""), "bg1,bg2");
}

std::string RandomBytes(size_t count, unsigned seed) {
  // The standard fixes this generator's sequence, so a seed gives the same bytes on every run and
  // a failure can be repeated.
  std::mt19937 generator(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xff);
  return bytes;
}

// A real database whose pages after the header page are overwritten.
std::string DamagedDatabase(const std::string& scratchDir) {
  std::string error;
  {
    // The inner scope closes the store before the file is read; SQLite then folds the write-ahead
    // log into the main file, so the rows are in the bytes returned.
    KeyValueStore store;
    if (!store.Open(scratchDir, error)) return "";
    // 400 values of 50 characters are 20,000 bytes of text alone, enough to spread over several
    // pages of 4096 bytes.
    for (int i = 0; i < 400; ++i) store.SetString("key " + std::to_string(i), std::string(50, 'v'));
  }
  std::string bytes = ReadFile(scratchDir + "/trivane.db");
  // At least one whole page must follow the first one, or there would be nothing to damage. The
  // empty string tells the caller that building failed.
  if (bytes.size() < 8192) return "";
  // The first 4096 bytes stay intact, so the file still starts like a SQLite database and the
  // damage shows up later. In a file of 32768 bytes, the last 28672 would be replaced.
  std::string garbage = RandomBytes(bytes.size() - 4096, 7);
  bytes.replace(4096, garbage.size(), garbage);
  return bytes;
}

// A real database of two pages, one value in it.
std::string SmallDatabase(const std::string& scratchDir) {
  std::string error, dir = scratchDir + "/small";
  // A folder of its own, because the caller's folder may already hold a database of the same name.
  // On repeated calls the folder exists, which is no error, and the same value is simply set
  // again.
  std::filesystem::create_directory(dir);
  {
    KeyValueStore store;
    if (!store.Open(dir, error)) return "";
    store.SetInt("Key_Data_Coin_Now", 33);
  }
  return ReadFile(dir + "/trivane.db");
}

// The repository root, from this file's own path (tests/unit/<file>).
std::string SourceDir() {
  std::string file = __FILE__;
  // Each pass drops the last path component: /repo/tests/unit/X.cpp becomes /repo/tests/unit, then
  // /repo/tests, then /repo. This needs a compiler path with at least one directory above tests.
  for (int i = 0; i < 3; ++i) file = file.substr(0, file.find_last_of('/'));
  return file;
}

TEST_F(KeyValueStoreTest, UnreadableFileIsKeptAsideAndDefaultsAreServed) {
  ScratchFolder other;
  std::string damagedDb = DamagedDatabase(other.Path());
  ASSERT_FALSE(damagedDb.empty());
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The header cases change fields in place and keep the file's length: bytes 44 to 47 hold the
  // schema format, byte 18 the write version and byte 19 the read version. Literals with leading
  // NULs need their length passed along. Cutting at 5000 bytes ends the file inside its second
  // page.
  const Case cases[] = {
      {"random bytes", RandomBytes(10000, 1)},
      {"text file", "Key_Data_Coin_Now=1000\nKey_Data_Game_Level=30\n"},
      {"database with damaged pages", damagedDb},
      // SQLite reports this one over several lines.
      {"database cut short", SmallDatabase(other.Path()).substr(0, 5000)},
      // SQLite answers these with a plain error and with "out of memory" rather than with damage; the second
      // one was found by fuzzing and is kept with the fuzz seeds.
      {"header naming an unknown schema format", SmallDatabase(other.Path()).replace(44, 4, "\0\0\0\x09", 4)},
      {"cut-short page claiming a huge record",
       ReadFile(SourceDir() + "/tests/fuzz/corpus/store_values/huge-record.db")},
      // SQLite opens these read-only or not at all; found by fuzzing, where they failed every start.
      {"header asking a newer format to write", SmallDatabase(other.Path()).replace(18, 1, "\x03", 1)},
      {"header asking a newer format to read", SmallDatabase(other.Path()).replace(19, 1, "\x03", 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    // A fresh folder for each case keeps number 1 free, so the expected name is the same every
    // time.
    ScratchFolder dir;
    std::string db = dir / "trivane.db";
    WriteFile(db, c.bytes);
    lines.clear();

    KeyValueStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir.Path(), error)) << error;
    // The kept copy must match byte for byte, so trying to open the file may not change it before
    // it is moved.
    EXPECT_TRUE(Holds(db + ".corrupt-1", c.bytes)) << db + ".corrupt-1";
    // An ASSERT, because the checks below index the first line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(LinesStartingWith("warning:").size(), 1u) << lines[0];
    EXPECT_EQ(lines[0].find('\n'), std::string::npos) << "one line, however SQLite words it: " << lines[0];
    EXPECT_NE(lines[0].find(db), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(db + ".corrupt-1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("defaults"), std::string::npos) << lines[0];
    // Several cases contain a coin value, such as 33 or 1000. Reading 0 shows that nothing is
    // salvaged from a file SQLite cannot read.
    EXPECT_EQ(store.GetInt("Key_Data_Coin_Now", 0), 0);
    EXPECT_TRUE(store.Keys().empty());

    // The fresh database is a working one.
    store.SetInt("Key_Data_Coin_Now", 5);
    store.Close();
    KeyValueStore reopened;
    ASSERT_TRUE(reopened.Open(dir.Path(), error)) << error;
    EXPECT_EQ(reopened.GetInt("Key_Data_Coin_Now", 0), 5);
    // Still the one line from the first opening: writing to the fresh database and opening it
    // again give no cause for another.
    EXPECT_EQ(lines.size(), 1u);
  }
}

TEST_F(KeyValueStoreTest, CompanionFilesMoveAlongAndNothingIsOverwritten) {
  std::string db = DbPath();
  // Different seeds and sizes make the three contents distinct, so files swapped during the move
  // would be noticed.
  const std::string firstDb = RandomBytes(5000, 2), firstWal = RandomBytes(3000, 3),
                    firstShm = RandomBytes(32768, 4);
  WriteFile(db, firstDb);
  WriteFile(db + "-wal", firstWal);
  WriteFile(db + "-shm", firstShm);
  {
    KeyValueStore store;
    OpenStore(store);
  }
  EXPECT_TRUE(Holds(db + ".corrupt-1", firstDb)) << db + ".corrupt-1";
  // The number goes before the companion's suffix, so SQLite still pairs the kept database with
  // its log under the new name.
  EXPECT_TRUE(Holds(db + ".corrupt-1-wal", firstWal)) << db + ".corrupt-1-wal";
  EXPECT_TRUE(Holds(db + ".corrupt-1-shm", firstShm)) << db + ".corrupt-1-shm";

  // A second damaged file takes the first free number; a stray companion already holds number 2.
  const std::string stray = "left here by hand";
  WriteFile(db + ".corrupt-2-wal", stray);
  const std::string secondDb = "not a database either";
  WriteFile(db, secondDb);
  lines.clear();
  KeyValueStore store;
  OpenStore(store);
  // A number counts as free when no file of the set uses it. Number 1 is taken by the first
  // database and 2 by the stray log alone, so this one becomes 3; under 2 it would be paired with
  // a log that is not its own.
  EXPECT_TRUE(Holds(db + ".corrupt-3", secondDb)) << db + ".corrupt-3";
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(db + ".corrupt-3"), std::string::npos) << lines[0];
  EXPECT_TRUE(Holds(db + ".corrupt-1", firstDb)) << db + ".corrupt-1";
  EXPECT_TRUE(Holds(db + ".corrupt-2-wal", stray)) << db + ".corrupt-2-wal";
  EXPECT_FALSE(std::filesystem::exists(db + ".corrupt-2"));
}

TEST_F(KeyValueStoreTest, UnusableFolderFailsWithOneLine) {
  WriteFile(folder / "file", "in place of a folder");
  // One path is a plain file and the other does not exist; opening must fail for both and not
  // create the missing folder.
  const std::string cases[] = {folder / "file", folder / "missing"};
  for (const std::string& dir : cases) {
    KeyValueStore store;
    std::string error;
    EXPECT_FALSE(store.Open(dir, error)) << dir;
    EXPECT_FALSE(store.IsOpen());
    EXPECT_NE(error.find(dir), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  // The caller receives the reason through `error`, so the store does not log it as well.
  EXPECT_TRUE(lines.empty());
}

TEST_F(KeyValueStoreTest, FailedWritesWaitAndAreWrittenOnceWritingWorks) {
  // However writing comes back, what waited reaches the disk, and a lasting failure is logged once.
  enum class Recovery { NextWrite, Tick, Close };
  for (Recovery recovery : {Recovery::NextWrite, Recovery::Tick, Recovery::Close}) {
    SCOPED_TRACE(static_cast<int>(recovery));
    ScratchFolder dir;
    lines.clear();
    KeyValueStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir.Path(), error)) << error;
    // Tick tells the store the time, and the waits between tries are measured from these values.
    store.Tick(100.0);
    EXPECT_TRUE(store.SetInt("Key_Data_Coin_Now", 10));
    EXPECT_TRUE(store.SetInt("Gone", 1));
    {
      // Writes fail for as long as this object lives; the end of the block makes them work again.
      NoFileWrites full;
      EXPECT_FALSE(store.SetInt("Key_Data_Coin_Now", 20));
      EXPECT_FALSE(store.SetString("Key_Data_BG_Active", "bg1,bg2"));
      EXPECT_FALSE(store.DeleteKey("Gone"));
      // A try is due now and fails too, so the next wait counts from this moment and not from the
      // first failure.
      store.Tick(100.0 + KeyValueStore::RetrySeconds);
      EXPECT_FALSE(store.Retry());
    }
    // Three changes, one timed try and one explicit Retry have failed, yet there is a single line,
    // naming the key that failed first.
    ASSERT_EQ(lines.size(), 1u) << lines.back();
    EXPECT_EQ(lines[0].rfind("error: could not save \"Key_Data_Coin_Now\"", 0), 0u) << lines[0];
    EXPECT_FALSE(store.IsSaved());
    EXPECT_FALSE(store.SaveError().empty());
    EXPECT_EQ(store.GetInt("Key_Data_Coin_Now", 0), 20) << "the game keeps the value it set";
    EXPECT_FALSE(store.HasKey("Gone"));

    switch (recovery) {
      case Recovery::NextWrite:
        // A write that succeeds must take the waiting changes along with it.
        EXPECT_TRUE(store.SetInt("Key_Data_Game_Level", 3));
        break;
      case Recovery::Tick:
        // The last try was at 100 + RetrySeconds, so only half the wait has passed and nothing may
        // be tried. At 100 + 2 * RetrySeconds the full wait is over and the changes are written.
        store.Tick(100.0 + 1.5 * KeyValueStore::RetrySeconds);
        EXPECT_FALSE(store.IsSaved()) << "no new try before RetrySeconds since the last";
        store.Tick(100.0 + 2 * KeyValueStore::RetrySeconds);
        break;
      case Recovery::Close:
        // Nothing is done to recover in this case, so the Close below must write the waiting
        // changes itself.
        break;
    }
    if (recovery != Recovery::Close) {
      EXPECT_TRUE(store.IsSaved());
      EXPECT_EQ(store.SaveError(), "");
      EXPECT_EQ(lines.size(), 2u) << "one line says it is saved again";
    }
    store.Close();
    KeyValueStore reopened;
    ASSERT_TRUE(reopened.Open(dir.Path(), error)) << error;
    EXPECT_EQ(reopened.GetInt("Key_Data_Coin_Now", 0), 20);
    EXPECT_EQ(reopened.GetString("Key_Data_BG_Active", ""), "bg1,bg2");
    EXPECT_FALSE(reopened.HasKey("Gone"));
    // The level is set in the NextWrite case alone; the other two must read the default.
    EXPECT_EQ(reopened.GetInt("Key_Data_Game_Level", 0), recovery == Recovery::NextWrite ? 3 : 0);
  }
}

TEST_F(KeyValueStoreTest, ReadOnlyDatabaseIsFoundAtOpenAndWrittenOnceItIsWritableAgain) {
  {
    KeyValueStore store;
    OpenStore(store);
    store.SetInt("Key_Data_Coin_Now", 40);
  }
  TrivaneE2e::ReadOnlyPath readOnly(DbPath());
  // Some environments cannot make the path read-only, and there the test has nothing to show.
  if (!readOnly.Unavailable().empty()) GTEST_SKIP() << readOnly.Unavailable();
  KeyValueStore store;
  OpenStore(store);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("warning: saved data " + DbPath() + " is read-only", 0), 0u) << lines[0];
  EXPECT_EQ(store.GetInt("Key_Data_Coin_Now", 0), 40) << "reading still works";
  // IsSaved tells whether changes are waiting, while SaveError tells whether writing is possible.
  // A read-only database with no changes therefore counts as saved and still has an error text.
  EXPECT_TRUE(store.IsSaved()) << "nothing waits yet";
  EXPECT_EQ(store.SaveError(), "the saved data is read-only");

  EXPECT_FALSE(store.SetInt("Key_Data_Coin_Now", 45));
  EXPECT_EQ(lines.size(), 1u) << "the warning at open already said why";
  EXPECT_FALSE(store.IsSaved());
  EXPECT_FALSE(store.Retry());

  readOnly.Undo();
  // The store that found the database read-only must recover while open, without being reopened.
  EXPECT_TRUE(store.Retry());
  EXPECT_TRUE(store.IsSaved());
  EXPECT_TRUE(store.SetInt("Key_Data_Game_Level", 2));
  store.Close();
  KeyValueStore reopened;
  OpenStore(reopened);
  EXPECT_EQ(reopened.GetInt("Key_Data_Coin_Now", 0), 45);
  EXPECT_EQ(reopened.GetInt("Key_Data_Game_Level", 0), 2);
}

// Runs SQL on a database file outside the store, as another program would have written it.
void Sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  // The message is null on success. It is copied before being freed, and the database is closed
  // before the ASSERT, which may leave the function.
  std::string text = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(code, SQLITE_OK) << text;
}

// What a read-only run leaves (companions with the read-only database's mode) does not keep the database
// read-only once it is writable again; and a new database is its user's alone whatever the umask.
TEST_F(KeyValueStoreTest, CompanionsLeftReadOnlyGetWriteAccessBackAndNewFilesArePrivate) {
  struct NoUmask {
    // With no umask a file gets exactly the mode its creator asked for, so finding 0600 proves
    // that the store restricts access itself. The destructor restores the old mask even when an
    // ASSERT leaves the test early.
    mode_t was = ::umask(0);
    ~NoUmask() { ::umask(was); }
  } noUmask;
  auto mode = [](const std::string& p) {
    return int(std::filesystem::status(p).permissions() & std::filesystem::perms::all);
  };
  {
    KeyValueStore store;
    OpenStore(store);
    EXPECT_EQ(mode(DbPath()), 0600);
    store.SetInt("Key_Data_Coin_Now", 40);
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    // Empty companions add no data; what matters is the read-only mode they are given next, after
    // the writing is done.
    WriteFile(DbPath() + suffix, "");
    ::chmod((DbPath() + suffix).c_str(), 0444);
  }
  KeyValueStore store;
  OpenStore(store);
  EXPECT_EQ(store.SaveError(), "");
  EXPECT_TRUE(store.SetInt("Key_Data_Coin_Now", 45));
  // Checked while the store is open, because SQLite removes these files when the last connection
  // closes.
  for (const char* suffix : {"-wal", "-shm"}) EXPECT_EQ(mode(DbPath() + suffix), 0600) << suffix;
  EXPECT_EQ(store.GetInt("Key_Data_Coin_Now", 0), 45);
}

// Keys and text beyond what the game ever writes are refused when set and ignored when found on disk,
// alone or all together, so that a planted save cannot fill memory; the values beside them still count.
TEST_F(KeyValueStoreTest, ValuesBeyondTheLimitsAreRefusedAndIgnored) {
  // One byte over the limit, the smallest text that must be refused.
  const std::string big(KeyValueStore::MaxTextBytes + 1, 'x');
  {
    KeyValueStore store;
    OpenStore(store);
    std::string why;
    EXPECT_FALSE(store.SetString("Key_Data_BG_Active", big, &why));
    EXPECT_NE(why.find("longer than"), std::string::npos) << why;
    EXPECT_FALSE(store.SetInt(std::string(KeyValueStore::MaxKeyBytes + 1, 'k'), 1, &why));
    EXPECT_FALSE(store.HasKey("Key_Data_BG_Active"));
    store.SetInt("Key_Data_Coin_Now", 40);
  }
  struct Case {
    const char* what;
    std::string sql;
    int ignored;
  };
  const std::string quarter = std::to_string(KeyValueStore::MaxTextBytes - 100);
  // The last count is derived: "many" and two digits make a key of 6 bytes, and each text has
  // MaxTextBytes - 100, so dividing the total limit by their sum gives how many fit. If 8 fitted,
  // 22 of the 30 would be ignored. SQLite's '%.*c' repeats one character the given number of
  // times.
  const Case cases[] = {
      {"a text too long",
       "INSERT INTO entries VALUES ('long', printf('%.*c', " + std::to_string(big.size()) + ", 'x'))", 1},
      {"a key too long", "INSERT INTO entries VALUES (printf('%.*c', 300, 'k'), 1)", 1},
      {"20 values of 1 MB",
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
       "INSERT INTO entries SELECT 'junk' || i, printf('%.*c', 1048576, 'j') FROM n",
       20},
      {"30 values each within the limit, too many together",
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
       "INSERT INTO entries SELECT 'many' || i, printf('%.*c', " +
           quarter + ", 'm') FROM n",
       30 - int(KeyValueStore::MaxTextBytesRead / (KeyValueStore::MaxTextBytes - 100 + 6))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears out the previous case's rows but keeps the coins, the good value that must still be
    // read beside the bad ones. The wrapper is needed because an ASSERT inside Sql leaves only
    // Sql.
    ASSERT_NO_FATAL_FAILURE(Sql(DbPath(), "DELETE FROM entries WHERE key <> 'Key_Data_Coin_Now'"));
    ASSERT_NO_FATAL_FAILURE(Sql(DbPath(), c.sql.c_str()));
    lines.clear();
    KeyValueStore store;
    OpenStore(store);
    EXPECT_EQ(store.GetInt("Key_Data_Coin_Now", 0), 40);
    // One line sums up everything ignored, with its count, so 20 bad values do not give 20
    // warnings.
    EXPECT_EQ(LinesStartingWith("warning: " + std::to_string(c.ignored) + " saved values").size(), 1u)
        << (lines.empty() ? "" : lines[0]);
  }
}

// Text where a number belongs is not taken for one, and is said once.
TEST_F(KeyValueStoreTest, TextWhereANumberBelongsIsSaidOnce) {
  KeyValueStore store;
  OpenStore(store);
  store.SetString("Key_Data_Coin_Now", "12");
  lines.clear();
  EXPECT_EQ(store.GetInt("Key_Data_Coin_Now", 0), 0);
  // Read twice on purpose: both reads give the default and not 12, but only the first may log.
  EXPECT_EQ(store.GetInt("Key_Data_Coin_Now", 0), 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Key_Data_Coin_Now is the text \"12\", not a number"), std::string::npos)
      << lines[0];
}

TEST_F(KeyValueStoreTest, ForeignLayoutIsKeptAsideWithTheValuesItStillHolds) {
  struct Case {
    const char* name;
    const char* sql;
    std::vector<std::pair<std::string, int>> kept;
  };
  // What is salvaged depends on the layout: rows of a real table with text keys are carried over,
  // while the view and the numeric keys give nothing. The trigger case has the right table, but
  // its trigger would empty the table after every insert, so matching columns are not enough for
  // the file to be used as it is.
  const Case cases[] = {
      {"table without a primary key",
       "CREATE TABLE entries (key TEXT, value);"
       "INSERT INTO entries VALUES ('Key_Data_Coin_Now', 120), ('Key_Data_Game_Level', 4);",
       {{"Key_Data_Coin_Now", 120}, {"Key_Data_Game_Level", 4}}},
      {"view", "CREATE VIEW entries AS SELECT 'Key_Data_Coin_Now' AS key, 5 AS value;", {}},
      {"our table with a trigger",
       "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
       "INSERT INTO entries VALUES ('Key_Data_Coin_Now', 7);"
       "CREATE TRIGGER wipe AFTER INSERT ON entries BEGIN DELETE FROM entries; END;",
       {{"Key_Data_Coin_Now", 7}}},
      {"numbers as keys", "CREATE TABLE entries (key INTEGER PRIMARY KEY, value TEXT);", {}},
      {"another table", "CREATE TABLE other (x);", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    std::string db = dir / "trivane.db";
    ASSERT_NO_FATAL_FAILURE(Sql(db, c.sql));
    // Taken before the store opens the file, so that the copy kept aside can be compared with the
    // untouched original.
    const std::string original = ReadFile(db);
    lines.clear();

    KeyValueStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir.Path(), error)) << error;
    EXPECT_TRUE(Holds(db + ".corrupt-1", original));
    ASSERT_EQ(lines.size(), 1u) << lines.back();
    EXPECT_EQ(lines[0].rfind("warning: saved data " + db, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("layout"), std::string::npos) << lines[0];
    EXPECT_EQ(store.Keys().size(), c.kept.size());
    for (const auto& [key, value] : c.kept) EXPECT_EQ(store.GetInt(key, -1), value) << key;
    // The salvaged values must already be in the new database and not just waiting in memory.
    EXPECT_TRUE(store.IsSaved());

    // The fresh database is ours: writes work and everything stays for the next start.
    EXPECT_TRUE(store.SetInt("Key_Data_Magnet_Number", 2));
    store.Close();
    KeyValueStore reopened;
    ASSERT_TRUE(reopened.Open(dir.Path(), error)) << error;
    EXPECT_EQ(reopened.GetInt("Key_Data_Magnet_Number", 0), 2);
    for (const auto& [key, value] : c.kept) EXPECT_EQ(reopened.GetInt(key, -1), value) << key;
    EXPECT_EQ(lines.size(), 1u);
  }
}

TEST_F(KeyValueStoreTest, DirectoryInPlaceOfTheDatabaseOrItsCompanionIsNamed) {
  for (const char* name : {"trivane.db", "trivane.db-wal", "trivane.db-shm"}) {
    SCOPED_TRACE(name);
    ScratchFolder dir;
    // A companion case first needs a proper database, so that the directory is the only thing in
    // the way. The database case starts from an empty folder.
    if (std::string(name) != "trivane.db") {
      KeyValueStore store;
      std::string error;
      ASSERT_TRUE(store.Open(dir.Path(), error)) << error;
      store.SetInt("Key_Data_Coin_Now", 3);
    }
    std::filesystem::remove(dir / name);
    std::filesystem::create_directory(dir / name);
    lines.clear();
    KeyValueStore store;
    std::string error;
    EXPECT_FALSE(store.Open(dir.Path(), error));
    EXPECT_NE(error.find(dir / name + " is a directory"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // The directory must be left where it is: nothing is moved aside and no fresh database takes
    // its place.
    EXPECT_TRUE(std::filesystem::is_directory(dir / name));
    EXPECT_FALSE(std::filesystem::exists(dir / "trivane.db.corrupt-1"));
  }
}

TEST_F(KeyValueStoreTest, LeftoversOfAnInterruptedMoveAsideJoinTheFileTheyBelongTo) {
  // A database whose last write is still only in its write-ahead log, as a killed game leaves it.
  ScratchFolder source;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    KeyValueStore store;
    std::string error;
    if (!store.Open(source.Path(), error)) ::_exit(1);
    store.SetInt("Key_Data_Coin_Now", 640);
    ::kill(::getpid(), SIGKILL);
    ::_exit(2);
  }
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  // A log with content shows that the killed child's write had not been folded into the main file.
  // The source folder is only copied from, since opening a store on it would recover the log and
  // change the files.
  const std::string wal = ReadFile(source / "trivane.db-wal");
  ASSERT_FALSE(wal.empty());

  // Two ways a move can be cut off: the main file already has its new name while its companions do
  // not, or the main file is missing altogether.
  for (bool earlierAside : {true, false}) {
    SCOPED_TRACE(earlierAside ? "database already moved" : "database gone");
    ScratchFolder dir;
    std::string db = dir / "trivane.db";
    if (earlierAside) std::filesystem::copy_file(source / "trivane.db", db + ".corrupt-1");
    std::filesystem::copy_file(source / "trivane.db-wal", db + "-wal");
    std::filesystem::copy_file(source / "trivane.db-shm", db + "-shm");
    lines.clear();

    KeyValueStore store;
    std::string error;
    ASSERT_TRUE(store.Open(dir.Path(), error)) << error;
    EXPECT_TRUE(store.Keys().empty()) << "a stale log is not read into the new database";
    // When the database already sits at number 1 without companions, the leftovers must join it
    // there and not take number 2, or the last write would be separated from its database.
    EXPECT_TRUE(Holds(db + ".corrupt-1-wal", wal));
    EXPECT_TRUE(std::filesystem::exists(db + ".corrupt-1-shm"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(db + ".corrupt-1"), std::string::npos) << lines[0];
    store.Close();

    if (!earlierAside) continue;
    // Put back together, the kept pair still holds the value.
    ScratchFolder check;
    // Under their original names SQLite pairs the two files again and replays the log, which
    // brings back the 640. The -shm file can be left out because SQLite rebuilds it from the log.
    std::filesystem::copy_file(db + ".corrupt-1", check / "trivane.db");
    std::filesystem::copy_file(db + ".corrupt-1-wal", check / "trivane.db-wal");
    KeyValueStore reassembled;
    ASSERT_TRUE(reassembled.Open(check.Path(), error)) << error;
    EXPECT_EQ(reassembled.GetInt("Key_Data_Coin_Now", 0), 640);
  }
}

}  // namespace
}  // namespace Ostrel::Engine
