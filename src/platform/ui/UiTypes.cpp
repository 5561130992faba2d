/*
 * Registers the UI component types by name, with Graphic as the base of Image and Text, and the
 * Screen module through a factory.
 */
#include "platform/ui/UiTypes.h"

#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenRect.h"
#include "platform/scene/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace kalkan {

void registerUiTypes(TypeRegistry& r) {
  // add() returns the type's description, to which describeEdges() appends fields that have no
  // plain member binding, such as offsets computed on reading.
  ScreenRect::describeEdges(r.add<ScreenRect>("ScreenRect"));
  r.add<Graphic>("Graphic");
  r.add<Image, Graphic>("Image");
  r.add<Text, Graphic>("Text");
  r.add<Slider>("Slider");
  r.add<Toggle>("Toggle");
  r.add<Dropdown>("Dropdown");
  r.add<Button>("Button");
  Camera::describeAspect(r.add<Camera>("Camera"));
  r.addModule<Screen>([](Engine&) { return std::make_shared<Screen>(); });
}

}  // namespace kalkan
