/*
 * Dresses a character at random through two helpers: draw picks a list entry or null, and show
 * switches an object on or off and accepts that null. onCreate chains them for the costume, face,
 * shield and helmet, all from one random generator.
 */
#include "encounters/RandomSkin.h"

#include "platform/core/Random.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"

namespace kalkan {

namespace {

template <class T>
const T* draw(Random& rng, const std::vector<T>& list) {
  // Returns before the generator is used, so an empty list takes no number from the sequence.
  if (list.empty()) return nullptr;
  return &list[static_cast<std::size_t>(rng.range(0, static_cast<int>(list.size())))];
}

void show(const Ref<SceneObject>* o, bool on) {
  if (o)
    if (SceneObject* s = o->get()) s->setActive(on);
}

}  // namespace

void RandomSkin::describe(Describer<RandomSkin>& d) {
  d.field("faces", &RandomSkin::faces)
      .field("shields", &RandomSkin::shields)
      .field("skins", &RandomSkin::skins)
      .field("helmetSkins", &RandomSkin::helmetSkins)
      .field("helmetandskinsameuv", &RandomSkin::helmetandskinsameuv)
      .field("costume", &RandomSkin::costume)
      .field("helmet", &RandomSkin::helmet);
}

void RandomSkin::onCreate() {
  Random& rng = random();
  if (const Material* m = draw(rng, skins))
    if (SkinnedMeshRenderer* r = costume.get()) r->setMaterial(*m);
  if (!faces.empty()) {
    const Ref<SceneObject>* face = draw(rng, faces);
    // Hiding the default comes before showing the pick, so a draw of entry 0 leaves that face
    // visible. Other faces are not touched.
    show(&faces.front(), false);
    show(face, true);
  }
  show(draw(rng, shields), true);
  SceneObject* h = helmet.get();
  if (!h) return;
  // The helmet's material is drawn on its own, even when it comes from the costumes' list.
  if (const Material* m = draw(rng, helmetandskinsameuv ? skins : helmetSkins))
    if (auto* r = h->component<SkinnedMeshRenderer>()) r->setMaterial(*m);
  // Draws 0 to 49 and shows the helmet for 25 to 49, whether or not a material was set.
  h->setActive(rng.range(0, kHelmetDraws) >= kHelmetShownFrom);
}

}  // namespace kalkan
