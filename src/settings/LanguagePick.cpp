#include "settings/LanguagePick.h"

#include "flow/Progress.h"

namespace kalkan {

PickedLanguage pickLanguage(const Prefs& prefs) {
  if (isFlagSet(prefs, "English")) return PickedLanguage::English;
  if (isFlagSet(prefs, "Rusca")) return PickedLanguage::Russian;
  if (isFlagSet(prefs, "Spanish")) return PickedLanguage::Spanish;
  if (isFlagSet(prefs, "Arapca")) return PickedLanguage::Arabic;
  if (isFlagSet(prefs, "Urduca")) return PickedLanguage::Urdu;
  return PickedLanguage::Turkish;
}

const std::string& pickText(const Prefs& prefs, const std::string& tr, const std::string& eng, const std::string& rus,
                            const std::string& esp, const std::string& arb, const std::string& urdu) {
  switch (pickLanguage(prefs)) {
    case PickedLanguage::English: return eng;
    case PickedLanguage::Russian: return rus;
    case PickedLanguage::Spanish: return esp;
    case PickedLanguage::Arabic: return arb;
    case PickedLanguage::Urdu: return urdu;
    case PickedLanguage::Turkish: break;
  }
  return tr;
}

}  // namespace kalkan
