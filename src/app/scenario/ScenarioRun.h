#pragma once
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/reflect/Types.h"

namespace kalkan {

class Component;
class Engine;
class GameSession;
class PictureWriter;
struct Step;

// Plays the steps of a checked scenario on a session and counts the expectations that fail,
// each named with its step, key, expected and actual value.
class Runner {
 public:
  Runner(GameSession& s, const std::string& file, std::filesystem::path shotDir, std::ostream& out);
  ~Runner();
  int failures = 0;
  bool killed = false;
  bool stopped = false;  // at a fingerprint that differs

  GameSession& session() { return s_; }
  Engine& engine() { return e_; }
  // The autopilot reads what the last frame left and sets the inputs for the next.
  void beforeFrame();
  // A key tapped before a frame goes up once that frame has seen it.
  void afterFrame();
  void releaseAfterFrame(const std::string& key) { releaseKeys_.push_back(key); }
  void run(const Step& st);

  void fail(const Step& st, const std::string& key, const Json& want, const Json& got);
  void problem(const Step& st, const std::string& what);
  // Compares against each alternative the wanted value allows; `got` reads in its shape.
  void check(const Step& st, const std::string& key, const Json& want, double tol,
             const std::function<Json(const Json&)>& got);

  Component* component(const std::string& path, const std::string& type);
  // A "path#Type.field" or "#Type.static" as it reads now; `err` says why not.
  Json readMember(const std::string& ref, std::string& err);
  // The recording's digests, as of its last fingerprint.
  std::vector<std::string>& digests() { return digests_; }
  // What draws the scenario's pictures, opened at the first; null with why in `err`.
  PictureWriter* pictures(std::string& err);
  const std::filesystem::path& shotDir() const { return shotDir_; }

 private:
  GameSession& s_;
  Engine& e_;
  std::string file_;
  std::ostream& out_;
  std::vector<std::string> releaseKeys_;
  std::vector<std::string> digests_;
  std::filesystem::path shotDir_;
  std::unique_ptr<PictureWriter> pictures_;
};

// A value as a failure shows it.
std::string shownJson(const Json& v);

}  // namespace kalkan
