#include "platform/store/SaveStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"

namespace kalkan {

namespace fs = std::filesystem;

namespace {

static_assert(crypto_auth_KEYBYTES == 32, "the key file holds a crypto_auth key");

// Marks the file as ours, so another program's database in the folder is never mistaken for a save.
constexpr int kApplicationId = 0x4B4C4B53;  // "KLKS"

// Values are 32-bit; floats are kept as their bit pattern so every value, NaN included,
// comes back bit for bit. STRICT and the CHECKs make SQLite itself refuse ill-typed rows.
constexpr std::string_view kPlainTable =
    "CREATE TABLE plain(key TEXT PRIMARY KEY NOT NULL, "
    "type INTEGER NOT NULL CHECK(type IN (0, 1)), "
    "value INTEGER NOT NULL CHECK(value BETWEEN -2147483648 AND 2147483647)) STRICT";
constexpr std::string_view kProtectedTable =
    "CREATE TABLE protected(key TEXT PRIMARY KEY NOT NULL, "
    "value INTEGER NOT NULL CHECK(value BETWEEN -2147483648 AND 2147483647), "
    "mac BLOB NOT NULL) STRICT";

bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

using Mac = std::array<unsigned char, crypto_auth_BYTES>;

// The MAC binds the key name to the value, so a value cannot be copied onto another key.
Mac macFor(const std::array<unsigned char, 32>& secret, std::string_view key, std::int32_t value) {
  std::string message = "kalkan protected int";
  message.push_back('\0');
  const auto len = static_cast<std::uint32_t>(key.size());
  for (int shift = 24; shift >= 0; shift -= 8) message.push_back(static_cast<char>((len >> shift) & 0xFF));
  message.append(key);
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 24; shift >= 0; shift -= 8) message.push_back(static_cast<char>((bits >> shift) & 0xFF));
  Mac mac{};
  crypto_auth(mac.data(), reinterpret_cast<const unsigned char*>(message.data()), message.size(), secret.data());
  return mac;
}

bool macMatches(const std::array<unsigned char, 32>& secret, std::string_view key, std::int32_t value,
                const void* blob, int blobSize) {
  if (blob == nullptr || blobSize != static_cast<int>(crypto_auth_BYTES)) return false;
  const Mac expected = macFor(secret, key, value);
  return sodium_memcmp(expected.data(), blob, crypto_auth_BYTES) == 0;
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

bool isThere(const fs::path& p) {
  std::error_code ec;
  const auto type = fs::symlink_status(p, ec).type();
  return type != fs::file_type::not_found && type != fs::file_type::none;
}

// A fresh "<file><suffix><time>" name, numbered when taken.
fs::path freshName(const fs::path& file, const char* suffix) {
  const std::string base = file.string() + suffix + timestamp();
  fs::path target = base;
  for (int n = 2; isThere(target); ++n) target = base + "-" + std::to_string(n);
  return target;
}

void syncFolder(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Renames `file` and its SQLite sidecars (they belong to it: the write-ahead log holds
// committed saves) to a fresh "<name>.damaged-<time>" name. Returns the new name, or nothing
// when a rename failed: then every file is back where it was and must not be overwritten.
std::optional<fs::path> moveAside(const fs::path& file) {
  const std::string base = file.string() + ".damaged-" + timestamp();
  fs::path target = base;
  static constexpr std::string_view kSidecars[] = {"-journal", "-wal", "-shm"};
  const auto anyTaken = [&](const fs::path& t) {
    if (isThere(t)) return true;
    for (std::string_view suffix : kSidecars)
      if (isThere(t.string() + std::string(suffix))) return true;
    return false;
  };
  for (int n = 2; anyTaken(target); ++n) target = base + "-" + std::to_string(n);
  // Sidecars first: a log left next to a fresh database would be replayed into it.
  std::vector<std::pair<fs::path, fs::path>> moved;
  bool ok = true;
  for (std::string_view suffix : kSidecars) {
    const fs::path side = file.string() + std::string(suffix);
    const fs::path to = target.string() + std::string(suffix);
    if (!isThere(side)) continue;
    if (std::rename(side.c_str(), to.c_str()) != 0) {
      ok = false;
      break;
    }
    moved.emplace_back(side, to);
  }
  if (ok && std::rename(file.c_str(), target.c_str()) == 0) {
    syncFolder(file.parent_path());
    return target;
  }
  // Put the sidecars back with their database, so nothing is split from what it belongs to.
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) std::rename(it->second.c_str(), it->first.c_str());
  return std::nullopt;
}

bool readKey(const fs::path& path, std::array<unsigned char, 32>& key, bool fixMode = true, struct stat* id = nullptr) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(key.size());
  if (id != nullptr) *id = st;
  if (ok) {
    std::size_t got = 0;
    while (got < key.size()) {
      ssize_t n = ::read(fd, key.data() + got, key.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    ok = got == key.size();
    // Nobody but the player should read the key.
    if (ok && fixMode && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
  }
  ::close(fd);
  return ok;
}

// Written to a temporary name and renamed, so a crash never leaves a short key file behind.
bool writeKey(const fs::path& path, const std::array<unsigned char, 32>& key) {
  const fs::path tmp = path.string() + ".new";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0;
  std::size_t done = 0;
  while (ok && done < key.size()) {
    ssize_t n = ::write(fd, key.data() + done, key.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  syncFolder(path.parent_path());
  return true;
}

// Why the file cannot be a save this game can read and write, judged from its first bytes;
// empty when it may be one, or when it is missing or unreadable (SQLite then says which).
std::string headerProblem(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat st {};
  std::string why;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    static constexpr char kMagic[16] = "SQLite format 3";
    unsigned char head[20] = {};
    if (st.st_size == 0) {
      // SQLite would take it for a new database; ours are never empty (see createFresh).
      why = "the file is empty";
    } else if (st.st_size < 512 || ::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head) ||
               std::memcmp(head, kMagic, sizeof kMagic) != 0) {
      why = "file is not a database";
    } else if (head[18] < 1 || head[18] > 2 || head[19] < 1 || head[19] > 2) {
      // The format versions needed to write and to read it: SQLite opens a file it may not
      // write read-only without a word, and every save would then fail.
      why = "its header's format versions (write " + std::to_string(head[18]) + ", read " + std::to_string(head[19]) +
            ") are not ones this game writes";
    }
  }
  ::close(fd);
  return why;
}

// Takes `op` (LOCK_EX or LOCK_SH) on `fd`, retrying for up to `waitSeconds`; 0, or the errno
// of the refusal (EWOULDBLOCK when someone else still holds it).
int lockWithWait(int fd, int op, double waitSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration<double>(std::clamp(waitSeconds, 0.0, 86400.0));
  for (;;) {
    if (::flock(fd, op | LOCK_NB) == 0) return 0;
    const int why = errno;
    if (why == EINTR) continue;
    if (why == EWOULDBLOCK && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    return why;
  }
}

// The process id the owner of the folder left in its note, or 0.
long pidInNote(const fs::path& dir) {
  int fd = ::open((dir / SaveStore::kLockFile).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 0;
  char buf[32] = {};
  struct stat st {};
  const ssize_t n = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::pread(fd, buf, sizeof buf - 1, 0) : -1;
  ::close(fd);
  long pid = 0;
  if (n > 0) std::from_chars(buf, buf + n, pid);
  return pid > 0 ? pid : 0;
}

// Copies the regular file `from` (never through a link) to the new file `to`.
bool copyFile(const fs::path& from, const fs::path& to, std::string& why) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat st {};
  if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "cannot read " + from.string() + ": " + (in < 0 ? std::strerror(errno) : "not a regular file");
    if (in >= 0) ::close(in);
    return false;
  }
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  bool ok = out >= 0;
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "cannot read " + from.string() + ": " + std::strerror(errno);
      ok = false;
    }
    if (n <= 0) break;
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false;
      else done += w;
    }
    if (!ok && why.empty()) why = "cannot copy " + from.string() + " to " + to.string() + ": " + std::strerror(errno);
  }
  if (out < 0) why = "cannot make " + to.string() + ": " + std::strerror(errno);
  ::close(in);
  if (out >= 0) ::close(out);
  return ok;
}

// A private folder under the system's temporary one, removed with everything in it.
struct ScratchFolder {
  fs::path path;
  ScratchFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "kalkan-read-XXXXXX").string();
    if (!ec && ::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
};

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, std::string_view sql) {
    rc_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(Statement&& o) noexcept : stmt_(o.stmt_), rc_(o.rc_) { o.stmt_ = nullptr; }
  Statement& operator=(Statement&& o) noexcept {
    std::swap(stmt_, o.stmt_);
    std::swap(rc_, o.rc_);
    return *this;
  }
  explicit operator bool() const { return stmt_ != nullptr; }
  int prepareResult() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_MISUSE;
};

constexpr const char* kNotKept = " progress will not be kept this run.";

bool isDamage(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

}  // namespace

// The open connection and its prepared writes.
struct SaveStore::Database {
  enum class Open { Ok, Damaged, Unavailable };

