#pragma once
#include <string>

#include "platform/store/Prefs.h"

namespace kalkan {

// The one rule by which every component that carries a string per language chooses
// one. The flags (Dil's) are read afresh at each call; the first at 1 in this order
// decides: English, Russian, Spanish, Arabic, Urdu. Turkish is the fallback, also when
// no flag is set (the Turkish flag itself is never read).
enum class PickedLanguage { Turkish, English, Russian, Spanish, Arabic, Urdu };

PickedLanguage pickLanguage(const Prefs& prefs);

// The string of the picked language, the arguments in the declared order of the
// per-language settings (Tr, Eng, Rus, Esp, Arb, Urdu).
const std::string& pickText(const Prefs& prefs, const std::string& tr, const std::string& eng, const std::string& rus,
                            const std::string& esp, const std::string& arb, const std::string& urdu);

}  // namespace kalkan
