#include "platform/services/Analytics.h"

#include "platform/core/Log.h"
#include "platform/time/Clock.h"

namespace kalkan {

Analytics::Analytics(const Clock& clock, Log& log) : clock_(clock), log_(log) {}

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
  out_.close();
  out_.clear();
  path_ = path;
  fileFailed_ = false;
  if (path.empty()) return true;
  out_.open(path, std::ios::out | std::ios::app);
  if (!out_) {
    fileError("cannot open");
    return false;
  }
  return true;
}

void Analytics::fileError(std::string_view what) {
  if (!fileFailed_)
    log_.warning("analytics: " + std::string(what) + " " + path_.string() + "; events stay in memory only");
  fileFailed_ = true;
  out_.close();
}

void Analytics::record(const char* sink, std::string_view name, const Json& params) {
  AnalyticsEvent e{sink, std::string(name), clock_.realTime(), params.is_object() ? params : Json::object()};
  if (out_.is_open() && !fileFailed_) {
    Json line = {{"sink", e.sink}, {"event", e.name}, {"t", e.time}, {"frame", clock_.frameCount()}};
    if (!e.params.empty()) line["params"] = e.params;
    // Replacement keeps a bad UTF-8 name from throwing out of dump().
    out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    out_.flush();
    if (!out_) fileError("cannot write");
  }
  events_.push_back(std::move(e));
}

}  // namespace kalkan
