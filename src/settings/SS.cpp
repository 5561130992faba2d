/*
 * Takes a numbered screenshot after an update in which the key was pressed or the request flag was
 * already set.
 */
#include "settings/SS.h"

#include <climits>

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"
#include "platform/services/Services.h"

namespace kalkan {

void SS::describe(Describer<SS>& d) { d.state("takeHiResShot", &SS::takeHiResShot).state("i", &SS::i); }

void SS::onAfterUpdate() {
  if (engine().module<Input>().keyPressed("k")) takeHiResShot = true;
  if (!takeHiResShot) return;
  takeHiResShot = false;
  Screenshots& shots = engine().module<Services>().screenshots();
  while (i < INT_MAX && shots.taken(fileName(i))) ++i;
  shots.capture(fileName(i), kSizeFactor);
  // Moves past the number just used, but stops at INT_MAX to avoid overflow.
  if (i < INT_MAX) ++i;
  log().info("SS");
}

}  // namespace kalkan
