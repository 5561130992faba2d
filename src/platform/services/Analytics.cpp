/*
 * Keeps analytics events from both sinks in memory and mirrors them to a file while one is open.
 * Each sink delivers into record, which writes the JSON line first and then stores the event. A
 * failed open or write goes through fileError, which closes the descriptor, so file output stops
 * until the next setFile.
 */
#include "platform/services/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/time/Clock.h"

namespace kalkan {

Analytics::Analytics(const Clock& clock, Log& log) : clock_(clock), log_(log) {}

Analytics::~Analytics() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t Analytics::count(std::string_view name) const {
  std::size_t n = 0;
  for (const auto& e : events_) n += e.name == name;
  return n;
}

std::size_t Analytics::count(std::string_view name, std::string_view sink) const {
  std::size_t n = 0;
  for (const auto& e : events_) n += e.name == name && e.sink == sink;
  return n;
}

bool Analytics::setFile(const std::filesystem::path& path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_ = path;
  // A new path gets a fresh attempt and may warn again.
  fileFailed_ = false;
  if (path.empty()) return true;
  // Like the save's own files: what a link in the save folder points at is not ours to append to.
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  struct stat st {};
  // The check uses the open descriptor, so it applies to the very file that will be written.
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    // errno is read only when open failed; 0 selects the "not a regular file" message.
    const int why = fd_ < 0 ? errno : 0;
    fileError(why == ELOOP ? "will not follow the symbolic link"
              : why != 0  ? "cannot open (" + std::string(std::strerror(why)) + ")"
                          : std::string("cannot open (not a regular file)"));
    return false;
  }
  return true;
}

void Analytics::fileError(std::string_view what) {
  if (!fileFailed_)
    log_.warning("analytics: " + std::string(what) + " " + path_.string() + "; events stay in memory only");
  fileFailed_ = true;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void Analytics::record(const char* sink, std::string_view name, const Json& params) {
  // Parameters such as [1, 2] become an empty object, and the line then has no "params".
  AnalyticsEvent e{sink, std::string(name), clock_.realTime(), params.is_object() ? params : Json::object()};
  if (fd_ >= 0 && !fileFailed_) {
    Json line = {{"sink", e.sink}, {"event", e.name}, {"t", e.time}, {"frame", clock_.frameCount()}};
    if (!e.params.empty()) line["params"] = e.params;
    // Replacement keeps a bad UTF-8 name from throwing out of dump().
    const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
    // write may take only part: after 60 of 100 bytes, the next pass sends the other 40.
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fileError("cannot write");
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  // Comes last because it moves e away; a failed write still keeps the event.
  events_.push_back(std::move(e));
}

}  // namespace kalkan
