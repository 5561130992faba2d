#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kalkan {

class Clock;
class Log;

// Screen captures as game code sees them. `sizeFactor` multiplies the screen
// resolution (2 = twice the resolution); values below 1 count as 1.
class Screenshots {
 public:
  virtual ~Screenshots() = default;
  // False when the request was refused (a file name that is not a plain file name).
  virtual bool capture(std::string_view fileName, int sizeFactor = 1) = 0;
  // Whether a screenshot of that name is already there (in the screenshot folder), so a
  // caller can pick a name that keeps earlier ones.
  virtual bool taken(std::string_view fileName) const = 0;
};

// Headless captures: every request is recorded; nothing is drawn. With a folder set,
// each accepted capture writes a 1x1 placeholder PNG under that name, so whoever looks
// for the file finds one (and later captures of the same name overwrite it, as on a
// device). File names are plain names only: no '/', '\', "..", or empty name, so no
// capture escapes the folder.
class HeadlessScreenshots : public Screenshots {
 public:
  struct Request {
    std::string fileName;
    int sizeFactor;
    double time;  // unscaled seconds
    bool accepted;
  };
  HeadlessScreenshots(const Clock& clock, Log& log) : clock_(clock), log_(log) {}

  bool capture(std::string_view fileName, int sizeFactor = 1) override;
  // With a folder: a file of that name is in it; without: an accepted capture had it.
  bool taken(std::string_view fileName) const override;

  // An empty folder (the default) records without writing.
  void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  const std::filesystem::path& folder() const { return folder_; }
  const std::vector<Request>& requests() const { return requests_; }
  void clear() { requests_.clear(); }

  static bool isPlainFileName(std::string_view name);

 private:
  const Clock& clock_;
  Log& log_;
  std::filesystem::path folder_;
  std::vector<Request> requests_;
  bool writeFailed_ = false;
};

}  // namespace kalkan
