#include "settings/TalkTextLocal.h"

#include "platform/scene/Engine.h"
#include "settings/LanguagePick.h"

namespace kalkan {

void TalkTextLocal::describe(Describer<TalkTextLocal>& d) {
  d.state("Txt", &TalkTextLocal::Txt)
      .field("Tr", &TalkTextLocal::Tr)
      .field("Eng", &TalkTextLocal::Eng)
      .field("Rus", &TalkTextLocal::Rus)
      .field("Esp", &TalkTextLocal::Esp)
      .field("Arb", &TalkTextLocal::Arb)
      .field("Urdu", &TalkTextLocal::Urdu);
}

// The enable that comes with creation is before the start; the start fills too, so a
// text made active from the first frame is filled once the scene has set its flags.
void TalkTextLocal::onStart() { fill(); }

void TalkTextLocal::onActivate() {
  if (started()) fill();
}

void TalkTextLocal::fill() {
  Txt = object().component<Text>();
  if (Text* t = Txt.get()) t->setText(pickText(engine().prefs(), Tr, Eng, Rus, Esp, Arb, Urdu));
  else refuse("no text label on the object");
}

}  // namespace kalkan
