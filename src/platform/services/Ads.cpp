#include "platform/services/Ads.h"

#include <cmath>

#include "platform/services/SystemInfo.h"
#include "platform/time/Clock.h"

namespace kalkan {

std::string_view adRequestName(AdRequest r) {
  switch (r) {
    case AdRequest::Banner: return "banner";
    case AdRequest::HideBanner: return "hideBanner";
    case AdRequest::Interstitial: return "interstitial";
    case AdRequest::Rewarded: return "rewarded";
    case AdRequest::RewardedWatched: return "rewardedWatched";
    case AdRequest::RewardedSkipped: return "rewardedSkipped";
    case AdRequest::RewardedNotAvailable: return "rewardedNotAvailable";
  }
  return "";
}

std::string_view rewardedAnswerName(RewardedAnswer a) {
  switch (a) {
    case RewardedAnswer::Watched: return "watched";
    case RewardedAnswer::Skipped: return "skipped";
    case RewardedAnswer::NotAvailable: return "not available";
    case RewardedAnswer::Showing: return "showing";
  }
  return "";
}

namespace {
constexpr std::pair<AdvertViewer, std::string_view> kViewers[] = {
    {AdvertViewer::Watch, "watch"}, {AdvertViewer::Skip, "skip"}, {AdvertViewer::None, "none"}};
}

bool advertViewerFrom(std::string_view name, AdvertViewer& out) {
  for (const auto& [v, n] : kViewers)
    if (n == name) {
      out = v;
      return true;
    }
  return false;
}

std::string_view advertViewerName(AdvertViewer v) {
  for (const auto& [k, n] : kViewers)
    if (k == v) return n;
  return "";
}

// Days are numbered from 0: second 86399 is day 0, second 86400 is day 1.
long HeadlessAds::today() const { return static_cast<long>(std::floor(clock_.realTime() / 86400.0)); }

double HeadlessAds::showingFor() const { return showing() ? clock_.realTime() - showingSince_ : 0.0; }

RewardedAnswer HeadlessAds::answer(RewardedAnswer a) {
  if (a == RewardedAnswer::Watched || a == RewardedAnswer::Skipped) ++shownOn_[today()];
  add(a == RewardedAnswer::Watched   ? AdRequest::RewardedWatched
      : a == RewardedAnswer::Skipped ? AdRequest::RewardedSkipped
                                     : AdRequest::RewardedNotAvailable);
  return a;
}

RewardedAnswer HeadlessAds::showRewarded() {
  add(AdRequest::Rewarded);
  // One at a time: a second request while the stand-in is up gets none.
  if (showing() || !system_.online() || viewer_ == AdvertViewer::None) return answer(RewardedAnswer::NotAvailable);
  // With a cap of 2, the third advert of a day is refused. A day without an entry has shown none.
  if (dailyCap_ > 0) {
    auto it = shownOn_.find(today());
    if (it != shownOn_.end() && it->second >= dailyCap_) return answer(RewardedAnswer::NotAvailable);
  }
  if (standIn_) {
    // No outcome is logged or counted yet, and the viewer setting no longer matters: the time
    // until closeRewarded decides.
    showingSince_ = clock_.realTime();
    return RewardedAnswer::Showing;
  }
  return answer(viewer_ == AdvertViewer::Watch ? RewardedAnswer::Watched : RewardedAnswer::Skipped);
}

RewardedAnswer HeadlessAds::closeRewarded() {
  // A stray close bypasses answer, so it leaves no record.
  if (!showing()) return RewardedAnswer::NotAvailable;
  // Measured before showingSince_ is reset, because showingFor reads 0 afterwards. Exactly 3.0
  // seconds counts as watched, 2.9 as skipped.
  const bool long_enough = showingFor() >= kStandInSeconds;
  showingSince_ = -1;
  return answer(long_enough ? RewardedAnswer::Watched : RewardedAnswer::Skipped);
}

void HeadlessAds::add(AdRequest r) {
  if (r == AdRequest::Banner) bannerShown_ = true;
  if (r == AdRequest::HideBanner) bannerShown_ = false;
  requests_.push_back({r, clock_.realTime()});
}

std::size_t HeadlessAds::count(AdRequest r) const {
  std::size_t n = 0;
  for (const auto& q : requests_) n += q.request == r;
  return n;
}

std::size_t HeadlessAds::count(std::string_view name) const {
  std::size_t n = 0;
  for (const auto& q : requests_) n += adRequestName(q.request) == name;
  return n;
}

}  // namespace kalkan
