#include "progression/WeaponsInfoGet.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Text.h"
#include "settings/LanguagePick.h"

namespace kalkan {

void WeaponsInfoGet::describe(Describer<WeaponsInfoGet>& d) {
  d.field("itemNameTr", &WeaponsInfoGet::itemNameTr)
      .field("itemNameEng", &WeaponsInfoGet::itemNameEng)
      .field("itemNameRus", &WeaponsInfoGet::itemNameRus)
      .field("itemNameEsp", &WeaponsInfoGet::itemNameEsp)
      .field("itemNameArb", &WeaponsInfoGet::itemNameArb)
      .field("itemNameUrdu", &WeaponsInfoGet::itemNameUrdu)
      .field("InfoText", &WeaponsInfoGet::InfoText)
      .field("DamageText", &WeaponsInfoGet::DamageText)
      .field("DamageValue", &WeaponsInfoGet::DamageValue)
      .field("DefenceValue", &WeaponsInfoGet::DefenceValue)
      .field("DefenceText", &WeaponsInfoGet::DefenceText)
      .field("ItemNameText", &WeaponsInfoGet::ItemNameText)
      .field("ItemNameHeaderText", &WeaponsInfoGet::ItemNameHeaderText)
      .field("Tr", &WeaponsInfoGet::Tr)
      .field("Eng", &WeaponsInfoGet::Eng)
      .field("Rus", &WeaponsInfoGet::Rus)
      .field("Esp", &WeaponsInfoGet::Esp)
      .field("Arb", &WeaponsInfoGet::Arb)
      .field("Urdu", &WeaponsInfoGet::Urdu)
      .op("ChangeTextDisplay", &WeaponsInfoGet::ChangeTextDisplay)
      .op("ChangeInfoText", &WeaponsInfoGet::ChangeInfoText)
      .op("ChangeItemText", &WeaponsInfoGet::ChangeItemText);
}

void WeaponsInfoGet::onActivate() {
  ChangeItemText();
  ChangeInfoText();
  enabledHeading_ = ItemNameHeaderText ? ItemNameHeaderText->text() : "";
  enabledInfo_ = InfoText ? InfoText->text() : "";
}

void WeaponsInfoGet::onStart() {
  // On a first run the language is chosen when the menu starts, after the items were
  // enabled: what this item put in the panel then, still showing, is put again in the
  // language chosen, so the panel never shows a language the rest of the menu does not.
  Text* heading = ItemNameHeaderText.get();
  Text* info = InfoText.get();
  const bool headingOurs = heading && heading->text() == enabledHeading_;
  const bool infoOurs = info && info->text() == enabledInfo_;
  nameLabel();
  if (headingOurs)
    if (Text* name = ItemNameText.get()) heading->setText(name->text());
  if (infoOurs) ChangeInfoText();
}

void WeaponsInfoGet::nameLabel() {
  if (Text* t = ItemNameText.get())
    t->setText(pickText(engine().prefs(), itemNameTr, itemNameEng, itemNameRus, itemNameEsp, itemNameArb, itemNameUrdu));
}

void WeaponsInfoGet::ChangeItemText() {
  nameLabel();
  // The heading copies what the name label now shows.
  if (Text* heading = ItemNameHeaderText.get())
    if (Text* name = ItemNameText.get()) heading->setText(name->text());
}

void WeaponsInfoGet::ChangeInfoText() {
  if (Text* t = InfoText.get()) t->setText(pickText(engine().prefs(), Tr, Eng, Rus, Esp, Arb, Urdu));
}

void WeaponsInfoGet::ChangeTextDisplay() {
  if (Text* t = DamageText.get()) t->setText(std::to_string(DamageValue));
  if (Text* t = DefenceText.get()) t->setText(std::to_string(DefenceValue));
  ChangeInfoText();
  ChangeItemText();
}

}  // namespace kalkan
