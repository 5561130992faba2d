#pragma once
#include "platform/reflect/Assets.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

// A click on the button it sits on plays `sound` once on the object's first audio
// source (added at start), overlapping what still plays there, at the source's volume.
class ButtonSound : public Component {
 public:
  static void describe(Describer<ButtonSound>& d);
  void onStart() override;

  AudioClip sound;

 private:
  void PlaySound();
};

}  // namespace kalkan
