#pragma once
#include <vector>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/services/Localization.h"
#include "platform/ui/Dropdown.h"

namespace kalkan {

// A dropdown of the localization package's languages, labelled by the text asset
// m_Languages in each language. Choosing one changes the package's language only: no
// language flag, no marker, no text filled by the pick rule follows it.
class LocalizationDropdown : public Component {
 public:
  static void describe(Describer<LocalizationDropdown>& d);

  void onStart() override;
  void onDestroy() override;

  LocalizedString m_Languages;

 private:
  void chosen(int index);
  Ref<Dropdown> dropdown_;
  std::vector<SystemLanguage> languages_;
  int listener_ = -1;
};

}  // namespace kalkan