  sqlite3* db = nullptr;
  Statement putPlain;
  Statement putProtected;
  std::string problem;  // why the last open failed, for the log

  ~Database() { close(); }

  // Copies the whole log into the database and empties it, so the database file alone holds
  // the save. A reader holding the log (a save tool) only postpones this to the next quit.
  void checkpoint() { sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr); }

  void close() {
    putPlain = Statement();
    putProtected = Statement();
    if (db != nullptr) sqlite3_close_v2(db);
    db = nullptr;
  }

  Open fail(int rc) {
    problem = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return isDamage(rc) ? Open::Damaged : Open::Unavailable;
  }
  Open damaged(std::string why) {
    problem = std::move(why);
    return Open::Damaged;
  }

  int exec(std::string_view sql) { return sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, nullptr); }

  // Runs a one-row query; the row's first column as text, or the error code.
  int queryText(std::string_view sql, std::string& out) {
    Statement st(db, sql);
    if (!st) return st.prepareResult();
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(st.get(), 0);
      out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
      return SQLITE_OK;
    }
    out.clear();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // Closes without copying the log into the database or removing it: for a damaged save,
  // whose files are moved aside as they are.
  void closeUntouched() {
    if (db != nullptr) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    close();
  }

  // Every row of the check, on one line and of a readable length.
  int integrityText(std::string& out) {
    out.clear();
    Statement st(db, "PRAGMA quick_check(20)");
    if (!st) return st.prepareResult();
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
      if (!out.empty()) out += "; ";
      out += text != nullptr ? text : "";
    }
    for (char& c : out)
      if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (out.size() > 300) out = out.substr(0, 297) + "...";
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  Open open(const fs::path& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
    close();
    // SQLite drops the log of a database shorter than a page, so such a file is judged here,
    // before SQLite sees it.
    if (std::string why = headerProblem(path); !why.empty()) return damaged(why);
    // Never through a symbolic link: the save is the file in the folder, nothing it points at.
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db, 1);
    // The sqlite3 tool may hold the file for a moment; our own processes never share it.
    sqlite3_busy_timeout(db, 3000);

    std::string text;
    if ((rc = integrityText(text)) != SQLITE_OK) return fail(rc);
    if (text != "ok") return damaged("it failed its integrity check: " + text);
    if ((flags & SQLITE_OPEN_READONLY) != 0) return checkLayout();

    for (std::string_view pragma : {"PRAGMA synchronous=FULL", "PRAGMA trusted_schema=OFF", "PRAGMA cell_size_check=ON"})
      if ((rc = exec(pragma)) != SQLITE_OK) return fail(rc);
    // Checked before anything is written: a file that is not ours is moved aside byte for byte.
    if (Open o = checkLayout(); o != Open::Ok) return o;
    // A save that opens but cannot be written would fail every save of the run: found now, by
    // taking the write lock and giving it back.
    if ((rc = exec("BEGIN IMMEDIATE")) != SQLITE_OK) return fail(rc);
    exec("ROLLBACK");

    // Write-ahead log with synchronous=FULL: a commit appends its pages to the log and flushes
    // it once (the log's first flush also flushes the folder), so a finished save survives a
    // power cut and a torn one fails its frame checksums and is ignored on the next open. The
    // log is copied back into the database once it passes the bound below, and at a normal quit.
    if ((rc = queryText("PRAGMA journal_mode=WAL", text)) != SQLITE_OK) return fail(rc);
    if (text != "wal") return fail(SQLITE_BUSY);
    for (std::string_view pragma : {"PRAGMA wal_autocheckpoint=256", "PRAGMA journal_size_limit=1048576"})
      if ((rc = exec(pragma)) != SQLITE_OK) return fail(rc);

    putPlain = Statement(db, "INSERT OR REPLACE INTO plain(key, type, value) VALUES(?1, ?2, ?3)");
    if (!putPlain) return fail(putPlain.prepareResult());
    putProtected = Statement(db, "INSERT OR REPLACE INTO protected(key, value, mac) VALUES(?1, ?2, ?3)");
    if (!putProtected) return fail(putProtected.prepareResult());
    return Open::Ok;
  }

  Open checkLayout() {
    std::string text;
    int rc = queryText("SELECT count(*) FROM sqlite_schema", text);
    if (rc != SQLITE_OK) return fail(rc);
    if (text == "0") {
      // A new (or empty) file: lay it out in one transaction so a crash leaves it empty again.
      const std::string setup = "BEGIN IMMEDIATE; PRAGMA application_id=" + std::to_string(kApplicationId) + "; " +
                                std::string(kPlainTable) + "; " + std::string(kProtectedTable) + "; COMMIT;";
      rc = exec(setup);
      if (rc != SQLITE_OK) {
        const Open o = fail(rc);
        exec("ROLLBACK");
        return o;
      }
      return Open::Ok;
    }
    if ((rc = queryText("PRAGMA application_id", text)) != SQLITE_OK) return fail(rc);
    if (text != std::to_string(kApplicationId)) return damaged("it is not a Kalkan save");
    for (auto [name, ddl] : {std::pair{"plain", kPlainTable}, std::pair{"protected", kProtectedTable}}) {
      Statement st(db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1");
      if (!st) return fail(st.prepareResult());
      sqlite3_bind_text(st.get(), 1, name, -1, SQLITE_STATIC);
      rc = sqlite3_step(st.get());
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc);
      const auto* sql = rc == SQLITE_ROW ? sqlite3_column_text(st.get(), 0) : nullptr;
      if (sql == nullptr || std::string_view(reinterpret_cast<const char*>(sql)) != ddl)
        return damaged(std::string("its table '") + name + "' is missing or has another layout");
    }
    return Open::Ok;
  }
};

