/*
 * Shows the saved progress in a folder, sets one value in it, or clears it, and returns the exit
 * status for the command. Showing goes through a read of the folder and opens no store. Setting
 * and clearing open one through a shared helper, stop unless it is persistent, and report success
 * only once the store has closed well. Setting checks the key, the value and the flags before it
 * opens the folder, so a refused request leaves the disk alone.
 */
#include "app/commands/SaveTool.h"

#include <cstdio>
#include <vector>
#include <cctype>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "app/Game.h"
#include "flow/Progress.h"
#include "platform/core/Log.h"
#include "platform/store/SaveStore.h"

namespace kalkan {

namespace {

constexpr int kOk = kExitOk;
constexpr int kStoreFailed = kExitSaveLost;
constexpr int kBadInput = kExitUsage;

// Keys line up in a column this wide; a longer key pushes only its own line out.
constexpr std::size_t kKeyColumn = 20;

const char* kindName(SavedKind k) {
  return k == SavedKind::Protected ? "protected int" : k == SavedKind::PlainFloat ? "plain float" : "plain int";
}

// Opens the folder for a tool, saying why not on `err` (the store's own line is in the log).
std::unique_ptr<SaveStore> openForTool(const std::filesystem::path& dir, Log& log, double waitSeconds,
                                       std::ostream& err) {
  // A held folder is said once, here; any other trouble in the store's own words as well.
  const bool echo = log.echo();
  // Quiet while the store opens, so that its lines are collected and can be held back if the
  // folder turns out to be locked.
  log.setEcho(false);
  const std::size_t before = log.lines().size();
  auto store = SaveStore::openFolder(dir, log, waitSeconds);
  log.setEcho(echo);
  const bool locked = store->trouble() == SaveStore::Trouble::Locked;
  if (echo && !locked)
    for (std::size_t i = before; i < log.lines().size(); ++i) {
      const Log::Line& l = log.lines()[i];
      const char* prefix = l.level == LogLevel::Error ? "error: " : l.level == LogLevel::Warning ? "warning: " : "";
      std::fprintf(stderr, "%s%s\n", prefix, printable(l.text).c_str());
    }
  // A holder of 0 means the process is not known, so the message falls back to "another process".
  if (locked)
    err << "error: the saved progress in " << printable(dir.string()) << " is in use by "
        << (store->lockHolder() ? "process " + std::to_string(store->lockHolder()) : std::string("another process"))
        << "; stopping with status " << kStoreFailed << " (pass --wait SECONDS to wait for it)\n";
  else if (!store->persistent())
    err << "error: cannot open the saved progress in " << printable(dir.string()) << "\n";
  // Handed back even when the open failed; callers must check persistent() before they write.
  return store;
}

std::string formatFloat(float v) {
  char buf[64];
  // 64 bytes is more than the shortest form of a float can need, so the result code is not
  // checked. No terminator is written, hence the end pointer below.
  auto res = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back exactly
  return std::string(buf, res.ptr);
}

// from_chars refuses a leading plus, so "+5" is passed on as "5". A lone "+" and "+-5" are kept
// whole, and so are refused as numbers.
std::string_view dropPlus(std::string_view s) {
  return s.size() > 1 && s[0] == '+' && s[1] != '-' ? s.substr(1) : s;
}

}  // namespace

// The key the game reads that takes the fewest edits (a letter put in, left out, changed,
// or two neighbours swapped) to reach from `key`; the first such in savedKeys().
std::string nearestSavedKey(std::string_view key) {
  auto edits = [](std::string_view a, std::string_view b) {
    // d[i][j] is the fewest edits that turn the first i letters of a into the first j of b. The
    // first row and column are pure insertions or removals, and the last cell is the answer.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
      for (std::size_t j = 1; j <= b.size(); ++j) {
        // Letters differing only in case cost nothing here. The cast matters because tolower is
        // undefined for negative char values, which bytes outside ASCII can be.
        const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
        d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same ? 0 : 1)});
        // Two swapped neighbours count as one edit: "ab" to "ba" is d[0][0] + 1 = 1, where the
        // line above gives 2. Unlike that line, this test minds case.
        if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    return d[a.size()][b.size()];
  };
  // Very long keys are typos of nothing in particular; a prefix is enough to compare.
  const std::string_view probe = key.substr(0, 64);
  std::string best;
  // Starts at the largest value so the first key is always taken; the strict comparison then keeps
  // the earlier key on a tie. The result is empty only if there are no saved keys.
  std::size_t bestEdits = SIZE_MAX;
  for (const std::string& k : savedKeys())
    if (const std::size_t e = edits(probe, k); e < bestEdits) {
      bestEdits = e;
      best = k;
    }
  return best;
}

