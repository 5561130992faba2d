/*
 * Registers the splash screen, loading overlay and scene router under their type name strings.
 */
#include "flow/FlowTypes.h"

#include "flow/LoadScene.h"
#include "flow/LoadingScreen.h"
#include "flow/SplashFade.h"

namespace kalkan {

void registerFlowTypes(TypeRegistry& r) {
  r.add<SplashFade>("SplashFade");
  r.add<LoadingScreen>("LoadingScreen");
  r.add<LoadScene>("LoadScene");
}

}  // namespace kalkan
