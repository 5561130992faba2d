/*
 * Shows, changes or clears the saved progress in a folder without running the game. The three
 * commands share a pattern: refuse bad input first, open the store, stop if it is not backed by
 * the disk, then act and report. Results go to `out`, and the number returned becomes the exit
 * status.
 */
#include "app/SaveTool.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/store/SaveStore.h"

namespace kalkan {

namespace {

constexpr int kOk = 0;
constexpr int kStoreFailed = 1;
constexpr int kBadInput = 2;

// The buffer is not null-terminated, so the string's end comes from res.ptr. 64 characters are
// ample for the shortest form of a float, hence no test of res.ec.
std::string formatFloat(float v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back exactly
  return std::string(buf, res.ptr);
}

// std::from_chars takes a minus sign but no plus, so "+5" is passed on as "5". "+-5" is left whole
// and rejected, where dropping its plus would make it read as -5.
std::string_view dropPlus(std::string_view s) {
  return s.size() > 1 && s[0] == '+' && s[1] != '-' ? s.substr(1) : s;
}

}  // namespace

int saveShow(const std::filesystem::path& dir, std::ostream& out, Log& log) {
  std::error_code ec;
  if (!std::filesystem::exists(dir / SaveStore::kDatabaseFile, ec)) {
    out << "No saved progress in " << dir.string() << "\n";
    return kOk;
  }
  auto store = SaveStore::openFolder(dir, log);
  if (!store->persistent()) return kStoreFailed;
  const auto entries = store->entries();
  if (entries.empty()) {
    out << "No saved progress in " << dir.string() << "\n";
    return kOk;
  }
  // Columns: the key is padded to the longest key plus two, the store to 11 ("protected" is 9) and
  // the type to 7 ("float" is 5).
  std::size_t width = 0;
  for (const auto& e : entries) width = std::max(width, e.key.size());
  for (const auto& e : entries) {
    std::string line = e.key;
    line.resize(width + 2, ' ');
    std::string store = e.store == PrefStore::Protected ? "protected" : "plain";
    store.resize(11, ' ');
    std::string type = e.type == PrefType::Float ? "float" : "int";
    type.resize(7, ' ');
    line += store + type;
    if (!e.valid) line += "invalid (failed its integrity check)";
    else if (e.type == PrefType::Float) line += formatFloat(e.floatValue);
    else line += std::to_string(e.intValue);
    out << line << "\n";
  }
  return kOk;
}

int saveSet(const std::filesystem::path& dir, std::string_view key, std::string_view value, bool asFloat,
            bool asProtected, std::ostream& out, std::ostream& err, Log& log) {
  if (key.empty()) {
    err << "error: the key must not be empty\n";
    return kBadInput;
  }
  if (asFloat && asProtected) {
    err << "error: the protected store holds integers only; drop --float or --protected\n";
    return kBadInput;
  }
  const std::string_view text = dropPlus(value);
  const char* first = text.data();
  const char* last = text.data() + text.size();
  std::int32_t intValue = 0;
  float floatValue = 0.0f;
  if (asFloat) {
    auto [ptr, ec] = std::from_chars(first, last, floatValue);
    if (ec == std::errc::result_out_of_range) {
      err << "error: " << value << " is outside the range of a 32-bit float\n";
      return kBadInput;
    }
    // ptr short of last means trailing text: "1.5x" parses as 1.5 but stops at the x.
    if (ec != std::errc() || ptr != last || text.empty()) {
      err << "error: '" << value << "' is not a number\n";
      return kBadInput;
    }
    // from_chars also accepts "inf" and "nan", which get this far without an error.
    if (!std::isfinite(floatValue)) {
      err << "error: the value must be a finite number\n";
      return kBadInput;
    }
  } else {
    // Parsed wider than it is stored, so 3000000000 gets the range message instead of wrapping.
    // Text too long even for long long arrives at the same message by from_chars's own error.
    long long wide = 0;
    auto [ptr, ec] = std::from_chars(first, last, wide);
    if (ec == std::errc() && ptr == last && !text.empty() &&
        (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max()))
      ec = std::errc::result_out_of_range;
    if (ec == std::errc::result_out_of_range) {
      err << "error: " << value << " is outside the 32-bit integer range (-2147483648 to 2147483647)\n";
      return kBadInput;
    }
    // "1.5" ends up here, since parsing stops at the dot; hence the hint about --float.
    if (ec != std::errc() || ptr != last || text.empty()) {
      err << "error: '" << value << "' is not an integer" << (asProtected ? "" : " (pass --float for a decimal value)")
          << "\n";
      return kBadInput;
    }
    intValue = static_cast<std::int32_t>(wide);
  }

  // Opened after the value has been checked, so bad input does not touch the save.
  auto store = SaveStore::openFolder(dir, log);
  if (!store->persistent()) {
    err << "error: cannot open the saved progress in " << dir.string() << "\n";
    return kStoreFailed;
  }
  if (asProtected) store->protectedPrefs().setInt(key, intValue);
  else if (asFloat) store->prefs().setFloat(key, floatValue);
  else store->prefs().setInt(key, intValue);
  if (!store->save()) {
    err << "error: could not save to " << store->databasePath().string() << "\n";
    return kStoreFailed;
  }
  // Echoes the parsed value rather than the typed text: "+05" is reported as 5.
  out << key << " = " << (asFloat ? formatFloat(floatValue) : std::to_string(intValue)) << " ("
      << (asProtected ? "protected" : "plain") << " " << (asFloat ? "float" : "int") << ")\n";
  return kOk;
}

int saveReset(const std::filesystem::path& dir, bool yes, std::ostream& out, std::ostream& err, Log& log) {
  if (!yes) {
    err << "error: this clears all saved progress in " << dir.string() << "; pass --yes to do it\n";
    return kBadInput;
  }
  auto store = SaveStore::openFolder(dir, log);
  if (!store->persistent()) {
    err << "error: cannot open the saved progress in " << dir.string() << "\n";
    return kStoreFailed;
  }
  if (!store->reset()) {
    err << "error: could not clear " << store->databasePath().string() << "\n";
    return kStoreFailed;
  }
  out << "Cleared the saved progress in " << dir.string() << "\n";
  return kOk;
}

}  // namespace kalkan
