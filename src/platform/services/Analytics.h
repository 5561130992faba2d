#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kalkan {

class Clock;
class Log;
using Json = nlohmann::json;

// One analytics service as game code sees it: named events with optional parameters
// (a JSON object; anything else is sent as no parameters).
class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  void logEvent(std::string_view name) { deliver(name, Json::object()); }
  void logEvent(std::string_view name, const Json& params) { deliver(name, params); }

 protected:
  virtual void deliver(std::string_view name, const Json& params) = 0;
};

struct AnalyticsEvent {
  std::string sink;  // "engine" or "mobile"
  std::string name;
  double time = 0;   // unscaled seconds since the run began
  Json params;       // always an object
};

// Headless analytics: the engine's analytics service and the mobile analytics SDK,
// both recorded here in order, and appended as JSON lines to a file when one is set.
class Analytics {
 public:
  Analytics(const Clock& clock, Log& log);
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  AnalyticsSink& engine() { return engine_; }
  AnalyticsSink& mobile() { return mobile_; }

  const std::vector<AnalyticsEvent>& events() const { return events_; }
  // Events of that name on either sink, or on the named one.
  std::size_t count(std::string_view name) const;
  std::size_t count(std::string_view name, std::string_view sink) const;
  bool contains(std::string_view name) const { return count(name) > 0; }
  void clear() { events_.clear(); }

  // Appends every later event to `path` ({"sink","event","t","frame"[,"params"]} per
  // line). An empty path stops writing. A file that cannot be opened or written is
  // reported once and the events stay in memory only; false when it could not open. The file
  // is never opened through a symbolic link, and must be a regular file.
  bool setFile(const std::filesystem::path& path);
  const std::filesystem::path& file() const { return path_; }

 private:
  class Sink : public AnalyticsSink {
   public:
    Sink(Analytics& owner, const char* name) : owner_(owner), name_(name) {}

   protected:
    void deliver(std::string_view name, const Json& params) override { owner_.record(name_, name, params); }

   private:
    Analytics& owner_;
    const char* name_;
  };

  void record(const char* sink, std::string_view name, const Json& params);
  void fileError(std::string_view what);

  const Clock& clock_;
  Log& log_;
  Sink engine_{*this, "engine"};
  Sink mobile_{*this, "mobile"};
  std::vector<AnalyticsEvent> events_;
  std::filesystem::path path_;
  int fd_ = -1;
  bool fileFailed_ = false;
};

}  // namespace kalkan