SaveStore::SaveStore(Log& log) : log_(log), prefs_(*this), protected_(*this) {}

SaveStore::~SaveStore() {
  if (!closed_) {
    save();
    if (db_ && !filesChanged_) db_->checkpoint();
  }
  detach();
  sodium_memzero(secret_.data(), secret_.size());
}

void SaveStore::detach() {
  // SQLite's last close removes the log and shared memory by name: never those of whatever
  // now stands at our paths.
  if (db_ && (filesChanged_ || !filesStillOurs())) db_->closeUntouched();
  db_.reset();
  if (dirFd_ >= 0) ::close(dirFd_);  // releases the folder
  dirFd_ = -1;
}

std::unique_ptr<SaveStore> SaveStore::inMemory(Log& log) {
  sodiumReady();
  std::unique_ptr<SaveStore> store(new SaveStore(log));
  randombytes_buf(store->secret_.data(), store->secret_.size());
  return store;
}

std::unique_ptr<SaveStore> SaveStore::openFolder(const fs::path& dir, Log& log, double waitSeconds) {
  std::unique_ptr<SaveStore> store = inMemory(log);
  store->dir_ = dir;
  if (!store->attach(dir, waitSeconds)) {
    if (store->trouble_ == Trouble::None) store->trouble_ = Trouble::Unusable;
    store->detach();  // a store in memory leaves the folder to others
  }
  return store;
}

