#pragma once
#include <filesystem>
#include <iosfwd>
#include <string_view>

namespace kalkan {

class Log;

// The `kalkan save ...` tools. Each returns the process exit code: 0 on success, 1 when the
// save could not be opened or written, 2 on bad input (nothing is written then).

// Prints every saved key, sorted, one per line: key, store, type, value. A protected value
// that fails its check is shown as invalid, never as its stored number.
int saveShow(const std::filesystem::path& dir, std::ostream& out, Log& log);

// Writes one value and saves. `value` must be a 32-bit integer, or a finite float when
// `asFloat`; the protected store takes integers only.
int saveSet(const std::filesystem::path& dir, std::string_view key, std::string_view value, bool asFloat,
            bool asProtected, std::ostream& out, std::ostream& err, Log& log);

// Clears both stores. Refuses unless `yes` (the --yes flag) is given.
int saveReset(const std::filesystem::path& dir, bool yes, std::ostream& out, std::ostream& err, Log& log);

}  // namespace kalkan
