#pragma once
#include "platform/services/Ads.h"
#include "platform/services/Analytics.h"
#include "platform/services/AudioLog.h"
#include "platform/services/Graphics.h"
#include "platform/services/Screenshots.h"
#include "platform/services/SystemInfo.h"

namespace kalkan {

class Clock;
class Log;

// The services the game reaches beyond the engine, in their headless versions: each
// records what it is asked so tests and scenarios can read it back. Debug lines go to
// the engine's Log.
class Services {
 public:
  Services(const Clock& clock, Log& log)
      : analytics_(clock, log), ads_(clock, system_), screenshots_(clock, log) {}
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  SystemInfo& system() { return system_; }
  Analytics& analytics() { return analytics_; }
  HeadlessAds& ads() { return ads_; }
  HeadlessScreenshots& screenshots() { return screenshots_; }
  AudioLog& audio() { return audio_; }
  Graphics& graphics() { return graphics_; }

 private:
  SystemInfo system_;
  Analytics analytics_;
  HeadlessAds ads_;
  HeadlessScreenshots screenshots_;
  AudioLog audio_;
  Graphics graphics_;
};

}  // namespace kalkan
