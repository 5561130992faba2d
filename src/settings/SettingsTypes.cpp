#include "settings/SettingsTypes.h"

#include "platform/scene/Registry.h"
#include "settings/Dil.h"
#include "settings/LocalizationDropdown.h"
#include "settings/TalkTextLocal.h"

namespace kalkan {

void registerSettingsTypes(TypeRegistry& r) { registerLanguageTypes(r); }

void registerLanguageTypes(TypeRegistry& r) {
  r.add<Dil>("Dil");
  r.add<TalkTextLocal>("TalkTextLocal");
  r.add<LocalizationDropdown>("LocalizationDropdown");
}

}  // namespace kalkan
