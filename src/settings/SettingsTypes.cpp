/*
 * Registers the settings components with the type registry under string names, in a panel group
 * and a language group.
 */
#include "settings/SettingsTypes.h"

#include "platform/reflect/Registry.h"
#include "settings/ButtonSound.h"
#include "settings/CameraSensivity.h"
#include "settings/Dil.h"
#include "settings/LocalizationDropdown.h"
#include "settings/Quality.h"
#include "settings/SS.h"
#include "settings/TalkTextLocal.h"
#include "settings/Volume.h"

namespace kalkan {

namespace {

// The settings panel and the small utilities.
void registerPanelTypes(TypeRegistry& r) {
  r.add<Quality>("Quality");
  r.add<Volume>("Volume");
  r.add<CameraSensivity>("CameraSensivity");
  r.add<ButtonSound>("ButtonSound");
  r.add<SS>("SS");
}

}  // namespace

// Includes the language group, so its caller needs no separate call for it.
void registerSettingsTypes(TypeRegistry& r) {
  registerLanguageTypes(r);
  registerPanelTypes(r);
}

// Can be called alone where only the language components are wanted.
void registerLanguageTypes(TypeRegistry& r) {
  r.add<Dil>("Dil");
  r.add<TalkTextLocal>("TalkTextLocal");
  r.add<LocalizationDropdown>("LocalizationDropdown");
}

}  // namespace kalkan
