#include "flow/LoadingScreen.h"

#include "platform/scene/Engine.h"
#include "platform/services/Services.h"

namespace kalkan {

Ref<LoadingScreen> LoadingScreen::instance;

namespace {
// The overlay's alphas are kept unclamped: they rise past 1 while a slow load runs and
// the fade-out starts from wherever they got to.
template <class G>
void addAlpha(const Ref<G>& g, float d) {
  if (G* x = g.get()) x->setAlpha(x->alpha() + d);
}
template <class G>
float alphaOf(const Ref<G>& g) {
  return g ? g->alpha() : 0.0f;
}
}  // namespace

void LoadingScreen::LoadScene(Engine& e, const std::string& sceneName) {
  if (!instance) {
    Template t = e.module<SceneLoader>().resource("LoadingScreen");
    if (t.empty()) return;
    SceneObject* copy = e.spawn(t);
    LoadingScreen* ls = copy ? copy->component<LoadingScreen>() : nullptr;
    if (!ls) {
      e.log().error("LoadingScreen: the resource \"LoadingScreen\" has no LoadingScreen at its root");
      if (copy) e.destroy(copy);
      return;
    }
    instance = ls;
    e.keepAcrossLoads(copy);
  }
  LoadingScreen& ls = *instance;
  ls.object().setActive(true);
  // Only one load is tracked: an earlier load still held is dropped, never activated.
  if (ls.loadingProcess_ && !ls.loadingProcess_->isDone()) ls.loadingProcess_->cancel();
  ls.loadingProcess_ = e.module<SceneLoader>().loadInBackground(sceneName);
  if (ls.loadingProcess_) ls.loadingProcess_->holdActivation = true;
}

void LoadingScreen::onCreate() {
  LoadBar = 0;
  for (const Ref<Image>* img : {&panel, &horse, &logo, &loadbar, &loadbarin})
    if (Image* i = img->get()) i->setAlpha(0.0f);
  if (Text* t = text.get()) t->setAlpha(0.0f);
}

void LoadingScreen::onActivate() {
  const Picture* bgs[] = {&bg1, &bg2, &bg3};
  int pick = random().range(0, 3);
  if (Image* p = panel.get()) p->setSprite(*bgs[pick]);
}

void LoadingScreen::onDestroy() {
  if (instance.tryGet() == this) instance.reset();
}

bool LoadingScreen::loadDone() const {
  // A refused load (an unknown scene) counts as done, so the overlay never hangs.
  return !loadingProcess_ || loadingProcess_->cancelled() || loadingProcess_->isDone();
}

void LoadingScreen::onUpdate() {
  const float d = animationSpeed * deltaTime();
  if (!loadDone()) {
    addAlpha(panel, d);
    addAlpha(horse, d);
    addAlpha(text, d);
    addAlpha(logo, d);
    addAlpha(loadbar, d);
    addAlpha(loadbarin, d);
    LoadBar = std::min(alphaOf(loadbarin), 1.0f);
    if (Image* b = bar.get()) b->object().setLocalScale({LoadBar, 1, 1});
    if (alphaOf(loadbarin) >= 1.0f) loadingProcess_->allowActivation();
    return;
  }
  // d was fixed at the start of the frame: going offline here still lets this one step through.
  ConnectionTest();
  addAlpha(panel, -d);
  addAlpha(horse, -d);
  addAlpha(logo, -d);
  addAlpha(loadbar, -d);
  addAlpha(loadbarin, -d);
  addAlpha(text, -d);
  if (alphaOf(text) <= 0.0f) object().setActive(false);
}

void LoadingScreen::ConnectionTest() {
  bool online = engine().module<Services>().system().reachability() != NetworkReachability::NotReachable;
  engine().clock().setTimeScale(online ? 1.0f : 0.0f);
  if (SceneObject* n = NotConnected.get()) n->setActive(!online);
  if (Image* h = horse.tryGet()) h->setEnabled(online);
}

}  // namespace kalkan