int saveShow(const std::filesystem::path& dir, std::ostream& out, Log& log, double waitSeconds) {
  describeAllTypes();
  // Only reads: nothing in the folder is written, moved or created, whatever is found there.
  const SaveStore::Reading found = SaveStore::readFolder(dir, waitSeconds);
  // A folder with no save is a normal answer, not a failure, and is settled before the lock and
  // error checks.
  if (!found.found) {
    out << "No saved progress in " << printable(dir.string()) << "\n";
    return kOk;
  }
  if (found.held) {
    out << "error: the saved progress in " << printable(dir.string()) << " is in use by "
        << (found.holder ? "process " + std::to_string(found.holder) : std::string("another process"))
        << "; stopping with status " << kStoreFailed << " (pass --wait SECONDS to wait for it)\n";
    return kStoreFailed;
  }
  if (!found.error.empty()) {
    out << "error: cannot read the saved progress in " << printable(dir.string()) << ": " << printable(found.error)
        << "\n";
    return kStoreFailed;
  }
  log.info("Read the saved progress in " + dir.string() + " " + found.lock + ".");
  for (const auto& note : found.notes) log.warning(note);
  const auto& entries = found.entries;
  // A save that exists but holds no entries gets the same message and status as none at all.
  if (entries.empty()) {
    out << "No saved progress in " << printable(dir.string()) << "\n";
    return kOk;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    std::string line = printable(e.key);
    // At least two spaces follow the key: a 5-letter key is padded to 22 characters, a 25-letter
    // one to 27, which shifts the rest of its line.
    line.resize(std::max(line.size() + 2, kKeyColumn + 2), ' ');
    std::string store = e.store == PrefStore::Protected ? "protected" : "plain";
    store.resize(11, ' ');
    std::string type = e.type == PrefType::Float ? "float" : "int";
    type.resize(7, ' ');
    line += store + type;
    // An entry that failed its check is still listed, but without its value.
    if (!e.valid) line += "invalid (failed its integrity check)";
    else if (e.type == PrefType::Float) line += formatFloat(e.floatValue);
    else line += std::to_string(e.intValue);
    // One key in both stores: say which one the game reads.
    const bool twice = (i > 0 && entries[i - 1].key == e.key) || (i + 1 < entries.size() && entries[i + 1].key == e.key);
    if (twice) {
      const auto kind = savedKindOf(e.key);
      // True when the entry sits in the store the game uses for this key. For a key kept as
      // protected, the protected line is marked as read and the plain line as not read.
      const bool read = kind && (*kind == SavedKind::Protected) == (e.store == PrefStore::Protected);
      line += !kind ? "  (in both stores; the game does not read this key)"
              : read ? "  (the game reads this one)"
                     : "  (not read: the game keeps this key as " + std::string(kindName(*kind)) + ")";
    }
    out << line << "\n";
  }
  return kOk;
}

