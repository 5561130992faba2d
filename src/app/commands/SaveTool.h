#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kalkan {

class Log;

// The `kalkan save ...` tools. Each returns the process exit code: 0 on success, 2 on bad input
// (nothing is written then), 3 when the save is held by another process (after `waitSeconds`),
// cannot be opened, or the write did not reach disk. What is reported is what is on disk.

// Prints every saved key, sorted, one per line: key, store, type, value. A protected value
// that fails its check is shown as invalid, never as its stored number.
// A key the game keeps in the other store is marked with the store the game reads. Writes,
// moves and creates nothing in `dir`; how it read (the lock) goes to the log.
int saveShow(const std::filesystem::path& dir, std::ostream& out, Log& log, double waitSeconds = 0);

// Writes one value and saves. `value` must be a 32-bit integer, or a finite float when
// `asFloat`; the protected store takes integers only. A key the game keeps elsewhere (a
// protected counter written plain, a float written as an integer) is refused with a hint,
// and so is a key the game never reads (a typo), naming the nearest key it reads, unless
// `anyKey` (--any-key).
int saveSet(const std::filesystem::path& dir, std::string_view key, std::string_view value, bool asFloat,
            bool asProtected, std::ostream& out, std::ostream& err, Log& log, double waitSeconds = 0,
            bool anyKey = false);

// The key the game reads that takes the fewest edits (a letter put in, left out, changed,
// or two neighbours swapped) to reach from `key`; the first such in the catalogue.
std::string nearestSavedKey(std::string_view key);

// Clears both stores. Refuses unless `yes` (the --yes flag) is given.
int saveReset(const std::filesystem::path& dir, bool yes, std::ostream& out, std::ostream& err, Log& log,
              double waitSeconds = 0);

}  // namespace kalkan
