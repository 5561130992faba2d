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
// the save is unreadable, on memory alone when the folder is unusable).
//
// The Log must outlive the store. Destroying the store saves.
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
  };

  static constexpr const char* kDatabaseFile = "progress.db";
  static constexpr const char* kKeyFile = "progress.key";

  // Opens (creating when missing) the save in `dir`. A database that cannot be read is moved
  // aside under a timestamped name and the store starts empty.
  static std::unique_ptr<SaveStore> openFolder(const std::filesystem::path& dir, Log& log);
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

  // Clears both stores on disk and in memory at once. Only the `save reset` tool calls this.
  bool reset();

  // False when the store lives in memory only, by request or because the save folder could
  // not be used.
  bool persistent() const { return db_ != nullptr; }
  // Where the database lives; empty when not persistent.
  const std::filesystem::path& databasePath() const { return dbPath_; }

 private:
  struct Database;

  explicit SaveStore(Log& log);
  bool attach(const std::filesystem::path& dir);
  int load(Database& db, std::vector<std::string>& failed);

  Log& log_;
  Prefs prefs_;
  ProtectedPrefs protected_;
  std::array<unsigned char, 32> secret_{};
  std::unique_ptr<Database> db_;
  std::filesystem::path dbPath_;
  bool saveFailing_ = false;
  int batchDepth_ = 0;
  bool batchedSave_ = false;
};

// $XDG_DATA_HOME/kalkan when that is an absolute path, else $HOME/.local/share/kalkan.
// The folder is created by SaveStore::openFolder, not here.
std::filesystem::path defaultSaveDir();

}  // namespace kalkan