bool SaveStore::lockFolder(const fs::path& dir, double waitSeconds) {
  // The folder itself is what is locked: renaming or deleting a file inside cannot free it.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    log_.error("Cannot use the save folder " + dir.string() + ": " + std::strerror(errno) + ";" + kNotKept);
    if (fd >= 0) ::close(fd);
    return false;
  }
  if (const int why = lockWithWait(fd, LOCK_EX, waitSeconds); why != 0) {
    ::close(fd);
    if (why != EWOULDBLOCK) {
      log_.error("Cannot lock the save folder " + dir.string() + ": " + std::strerror(why) + ";" + kNotKept);
      return false;
    }
    lockHolder_ = pidInNote(dir);
    trouble_ = Trouble::Locked;
    log_.error("The saved progress in " + dir.string() + " is in use by " +
               (lockHolder_ ? "process " + std::to_string(lockHolder_) : std::string("another process")) +
               (waitSeconds > 0 ? " (still, after waiting)" : "") + ".");
    return false;
  }
  dirFd_ = fd;
  dirId_ = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
  // Whoever is refused learns who holds the folder. Only a note: the lock holds without it.
  const fs::path note = dir / kLockFile;
  int nfd = ::open(note.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (nfd >= 0) {
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::fstat(nfd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(nfd, 0) == 0 &&
        ::pwrite(nfd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size())) {
    }
    ::close(nfd);
  }
  return true;
}

// A new database is laid out under a temporary name and renamed into place, so the save's
// name never holds a file without its layout, wherever the process is stopped.
bool SaveStore::createFresh(const fs::path& dbPath) {
  // A log left by a database that is gone would be replayed into the new one.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    const fs::path side = dbPath.string() + suffix;
    if (!isThere(side)) continue;
    const fs::path aside = freshName(dbPath, ".orphan-").string() + suffix;
    if (std::rename(side.c_str(), aside.c_str()) != 0) {
      log_.error("Cannot move " + side.string() + " (left without its database) aside: " + std::strerror(errno) + ";" +
                 kNotKept);
      return false;
    }
    log_.warning("Moved " + side.string() + ", left without its database, to " + aside.string() + ".");
  }
  const std::string tmp = dbPath.string() + ".new";
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((tmp + suffix).c_str());  // a start stopped half-way
  Database fresh;
  if (fresh.open(tmp) != Database::Open::Ok) {
    log_.error("Cannot make the saved progress " + dbPath.string() + ": " + fresh.problem + ";" + kNotKept);
    return false;
  }
  fresh.checkpoint();
  fresh.close();
  if (std::rename(tmp.c_str(), dbPath.c_str()) != 0) {
    log_.error("Cannot make the saved progress " + dbPath.string() + ": " + std::strerror(errno) + ";" + kNotKept);
    ::unlink(tmp.c_str());
    return false;
  }
  syncFolder(dbPath.parent_path());
  return true;
}

