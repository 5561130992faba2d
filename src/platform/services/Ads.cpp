#include "platform/services/Ads.h"

#include "platform/time/Clock.h"

namespace kalkan {

std::string_view adRequestName(AdRequest r) {
  switch (r) {
    case AdRequest::Banner: return "banner";
    case AdRequest::HideBanner: return "hideBanner";
    case AdRequest::Interstitial: return "interstitial";
    case AdRequest::Rewarded: return "rewarded";
  }
  return "";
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
