#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

namespace kalkan {

class Clock;

// The advertising service as game code sees it. Requests are fire-and-forget: nothing
// in the game waits for an advert.
class Ads {
 public:
  virtual ~Ads() = default;
  virtual void showBanner() = 0;
  virtual void hideBanner() = 0;
  virtual void showInterstitial() = 0;
  virtual void requestRewarded() = 0;
};

enum class AdRequest { Banner, HideBanner, Interstitial, Rewarded };
// "banner", "hideBanner", "interstitial", "rewarded": the names scenarios expect.
std::string_view adRequestName(AdRequest r);

// Headless adverts: records each request in order and shows nothing.
class HeadlessAds : public Ads {
 public:
  struct Record {
    AdRequest request;
    double time;  // unscaled seconds
  };
  explicit HeadlessAds(const Clock& clock) : clock_(clock) {}

  void showBanner() override { add(AdRequest::Banner); }
  void hideBanner() override { add(AdRequest::HideBanner); }
  void showInterstitial() override { add(AdRequest::Interstitial); }
  void requestRewarded() override { add(AdRequest::Rewarded); }

  const std::vector<Record>& requests() const { return requests_; }
  std::size_t count(AdRequest r) const;
  // By request name, for scenario expectations; unknown names count 0.
  std::size_t count(std::string_view name) const;
  // Whether the last banner request asked to show it.
  bool bannerShown() const { return bannerShown_; }
  void clear() { requests_.clear(); }

 private:
  void add(AdRequest r);
  const Clock& clock_;
  std::vector<Record> requests_;
  bool bannerShown_ = false;
};

}  // namespace kalkan
