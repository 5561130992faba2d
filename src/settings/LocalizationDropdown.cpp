/*
 * Fills a dropdown with the localization package's languages at start and passes each choice back
 * to the package. The list kept in languages_ has the order of the added labels and turns a chosen
 * position into a language.
 */
#include "settings/LocalizationDropdown.h"

#include <algorithm>

#include "platform/scene/Engine.h"

namespace kalkan {

void LocalizationDropdown::describe(Describer<LocalizationDropdown>& d) {
  d.field("m_Languages", &LocalizationDropdown::m_Languages, kRequired);
}

void LocalizationDropdown::onStart() {
  dropdown_ = object().component<Dropdown>();
  Dropdown* dd = dropdown_.get();
  if (!dd) {
    refuse("no dropdown on the object");
    return;
  }
  Localization& loc = Localization::of(engine());
  languages_ = loc.availableLanguages();
  std::vector<std::string> labels;
  for (SystemLanguage l : languages_) labels.push_back(loc.text(m_Languages.term, l));
  // Appended to whatever the dropdown holds: the positions map straight onto the list.
  dd->addOptions(labels);
  // The listener captures a bare this, so onDestroy has to remove it; listener_ stays at -1 if
  // start stopped early.
  listener_ = dd->onValueChanged.addListener([this](int index) { chosen(index); });
  auto at = std::find(languages_.begin(), languages_.end(), loc.currentLanguage());
  // A current language missing from the list leaves the dropdown's selection alone.
  if (at != languages_.end()) dd->setValue(static_cast<int>(at - languages_.begin()));
}

void LocalizationDropdown::onDestroy() {
  if (Dropdown* dd = dropdown_.get(); dd && listener_ >= 0) dd->onValueChanged.removeListener(listener_);
}

void LocalizationDropdown::chosen(int index) {
  if (index < 0 || index >= static_cast<int>(languages_.size())) return;  // an option of the dropdown's own
  Localization::of(engine()).setCurrentLanguage(languages_[static_cast<std::size_t>(index)]);
}

}  // namespace kalkan
