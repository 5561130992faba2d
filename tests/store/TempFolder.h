#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "support/TempDir.h"

#include <csignal>

namespace kalkan::test {

// A fresh folder per test, removed afterwards.
class TempFolder {
 public:
  const std::filesystem::path& path() const { return dir_.path; }
  std::filesystem::path operator/(const std::string& name) const { return dir_.path / name; }

 private:
  TempDir dir_;
};

inline std::string readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// No file may grow past the size of the save's log, as on a full disk: the next commit fails.
inline void breakWrites(const std::filesystem::path& db) {
  std::signal(SIGXFSZ, SIG_IGN);
  const auto size = static_cast<rlim_t>(std::filesystem::file_size(db.string() + "-wal"));
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = size;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}
inline void mendWrites(const std::filesystem::path&) {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Runs an SQL statement on a save with the sqlite3 command-line tool, as a player editing the file would.
inline int sqliteCli(const std::filesystem::path& db, const std::string& sql) {
  const std::string cmd = "sqlite3 '" + db.string() + "' \"" + sql + "\" >/dev/null 2>&1";
  return std::system(cmd.c_str());
}

}  // namespace kalkan::test