int saveSet(const std::filesystem::path& dir, std::string_view key, std::string_view value, bool asFloat,
            bool asProtected, std::ostream& out, std::ostream& err, Log& log, double waitSeconds, bool anyKey) {
  describeAllTypes();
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
    // Tested first, because an out-of-range result is also an error code and would otherwise be
    // reported as not a number.
    if (ec == std::errc::result_out_of_range) {
      err << "error: " << printable(value) << " is outside the range of a 32-bit float\n";
      return kBadInput;
    }
    // Parsing stops at the first character that does not fit, so "1.5x" leaves ptr short of the
    // end and is refused.
    if (ec != std::errc() || ptr != last || text.empty()) {
      err << "error: '" << printable(value) << "' is not a number\n";
      return kBadInput;
    }
    // from_chars also accepts "inf" and "nan", which get past the checks above.
    if (!std::isfinite(floatValue)) {
      err << "error: the value must be a finite number\n";
      return kBadInput;
    }
  } else {
    // Parsed at 64 bits so that 3000000000 is read whole and then found too big for 32. A number
    // too big even for 64 bits gets the same error from from_chars itself, so both end in one
    // message. "3000000000x" is left as not an integer.
    long long wide = 0;
    auto [ptr, ec] = std::from_chars(first, last, wide);
    if (ec == std::errc() && ptr == last && !text.empty() &&
        (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max()))
      ec = std::errc::result_out_of_range;
    if (ec == std::errc::result_out_of_range) {
      err << "error: " << printable(value) << " is outside the 32-bit integer range (-2147483648 to 2147483647)\n";
      return kBadInput;
    }
    if (ec != std::errc() || ptr != last || text.empty()) {
      err << "error: '" << printable(value) << "' is not an integer" << (asProtected ? "" : " (pass --float for a decimal value)")
          << "\n";
      return kBadInput;
    }
    intValue = static_cast<std::int32_t>(wide);
  }
  // A value where the game never reads it would be written and silently ignored.
  if (!anyKey && !savedKindOf(key)) {
    err << "error: the game never reads " << printable(key) << "; the nearest key it reads is "
        << nearestSavedKey(key) << " (pass --any-key to write it all the same)\n";
    return kBadInput;
  }
  // Applies even with --any-key: a key the game knows must go in as the kind it reads. A protected
  // key given with no flag counts as a plain int and is refused with a hint to pass --protected.
  if (const auto kind = savedKindOf(key)) {
    const SavedKind given = asProtected ? SavedKind::Protected : asFloat ? SavedKind::PlainFloat : SavedKind::PlainInt;
    if (*kind != given) {
      const char* flag = *kind == SavedKind::Protected ? "--protected" : *kind == SavedKind::PlainFloat ? "--float" : "neither --float nor --protected";
      err << "error: the game keeps " << printable(key) << " as a " << kindName(*kind) << "; pass " << flag << "\n";
      return kBadInput;
    }
  }

  auto store = openForTool(dir, log, waitSeconds, err);
  // The helper has already written the reason to err.
  if (!store->persistent()) return kStoreFailed;
  if (asProtected) store->protectedPrefs().setInt(key, intValue);
  else if (asFloat) store->prefs().setFloat(key, floatValue);
  else store->prefs().setInt(key, intValue);
  // The closing save is the only one: its result is what is on disk.
  if (!store->close()) {
    err << "error: could not save to " << printable(store->databasePath().string()) << "; nothing was written\n";
    return kStoreFailed;
  }
  // Prints the value as stored, not as typed: "0.10" comes out as 0.1.
  out << printable(key) << " = " << (asFloat ? formatFloat(floatValue) : std::to_string(intValue)) << " ("
      << (asProtected ? "protected" : "plain") << " " << (asFloat ? "float" : "int") << ")\n";
  return kOk;
}

int saveReset(const std::filesystem::path& dir, bool yes, std::ostream& out, std::ostream& err, Log& log,
              double waitSeconds) {
  // Refused before the folder is opened, so without --yes not even the lock is tried.
  if (!yes) {
    err << "error: this clears all saved progress in " << printable(dir.string()) << "; pass --yes to do it\n";
    return kBadInput;
  }
  auto store = openForTool(dir, log, waitSeconds, err);
  if (!store->persistent()) return kStoreFailed;
  // Both steps must succeed; if the reset fails, the close is not called here.
  if (!store->reset() || !store->close()) {
    err << "error: could not clear " << printable(store->databasePath().string()) << "\n";
    return kStoreFailed;
  }
  out << "Cleared the saved progress in " << printable(dir.string()) << "\n";
  return kOk;
}

}  // namespace kalkan