// Whether the folder, the database and the key at their paths are still the files the store
// opened. The first time one is not, says which and stops every later write.
bool SaveStore::filesStillOurs() {
  if (filesChanged_) return false;
  if (!db_ || dirFd_ < 0) return true;
  const auto same = [](const struct stat& st, const FileId& id) {
    return static_cast<unsigned long long>(st.st_dev) == id.dev && static_cast<unsigned long long>(st.st_ino) == id.ino;
  };
  struct stat st {};
  std::string what;
  if (::fstat(dirFd_, &st) != 0 || st.st_nlink == 0 || ::stat(dir_.c_str(), &st) != 0 || !same(st, dirId_))
    what = "save folder " + dir_.string();
  else if (::lstat(dbPath_.c_str(), &st) != 0 || !same(st, dbId_))
    what = "saved progress " + dbPath_.string();
  else if (::lstat(keyPath_.c_str(), &st) != 0 || !same(st, keyId_))
    what = "save key " + keyPath_.string();
  if (what.empty()) return true;
  filesChanged_ = true;
  saveFailing_ = true;
  saveProblem_ = "the " + what + " was removed or replaced while the game ran";
  log_.error("The " + what +
             " was removed or replaced while the game ran; nothing more is written there, and the progress since "
             "the last good save is not on disk.");
  return false;
}

// Connects the (still empty) store to the save in `dir`. When that fails the store stays in
// memory only, and the one log line saying why also says that progress will not be kept.
bool SaveStore::attach(const fs::path& dir, double waitSeconds) {
  if (!sodiumReady()) {
    log_.error("Cannot start the crypto library for the save;" + std::string(kNotKept));
    return false;
  }
  std::error_code ec;
  const bool created = fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    log_.error("Cannot use the save folder " + dir.string() + (ec ? ": " + ec.message() : "") + ";" + kNotKept);
    return false;
  }
  if (created) fs::permissions(dir, fs::perms::owner_all, ec);
  if (!lockFolder(dir, waitSeconds)) return false;

  const fs::path dbPath = dir / kDatabaseFile;
  const fs::path keyPath = dir / kKeyFile;
  keyPath_ = keyPath;
  bool keyWasMissing = false;
  struct stat keySt {};
  if (!readKey(keyPath, secret_, true, &keySt)) {
    if (isThere(keyPath)) {
      const auto moved = moveAside(keyPath);
      if (!moved) {
        log_.error("The save key " + keyPath.string() + " is damaged and cannot be moved aside;" + kNotKept);
        return false;
      }
      log_.error("The save key " + keyPath.string() + " was damaged; moved it to " + moved->string() +
                 " and made a new one.");
    } else {
      keyWasMissing = true;
    }
    randombytes_buf(secret_.data(), secret_.size());
    if (!writeKey(keyPath, secret_) || ::lstat(keyPath.c_str(), &keySt) != 0) {
      log_.error("Cannot write the save key " + keyPath.string() + ": " + std::strerror(errno) + ";" + kNotKept);
      return false;
    }
  }
  keyId_ = {static_cast<unsigned long long>(keySt.st_dev), static_cast<unsigned long long>(keySt.st_ino)};

  if (fs::is_symlink(dbPath, ec)) {
    // What it points at is not ours to read or write; the link itself is kept aside.
    const auto moved = moveAside(dbPath);
    if (!moved) {
      log_.error("The saved progress " + dbPath.string() + " is a symbolic link and cannot be moved aside;" + kNotKept);
      return false;
    }
    log_.error("The saved progress " + dbPath.string() + " is a symbolic link, which is never followed; moved it to " +
               moved->string() + " and started with empty progress.");
  }
  if (!isThere(dbPath) && !createFresh(dbPath)) return false;
  auto db = std::make_unique<Database>();
  Database::Open result = db->open(dbPath);
  if (result == Database::Open::Ok) {
    std::vector<std::string> failed;
    if (const int rc = load(*db, failed); rc != SQLITE_OK) {
      result = db->fail(rc);
      prefs_.slots_.clear();
      protected_.slots_.clear();
      unverified_ = 0;
    } else {
      if (keyWasMissing && !failed.empty())
        log_.warning("The save key " + keyPath.string() + " was missing; made a new one.");
      for (const auto& key : failed)
        log_.warning("Saved value '" + key + "' failed its integrity check and reads as absent.");
    }
  }

  if (result == Database::Open::Damaged) {
    const std::string why = db->problem;
    db->closeUntouched();
    const auto moved = moveAside(dbPath);
    if (!moved) {
      log_.error("The saved progress " + dbPath.string() + " cannot be read (" + why +
                 ") and cannot be moved aside, so it is left untouched;" + kNotKept);
      return false;
    }
    log_.error("The saved progress " + dbPath.string() + " could not be read (" + why + "); moved it to " +
               moved->string() + " and started with empty progress.");
    if (!createFresh(dbPath)) return false;
    result = db->open(dbPath);
  }
  if (result != Database::Open::Ok) {
    log_.error("Cannot open the saved progress " + dbPath.string() + ": " + db->problem + ";" + kNotKept);
    return false;
  }
  struct stat dbSt {};
  if (::lstat(dbPath.c_str(), &dbSt) != 0) {
    log_.error("Cannot open the saved progress " + dbPath.string() + ": " + std::strerror(errno) + ";" + kNotKept);
    return false;
  }
  dbId_ = {static_cast<unsigned long long>(dbSt.st_dev), static_cast<unsigned long long>(dbSt.st_ino)};
  db_ = std::move(db);
  dbPath_ = dbPath;
  return true;
}

