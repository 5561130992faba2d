/*
 * Gives a button its click sound by adding an audio source at start and hooking a click listener
 * that leads to PlaySound.
 */
#include "settings/ButtonSound.h"

#include "platform/scene/Engine.h"
#include "platform/services/AudioSource.h"
#include "platform/ui/Button.h"

namespace kalkan {

void ButtonSound::describe(Describer<ButtonSound>& d) { d.field("sound", &ButtonSound::sound, kRequired); }

void ButtonSound::onStart() {
  object().addComponent<AudioSource>();
  if (auto* source = component<AudioSource>()) {
    source->clip = sound;
    source->playOnAwake = false;
  }
  if (auto* button = component<Button>())
    button->onClick.addListener([self = Ref<ButtonSound>(this)] {
      // The listener holds a Ref and looks the component up at each click, so a click after it is
      // gone plays nothing.
      if (ButtonSound* b = self.tryGet()) b->PlaySound();
    });
}

void ButtonSound::PlaySound() {
  if (auto* source = component<AudioSource>()) source->playOnce(sound);
}

}  // namespace kalkan
