#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class Text;

// The kit's on-screen message: one line of text shown for a few seconds, then gone.
// A new message replaces the one showing. The countdown runs on unscaled time, so a
// message shown over a paused menu still goes away.
class HudMessage : public Component {
 public:
  static void describe(Describer<HudMessage>& d);

  void onUpdate() override;

  void showMessage(const std::string& text, float seconds);
  void showMessage(const std::string& text) { showMessage(text, defaultSeconds); }
  void hideMessage();
  // The message showing now; empty when none.
  const std::string& currentMessage() const { return message_; }
  bool isShowing() const { return !message_.empty(); }

  // Operations for scene data.
  void ShowMessage(std::string text) { showMessage(text); }
  void HideMessage() { hideMessage(); }

  // Settings.
  float defaultSeconds = 3.0f;
  // Where the text shows (optional): its text is set, and its object shown and hidden.
  Ref<Text> label;

 private:
  std::string message_;
  float remaining_ = 0.0f;
};

}  // namespace kalkan