// Reads both tables into memory; every page gets read, which is where a damaged file shows
// itself. Protected values failing their check are kept as invalid and named in `failed`.
int SaveStore::load(Database& db, std::vector<std::string>& failed) {
  Statement plain(db.db, "SELECT key, type, value FROM plain");
  if (!plain) return plain.prepareResult();
  Statement prot(db.db, "SELECT key, value, mac FROM protected");
  if (!prot) return prot.prepareResult();
  int rc;
  while ((rc = sqlite3_step(plain.get())) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(plain.get(), 0));
    const auto len = static_cast<std::size_t>(sqlite3_column_bytes(plain.get(), 0));
    Prefs::Slot slot;
    slot.type = sqlite3_column_int(plain.get(), 1) == 1 ? PrefType::Float : PrefType::Int;
    slot.bits = static_cast<std::uint32_t>(sqlite3_column_int(plain.get(), 2));
    prefs_.slots_.insert_or_assign(std::string(key, len), slot);
  }
  if (rc != SQLITE_DONE) return rc;
  while ((rc = sqlite3_step(prot.get())) == SQLITE_ROW) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(prot.get(), 0));
    const std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(prot.get(), 0)));
    const std::int32_t value = sqlite3_column_int(prot.get(), 1);
    ProtectedPrefs::Slot slot;
    slot.valid = macMatches(secret_, key, value, sqlite3_column_blob(prot.get(), 2),
                            sqlite3_column_bytes(prot.get(), 2));
    slot.value = slot.valid ? value : 0;
    slot.unverifiedOnDisk = !slot.valid;
    if (!slot.valid) {
      failed.push_back(key);
      ++unverified_;
    }
    protected_.slots_.insert_or_assign(key, slot);
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

SaveStore::Batch::~Batch() {
  if (--store_->batchDepth_ > 0 || !store_->batchedSave_) return;
  store_->batchedSave_ = false;
  store_->save();
}

