#pragma once
#include <cstddef>
#include <map>
#include <string_view>
#include <vector>

namespace kalkan {

class Clock;
class SystemInfo;

// What a rewarded advert came to. Showing: the stand-in advert screen is up, and its
// close gives the answer.
enum class RewardedAnswer { Watched, Skipped, NotAvailable, Showing };
std::string_view rewardedAnswerName(RewardedAnswer a);

// How the device's viewer treats a rewarded advert: watches it to the end, skips it, or
// there is no advert to show (none filled, or none in this build).
enum class AdvertViewer { Watch, Skip, None };
// "watch", "skip", "none"; false for anything else.
bool advertViewerFrom(std::string_view name, AdvertViewer& out);
std::string_view advertViewerName(AdvertViewer v);

// The advertising service as game code sees it. Requests are fire-and-forget: nothing
// in the game waits for an advert.
class Ads {
 public:
  virtual ~Ads() = default;
  virtual void showBanner() = 0;
  virtual void hideBanner() = 0;
  virtual void showInterstitial() = 0;
  virtual void requestRewarded() = 0;
  // A rewarded advert: answered at once, or Showing while the stand-in screen is up.
  virtual RewardedAnswer showRewarded() = 0;
  // The stand-in screen's close: Watched when it stayed up long enough, else Skipped;
  // NotAvailable when no advert was showing.
  virtual RewardedAnswer closeRewarded() = 0;
};

enum class AdRequest { Banner, HideBanner, Interstitial, Rewarded, RewardedWatched, RewardedSkipped,
                       RewardedNotAvailable };
// "banner", "hideBanner", "interstitial", "rewarded", "rewardedWatched",
// "rewardedSkipped", "rewardedNotAvailable": the names scenarios expect.
std::string_view adRequestName(AdRequest r);

// Headless adverts: records each request in order and shows nothing. A rewarded advert
// is answered by the device: none while it is offline or once the day's cap of shown
// adverts is reached (a day is 86400 unscaled seconds of the run), else as its viewer
// does. With the stand-in screen on (the window), the advert is Showing until closed.
class HeadlessAds : public Ads {
 public:
  struct Record {
    AdRequest request;
    double time;  // unscaled seconds
  };
  // How long the stand-in must stay up to count as watched, unscaled seconds.
  static constexpr double kStandInSeconds = 3.0;

  HeadlessAds(const Clock& clock, const SystemInfo& system) : clock_(clock), system_(system) {}

  void showBanner() override { add(AdRequest::Banner); }
  void hideBanner() override { add(AdRequest::HideBanner); }
  void showInterstitial() override { add(AdRequest::Interstitial); }
  void requestRewarded() override { add(AdRequest::Rewarded); }
  RewardedAnswer showRewarded() override;
  RewardedAnswer closeRewarded() override;

  void setViewer(AdvertViewer v) { viewer_ = v; }
  AdvertViewer viewer() const { return viewer_; }
  // Adverts shown a day at most; 0 for no cap.
  void setDailyCap(int cap) { dailyCap_ = cap < 0 ? 0 : cap; }
  int dailyCap() const { return dailyCap_; }
  void setStandIn(bool on) { standIn_ = on; }
  bool standIn() const { return standIn_; }
  bool showing() const { return showingSince_ >= 0; }
  // Seconds the stand-in has been up (0 when none is).
  double showingFor() const;

  const std::vector<Record>& requests() const { return requests_; }
  std::size_t count(AdRequest r) const;
  // By request name, for scenario expectations; unknown names count 0.
  std::size_t count(std::string_view name) const;
  // Whether the last banner request asked to show it.
  bool bannerShown() const { return bannerShown_; }
  void clear() { requests_.clear(); }

 private:
  void add(AdRequest r);
  RewardedAnswer answer(RewardedAnswer a);
  long today() const;
  const Clock& clock_;
  const SystemInfo& system_;
  std::vector<Record> requests_;
  bool bannerShown_ = false;
  AdvertViewer viewer_ = AdvertViewer::Watch;
  int dailyCap_ = 0;
  bool standIn_ = false;
  double showingSince_ = -1;
  std::map<long, int> shownOn_;  // adverts shown, by day
};

}  // namespace kalkan
