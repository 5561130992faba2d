#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Text.h"

namespace kalkan {

// A text label that carries its string in each language and fills itself by the
// language pick rule when it starts and every time it is enabled. A language change
// while it shows is seen the next time it is enabled.
class TalkTextLocal : public Component {
 public:
  static void describe(Describer<TalkTextLocal>& d);

  void onStart() override;
  void onActivate() override;

  std::string Tr, Eng, Rus, Esp, Arb, Urdu;

 private:
  void fill();
  Ref<Text> Txt;
};

}  // namespace kalkan
