#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/services/Ads.h"

namespace kalkan {

// The menu's rewarded advert: Watch asks the advertising service for one, and only a
// watched advert pays `reward` gold through the gold counter (which saves at once). A
// skipped one pays nothing; when none is available the notice shows. Where the service
// puts up its stand-in screen, the screen's close button calls Close for the answer.
class RewardedAdvert : public Component {
 public:
  // Kept by the advertising service (how often the game was played, whether the player
  // answered the rating request); nothing in the game reads them.
  static constexpr SavedKey kPlayCountKey{"PlayCount"};
  static constexpr SavedKey kRateKey{"Rate"};

  static void describe(Describer<RewardedAdvert>& d) {
    d.saves(kPlayCountKey)
        .saves(kRateKey)
        .field("reward", &RewardedAdvert::reward)
        .field("AdvertScreen", &RewardedAdvert::AdvertScreen)
        .field("NotAvailable", &RewardedAdvert::NotAvailable)
        .field("Skipped", &RewardedAdvert::Skipped)
        .state("watched", &RewardedAdvert::watched_)
        .state("lastAnswer", &RewardedAdvert::lastAnswer_)
        .op("Watch", &RewardedAdvert::Watch)
        .op("Close", &RewardedAdvert::Close);
  }

  void onStart() override;
  void Watch();
  void Close();

  int watched() const { return watched_; }
  const std::string& lastAnswer() const { return lastAnswer_; }

  // Settings.
  int reward = 25;
  Ref<SceneObject> AdvertScreen;  // the stand-in screen, hidden until an advert shows
  Ref<SceneObject> NotAvailable;  // notice: no advert now
  Ref<SceneObject> Skipped;       // notice: skipped, no gold

 private:
  void answered(RewardedAnswer a);
  static void show(Ref<SceneObject>& o, bool on);

  int watched_ = 0;
  std::string lastAnswer_;
};

}  // namespace kalkan