bool SaveStore::keepUnverifiedAside() {
  if (!db_ || keptAside_ || unverified_ == 0) return true;
  const fs::path target = freshName(dbPath_, ".unverified-");
  Statement st(db_->db, "VACUUM INTO ?1");
  int rc = st.prepareResult();
  if (st) {
    sqlite3_bind_text(st.get(), 1, target.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(st.get());
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc != SQLITE_OK) {
    saveProblem_ = std::string("cannot keep the values that failed their check aside: ") + sqlite3_errmsg(db_->db);
    return false;
  }
  syncFolder(dbPath_.parent_path());
  std::string keys;
  for (const auto& [key, slot] : protected_.slots_)
    if (slot.unverifiedOnDisk) keys += (keys.empty() ? "'" : ", '") + key + "'";
  log_.warning("Before writing over saved values that failed their check (" + keys +
               "), kept the saved progress as it was in " + target.string() +
               "; put it back as " + dbPath_.filename().string() + " with the key file it was written with to restore them.");
  keptAside_ = true;
  return true;
}

bool SaveStore::save() {
  if (closed_) return false;
  if (batchDepth_ > 0) {
    batchedSave_ = true;
    return true;
  }
  // Files changed under the game fail every save, pending writes or not.
  if (db_ && !filesStillOurs()) return false;
  if (prefs_.dirty_ == 0 && protected_.dirty_ == 0) return true;
  if (db_) {
    sqlite3* db = db_->db;
    int rc = SQLITE_OK;
    std::string why;
    const bool overUnverified =
        std::any_of(protected_.slots_.begin(), protected_.slots_.end(),
                    [](const auto& kv) { return kv.second.dirty && kv.second.unverifiedOnDisk; });
    if (overUnverified && !keepUnverifiedAside()) {
      rc = SQLITE_ABORT;
      why = saveProblem_;
    }
    if (rc == SQLITE_OK) rc = db_->exec("BEGIN IMMEDIATE");
    for (auto& [key, slot] : prefs_.slots_) {
      if (rc != SQLITE_OK) break;
      if (!slot.dirty) continue;
      sqlite3_stmt* st = db_->putPlain.get();
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_int(st, 2, static_cast<int>(slot.type));
      sqlite3_bind_int(st, 3, static_cast<int>(slot.bits));
      if (const int step = sqlite3_step(st); step != SQLITE_DONE) rc = step;
      sqlite3_reset(st);
    }
    for (auto& [key, slot] : protected_.slots_) {
      if (rc != SQLITE_OK) break;
      if (!slot.dirty) continue;
      const int value = slot.value.get();
      const Mac mac = macFor(secret_, key, value);
      sqlite3_stmt* st = db_->putProtected.get();
      sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_int(st, 2, value);
      sqlite3_bind_blob(st, 3, mac.data(), static_cast<int>(mac.size()), SQLITE_TRANSIENT);
      if (const int step = sqlite3_step(st); step != SQLITE_DONE) rc = step;
      sqlite3_reset(st);
    }
    if (rc == SQLITE_OK) rc = db_->exec("COMMIT");
    if (rc != SQLITE_OK) {
      if (why.empty()) why = sqlite3_errmsg(db);
      if (sqlite3_get_autocommit(db) == 0) db_->exec("ROLLBACK");
      saveProblem_ = why;
      // Once per failing stretch, not once per save: a full disk would flood the log.
      if (!saveFailing_) log_.error("Saving progress failed (" + why + "); will retry on the next save.");
      saveFailing_ = true;
      return false;
    }
    // The commit went to the files the store holds; they must still be the save's.
    if (!filesStillOurs()) return false;
    if (saveFailing_) log_.info("Saving progress works again.");
    saveFailing_ = false;
    saveProblem_.clear();
  }
  for (auto& [key, slot] : prefs_.slots_) slot.dirty = false;
  for (auto& [key, slot] : protected_.slots_) {
    if (slot.dirty && slot.unverifiedOnDisk) {
      slot.unverifiedOnDisk = false;
      --unverified_;
    }
    slot.dirty = false;
  }
  prefs_.dirty_ = 0;
  protected_.dirty_ = 0;
  return true;
}

bool SaveStore::close() {
  if (closed_) return saveProblem_.empty();
  // Whether or not anything was pending, what is reported is what is at the save's paths.
  const bool ok = save() && filesStillOurs();
  if (ok && db_) db_->checkpoint();
  closed_ = true;
  if (!ok) log_.error("The last save failed (" + saveProblem_ + "): the progress since the last good save is not on disk.");
  detach();
  return ok;
}

void SaveStore::abandon() {
  closed_ = true;
  detach();
}

bool SaveStore::reset() {
  if (db_) {
    if (!filesStillOurs()) return false;
    // Clearing writes over every value, the unverifiable ones included.
    if (!keepUnverifiedAside()) {
      log_.error("Clearing the saved progress failed: " + saveProblem_);
      return false;
    }
    int rc = db_->exec("BEGIN IMMEDIATE; DELETE FROM plain; DELETE FROM protected; COMMIT;");
    if (rc != SQLITE_OK) {
      const std::string why = sqlite3_errmsg(db_->db);
      if (sqlite3_get_autocommit(db_->db) == 0) db_->exec("ROLLBACK");
      log_.error("Clearing the saved progress failed: " + why);
      return false;
    }
  }
  prefs_.slots_.clear();
  protected_.slots_.clear();
  prefs_.dirty_ = 0;
  protected_.dirty_ = 0;
  unverified_ = 0;
  ++version_;
  return true;
}

void SaveStore::plantUnverified(std::string_view key, int value) {
  auto& slot = protected_.slots_[std::string(key)];
  if (slot.dirty) --protected_.dirty_;
  slot.value = 0;
  slot.valid = false;
  slot.dirty = false;
  ++version_;
  if (db_ && !slot.unverifiedOnDisk) {
    Statement st(db_->db, "INSERT OR REPLACE INTO protected(key, value, mac) VALUES(?1, ?2, zeroblob(?3))");
    if (st) {
      sqlite3_bind_text(st.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(st.get(), 2, value);
      sqlite3_bind_int(st.get(), 3, static_cast<int>(crypto_auth_BYTES));
      if (sqlite3_step(st.get()) == SQLITE_DONE) {
        slot.unverifiedOnDisk = true;
        ++unverified_;
      }
    }
  }
  log_.warning("Saved value '" + std::string(key) + "' failed its integrity check and reads as absent.");
}

std::vector<SaveStore::Entry> SaveStore::readCommitted(const fs::path& dir, std::string& error) {
  Reading r;
  readInto(dir, r);
  error = r.error;
  return std::move(r.entries);
}

SaveStore::Reading SaveStore::readFolder(const fs::path& dir, double waitSeconds) {
  Reading r;
  if (!isThere(dir / kDatabaseFile)) return r;
  r.found = true;
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    r.error = "cannot open the folder: " + std::string(std::strerror(errno));
    return r;
  }
  const int why = lockWithWait(fd, LOCK_SH, waitSeconds);
  if (why == EWOULDBLOCK) {
    ::close(fd);
    r.held = true;
    r.holder = pidInNote(dir);
    return r;
  }
  struct statvfs fsInfo {};
  const bool readOnly = ::fstatvfs(fd, &fsInfo) == 0 && (fsInfo.f_flag & ST_RDONLY) != 0;
  r.lock = why == 0 ? "under a shared lock on the folder" : "without a lock (" + std::string(std::strerror(why)) + ")";
  if (readOnly) r.lock += ", on a read-only file system";
  readInto(dir, r);
  ::close(fd);
  return r;
}

// Reads a copy: SQLite opening the folder's database, even read-only, would make its log and
// shared memory there, and could not read it at all on a read-only file system.
void SaveStore::readInto(const fs::path& dir, Reading& r) {
  const fs::path dbPath = dir / kDatabaseFile;
  if (!isThere(dbPath)) return;
  r.found = true;
  std::error_code ec;
  if (fs::is_symlink(dbPath, ec)) {
    r.error = dbPath.string() + " is a symbolic link, which is never followed";
    return;
  }
  ScratchFolder scratch;
  if (scratch.path.empty()) {
    r.error = "cannot make a private temporary folder to read it in: " + std::string(std::strerror(errno));
    return;
  }
  const fs::path copy = scratch.path / kDatabaseFile;
  std::string why;
  if (!copyFile(dbPath, copy, why)) {
    r.error = why;
    return;
  }
  // The log holds committed saves not yet copied into the database.
  const fs::path wal = dbPath.string() + "-wal";
  if (isThere(wal) && !copyFile(wal, copy.string() + "-wal", why)) {
    r.error = why;
    return;
  }
  std::array<unsigned char, 32> secret{};
  const fs::path keyPath = dir / kKeyFile;
  const bool haveKey = sodiumReady() && readKey(keyPath, secret, /*fixMode=*/false);
  Database db;
  if (db.open(copy) != Database::Open::Ok) {
    r.error = "it cannot be read (" + db.problem + ")";
    return;
  }
  Statement plain(db.db, "SELECT key, type, value FROM plain");
  Statement prot(db.db, "SELECT key, value, mac FROM protected");
  if (!plain || !prot) {
    r.error = sqlite3_errmsg(db.db);
    return;
  }
  int rc;
  while ((rc = sqlite3_step(plain.get())) == SQLITE_ROW) {
    Entry e;
    e.key.assign(reinterpret_cast<const char*>(sqlite3_column_text(plain.get(), 0)),
                 static_cast<std::size_t>(sqlite3_column_bytes(plain.get(), 0)));
    e.type = sqlite3_column_int(plain.get(), 1) == 1 ? PrefType::Float : PrefType::Int;
    const auto bits = static_cast<std::uint32_t>(sqlite3_column_int(plain.get(), 2));
    if (e.type == PrefType::Float) e.floatValue = std::bit_cast<float>(bits);
    else e.intValue = static_cast<int>(bits);
    e.rawValue = static_cast<int>(bits);
    r.entries.push_back(std::move(e));
  }
  bool anyProtected = false;
  if (rc == SQLITE_DONE) {
    while ((rc = sqlite3_step(prot.get())) == SQLITE_ROW) {
      Entry e;
      e.key.assign(reinterpret_cast<const char*>(sqlite3_column_text(prot.get(), 0)),
                   static_cast<std::size_t>(sqlite3_column_bytes(prot.get(), 0)));
      e.store = PrefStore::Protected;
      e.rawValue = sqlite3_column_int(prot.get(), 1);
      e.valid = haveKey && macMatches(secret, e.key, e.rawValue, sqlite3_column_blob(prot.get(), 2),
                                      sqlite3_column_bytes(prot.get(), 2));
      e.intValue = e.valid ? e.rawValue : 0;
      r.entries.push_back(std::move(e));
      anyProtected = true;
    }
  }
  sodium_memzero(secret.data(), secret.size());
  if (rc != SQLITE_DONE) r.error = sqlite3_errmsg(db.db);
  if (anyProtected && !haveKey)
    r.notes.push_back(fs::is_symlink(keyPath, ec) ? "the save key " + keyPath.string() +
                                                        " is a symbolic link, which is never followed: protected values cannot be checked"
                      : isThere(keyPath) ? "the save key " + keyPath.string() + " cannot be read: protected values cannot be checked"
                                         : "there is no save key " + keyPath.string() + ": protected values cannot be checked");
  std::stable_sort(r.entries.begin(), r.entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
}

std::vector<SaveStore::Entry> SaveStore::entries() const {
  std::vector<Entry> out;
  out.reserve(prefs_.slots_.size() + protected_.slots_.size());
  for (const auto& [key, slot] : prefs_.slots_) {
    Entry e;
    e.key = key;
    e.store = PrefStore::Plain;
    e.type = slot.type;
    if (slot.type == PrefType::Float) e.floatValue = std::bit_cast<float>(slot.bits);
    else e.intValue = static_cast<int>(slot.bits);
    out.push_back(std::move(e));
  }
  for (const auto& [key, slot] : protected_.slots_) {
    Entry e;
    e.key = key;
    e.store = PrefStore::Protected;
    e.valid = slot.valid;
    e.intValue = slot.valid ? slot.value.get() : 0;
    out.push_back(std::move(e));
  }
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return out;
}

fs::path defaultSaveDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg) / "kalkan";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) home = pw->pw_dir;
  }
  if (home == nullptr || home[0] == '\0') return fs::path("kalkan-save");
  return fs::path(home) / ".local" / "share" / "kalkan";
}

}  // namespace kalkan
