/*
 * Shows one text and counts its time down. Showing stores the text and the seconds left, each
 * update takes the real step off, and hiding clears both. The stored text doubles as the showing
 * flag, so an empty one stops the countdown.
 */
#include "platform/kit/HudMessage.h"

#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/ui/Text.h"

namespace kalkan {

void HudMessage::describe(Describer<HudMessage>& d) {
  d.field("defaultSeconds", &HudMessage::defaultSeconds)
      .field("label", &HudMessage::label)
      .state("message", &HudMessage::message_)
      .op("ShowMessage", &HudMessage::ShowMessage)
      .op("HideMessage", &HudMessage::HideMessage);
}

void HudMessage::showMessage(const std::string& text, float seconds) {
  message_ = text;
  // A zero, negative, NaN or infinite duration falls back to defaultSeconds.
  remaining_ = std::isfinite(seconds) && seconds > 0.0f ? seconds : defaultSeconds;
  if (Text* t = label.get()) {
    t->setText(text);
    t->object().setActive(true);
  }
}

void HudMessage::hideMessage() {
  message_.clear();
  remaining_ = 0.0f;
  if (Text* t = label.get()) {
    t->setText("");
    t->object().setActive(false);
  }
}

void HudMessage::onUpdate() {
  if (message_.empty()) return;
  remaining_ -= engine().clock().realStep();
  if (remaining_ <= 1e-6f) hideMessage();
}

}  // namespace kalkan
