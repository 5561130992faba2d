#pragma once
#include <string>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"

namespace kalkan {

class Text;

// The texts and numbers of one shop item: fills the item's name label, and the
// information panel (heading, description, damage and defence) it may share with other
// items, in the current language by the language pick rule. The last item enabled or
// pressed fills a shared panel.
class WeaponsInfoGet : public Component {
 public:
  static void describe(Describer<WeaponsInfoGet>& d);
  void onActivate() override;
  void onStart() override;

  // The item's button: damage, defence, description, name and heading.
  void ChangeTextDisplay();
  void ChangeInfoText();
  void ChangeItemText();

  std::string itemNameTr, itemNameEng, itemNameRus, itemNameEsp, itemNameArb, itemNameUrdu;
  Ref<Text> InfoText;
  Ref<Text> DamageText;
  int DamageValue = 0;
  int DefenceValue = 0;
  Ref<Text> DefenceText;
  Ref<Text> ItemNameText;
  Ref<Text> ItemNameHeaderText;
  std::string Tr, Eng, Rus, Esp, Arb, Urdu;

 private:
  void nameLabel();
  // What this item put in the shared heading and description when it was enabled.
  std::string enabledHeading_, enabledInfo_;
};

}  // namespace kalkan
