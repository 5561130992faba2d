/*
 * Reduces the stored language flags to one language and hands back the matching string of those
 * given.
 */
#include "settings/LanguagePick.h"

#include "flow/Progress.h"
#include "settings/Dil.h"

namespace kalkan {

PickedLanguage pickLanguage(const Prefs& prefs) {
  // The order settles ties: with Russian and Arabic both set, Russian is picked.
  if (isFlagSet(prefs, Dil::kEnglish)) return PickedLanguage::English;
  if (isFlagSet(prefs, Dil::kRusca)) return PickedLanguage::Russian;
  if (isFlagSet(prefs, Dil::kSpanish)) return PickedLanguage::Spanish;
  if (isFlagSet(prefs, Dil::kArapca)) return PickedLanguage::Arabic;
  if (isFlagSet(prefs, Dil::kUrduca)) return PickedLanguage::Urdu;
  return PickedLanguage::Turkish;
}

// Returns a reference to one of the arguments, not a copy, so the result must not outlive the
// string passed in.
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
