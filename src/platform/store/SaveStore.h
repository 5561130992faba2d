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
// One process at a time owns a save folder: the store holds an advisory lock on
// "progress.lock" from open to close, and writes its process id there for whoever is refused.
// The database, the key and the lock are never opened through a symbolic link.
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

 private:
  struct Database;

  explicit SaveStore(Log& log);
  bool attach(const std::filesystem::path& dir, double waitSeconds);
  bool lockFolder(const std::filesystem::path& dir, double waitSeconds);
  int load(Database& db, std::vector<std::string>& failed);
  bool keepUnverifiedAside();
  void detach();

  Log& log_;
  Prefs prefs_;
  ProtectedPrefs protected_;
  std::array<unsigned char, 32> secret_{};
  std::unique_ptr<Database> db_;
  std::filesystem::path dbPath_;
  std::filesystem::path dir_;
  int lockFd_ = -1;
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
