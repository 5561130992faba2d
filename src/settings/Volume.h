#pragma once
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class AudioSource;
class Slider;

// The volume of one audio source, from its slider, stored as kKey (applied again at
// every start; 0 before anything was stored).
class Volume : public Component {
 public:
  static constexpr SavedKey kKey{"Volume", SavedKind::PlainFloat};

  static void describe(Describer<Volume>& d);
  void onStart() override;
  void VolumeControl(float volumeControl);

  Ref<Slider> sd;
  Ref<AudioSource> As;
};

}  // namespace kalkan
