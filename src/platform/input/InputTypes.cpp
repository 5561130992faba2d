/*
 * Ties Input to the engine's EndOfFrame stage, so a press stays readable for the rest of its
 * frame, and registers the joystick component by name.
 */
#include "platform/input/InputTypes.h"

#include "platform/input/Input.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

void registerInputTypes(TypeRegistry& r) {
  r.addModule<Input>([](Engine& e) {
    auto input = std::make_shared<Input>();
    e.onFrame(FrameStage::EndOfFrame, [in = input.get()] { in->endFrame(); });
    return input;
  });
  r.add<VirtualJoystick>("VirtualJoystick");
}

}  // namespace kalkan
