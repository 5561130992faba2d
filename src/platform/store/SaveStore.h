#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/Prefs.h"
#include "platform/store/ProtectedPrefs.h"

namespace kalkan {

class Log;

enum class PrefStore : std::uint8_t { Plain, Protected };

// The one storage behind both preference stores: a SQLite database in the save folder, plus
// the installation's secret key for the protected values. Nothing here throws or reports an
// error to the game; problems go to the log and the game carries on (on an empty store when
// the save is unreadable, on memory alone when the folder is unusable or held by another
// process).
//
// One process at a time owns a save folder: the store holds an advisory lock on the folder
// itself from open to close (a lock no rename or removal of a file inside can take away), and
// writes its process id to "progress.lock" for whoever is refused. The database, the key and
// that note are never opened through a symbolic link.
//
// Nothing is reported as saved that is not at the save's paths: at every save and at close
// the store checks that the folder, the database and the key are still the files it opened
// (device and inode). When one was removed or replaced, the store writes nothing more (into
// what replaced it least of all), says which file changed, and every later save fails.
//
// Nothing that could not be verified is ever written over: before the first save that would
// replace a protected value that failed its check, the whole database is copied aside to
// "progress.db.unverified-<time>" (put it back with the old key file to restore it).
//
// The Log must outlive the store. Destroying the store saves, unless close() or abandon()
// came first.
class SaveStore {
 public:
  struct Entry {
    std::string key;
    PrefStore store = PrefStore::Plain;
    PrefType type = PrefType::Int;
    int intValue = 0;
    float floatValue = 0.0f;
    // False for a protected value that failed its check; its value fields are then 0.
    bool valid = true;
    int rawValue = 0;  // readCommitted only: the stored number, checked or not
  };

  static constexpr const char* kDatabaseFile = "progress.db";
  static constexpr const char* kKeyFile = "progress.key";
  static constexpr const char* kLockFile = "progress.lock";

  // Why a store asked to live in a folder lives in memory instead.
  enum class Trouble : std::uint8_t { None, Locked, Unusable };

  // Opens (creating when missing) the save in `dir`. A database that cannot be read is moved
  // aside under a timestamped name and the store starts empty. When another process holds the
  // folder, waits up to `waitSeconds` for it.
  static std::unique_ptr<SaveStore> openFolder(const std::filesystem::path& dir, Log& log, double waitSeconds = 0);
  // Same behaviour, nothing on disk.
  static std::unique_ptr<SaveStore> inMemory(Log& log);

  ~SaveStore();
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  Prefs& prefs() { return prefs_; }
  ProtectedPrefs& protectedPrefs() { return protected_; }

  // Commits every pending write of both stores in one transaction: after a crash either all
  // of them are on disk or none. Returns false when the commit failed (the writes stay pending
  // and the next save tries again).
  bool save();
  // The closing save: like save(), but nothing reaches disk after it, so its result is the
  // final word on what is there. Releases the folder.
  bool close();
  // Ends as a crash would: pending writes are dropped, nothing more is written.
  void abandon();

  // Saves asked for while a batch is held (by any code, through either store) wait for the
  // outermost batch to end and then happen as one: the writes of one player action reach
  // disk together or not at all.
  class Batch {
   public:
    explicit Batch(SaveStore& s) : store_(&s) { ++s.batchDepth_; }
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    SaveStore* store_;
  };
  Batch batch() { return Batch(*this); }

  // Every key of both stores, sorted by key (plain before protected on equal names).
  std::vector<Entry> entries() const;
  // Every key as committed in the database in `dir` right now, read afresh (no lock taken,
  // nothing created or changed). A protected value is valid only when it passes its check
  // with the folder's key file; `rawValue` then holds what is stored either way.
  static std::vector<Entry> readCommitted(const std::filesystem::path& dir, std::string& error);

  // What a command that only reads finds in a save folder. Nothing in the folder is written,
  // moved or created: the database and its log are copied to a private temporary folder and
  // read there.
  struct Reading {
    bool found = false;           // there is a database file
    std::vector<Entry> entries;   // as readCommitted gives them
    std::string error;            // why the database could not be read; entries are empty then
    bool held = false;            // another process owns the folder (after waiting)
    long holder = 0;              // its process id, when it said
    std::string lock;             // how the folder was read: under a shared lock, or why without one
    std::vector<std::string> notes;  // what else the reader should know (the key, say)
  };
  // Reads under a shared lock on the folder (waiting up to `waitSeconds` for an owner to let
  // go); where the file system cannot lock at all, reads without one and says so.
  static Reading readFolder(const std::filesystem::path& dir, double waitSeconds = 0);

  // Scenarios: a protected value stored as though its check had failed, on disk too.
  void plantUnverified(std::string_view key, int value);

  // Clears both stores on disk and in memory at once. Only the `save reset` tool calls this.
  bool reset();

  // False when the store lives in memory only, by request or because the save folder could
  // not be used.
  bool persistent() const { return db_ != nullptr; }
  Trouble trouble() const { return trouble_; }
  // The process holding the folder when trouble() is Locked (0 when it did not say).
  long lockHolder() const { return lockHolder_; }
  // Where the database lives; empty when not persistent.
  const std::filesystem::path& databasePath() const { return dbPath_; }
  // The folder asked for; empty for a store in memory by request.
  const std::filesystem::path& folder() const { return dir_; }
  // Why the last save failed; empty after a good one.
  const std::string& saveProblem() const { return saveProblem_; }
  // True once the folder, the database or the key was found removed or replaced: nothing is
  // written from then on.
  bool filesChanged() const { return filesChanged_; }
  // Moves on with every change of a value in either store (a write of what is already there
  // is no change), so a watcher can tell at a glance that nothing changed.
  std::uint64_t version() const { return version_; }

 private:
  friend class Prefs;
  friend class ProtectedPrefs;
  struct Database;

  explicit SaveStore(Log& log);
  bool attach(const std::filesystem::path& dir, double waitSeconds);
  bool lockFolder(const std::filesystem::path& dir, double waitSeconds);
  int load(Database& db, std::vector<std::string>& failed);
  bool keepUnverifiedAside();
  bool createFresh(const std::filesystem::path& dbPath);
  bool filesStillOurs();
  void detach();
  static void readInto(const std::filesystem::path& dir, Reading& r);

  Log& log_;
  std::uint64_t version_ = 0;
  Prefs prefs_;
  ProtectedPrefs protected_;
  std::array<unsigned char, 32> secret_{};
  std::unique_ptr<Database> db_;
  std::filesystem::path dbPath_;
  std::filesystem::path dir_;
  std::filesystem::path keyPath_;
  int dirFd_ = -1;  // the folder, open and locked
  struct FileId {
    unsigned long long dev = 0, ino = 0;
  };
  FileId dirId_, dbId_, keyId_;
  bool filesChanged_ = false;
  long lockHolder_ = 0;
  Trouble trouble_ = Trouble::None;
  bool saveFailing_ = false;
  bool closed_ = false;
  // Protected rows on disk that failed their check, and whether a copy is already aside.
  std::size_t unverified_ = 0;
  bool keptAside_ = false;
  std::string saveProblem_;
  int batchDepth_ = 0;
  bool batchedSave_ = false;
};

// $XDG_DATA_HOME/kalkan when that is an absolute path, else $HOME/.local/share/kalkan.
// The folder is created by SaveStore::openFolder, not here.
std::filesystem::path defaultSaveDir();

}  // namespace kalkan
