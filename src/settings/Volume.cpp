/*
 * Sends one volume value to an audio source, its slider and the preferences, both at start and on
 * a change.
 */
#include "settings/Volume.h"

#include "platform/scene/Engine.h"
#include "platform/services/AudioSource.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Slider.h"

namespace kalkan {

void Volume::describe(Describer<Volume>& d) {
  d.saves(kKey).field("sd", &Volume::sd).field("As", &Volume::As).op("VolumeControl", &Volume::VolumeControl);
}

void Volume::onStart() { VolumeControl(engine().prefs().getFloat(kKey)); }

void Volume::VolumeControl(float v) {
  if (AudioSource* a = As.get()) a->setVolume(v);
  if (Slider* s = sd.get()) s->setValue(v);
  // Stored even when the source or the slider is absent.
  engine().prefs().setFloat(kKey, v);
}

}  // namespace kalkan
