/*
 * Takes one advert request through to its answer. The service either answers at once or reports
 * that the advert is showing; then the screen goes up and Close fetches the answer later. Both
 * ways end in answered, the one place that pays gold and picks a notice.
 */
#include "progression/RewardedAdvert.h"

#include "platform/scene/Engine.h"
#include "platform/services/Services.h"
#include "progression/MoneyManager.h"

namespace kalkan {

void RewardedAdvert::show(Ref<SceneObject>& o, bool on) {
  if (SceneObject* s = o.get()) s->setActive(on);
}

void RewardedAdvert::onStart() {
  show(AdvertScreen, false);
  show(NotAvailable, false);
  show(Skipped, false);
}

void RewardedAdvert::Watch() {
  show(NotAvailable, false);
  show(Skipped, false);
  const RewardedAnswer a = engine().module<Services>().ads().showRewarded();
  // Showing is not an outcome yet: passed to answered, it would fall to the last branch and put up
  // the NotAvailable notice.
  if (a == RewardedAnswer::Showing) {
    show(AdvertScreen, true);
    lastAnswer_ = std::string(rewardedAnswerName(a));
    return;
  }
  answered(a);
}

void RewardedAdvert::Close() {
  show(AdvertScreen, false);
  answered(engine().module<Services>().ads().closeRewarded());
}

void RewardedAdvert::answered(RewardedAnswer a) {
  lastAnswer_ = std::string(rewardedAnswerName(a));
  if (a == RewardedAnswer::Watched) {
    // Counts watched adverts, even when no gold counter is found to pay into.
    ++watched_;
    if (MoneyManager* money = engine().findFirst<MoneyManager>()) money->AddMoney(reward);
    else engine().log().warning("RewardedAdvert: no gold counter in the scene; the reward is lost");
  } else if (a == RewardedAnswer::Skipped) {
    show(Skipped, true);
  } else {
    show(NotAvailable, true);
  }
}

}  // namespace kalkan
