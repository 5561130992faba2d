/*
 * Keeps a chosen index inside a list of options and mirrors the chosen text in a caption; of the
 * mutators, only setValue notifies.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/core/Math.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Text.h"

namespace kalkan {

int Dropdown::fit(int v) const {
  // An empty list would give clamp an upper bound of -1, below its lower bound, which is
  // undefined.
  if (options_.empty()) return 0;
  return std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::setValue(int v) {
  // Read through fit, so with 3 options a stored 7 compares as 2.
  const int before = value();
  value_ = fit(v);
  refreshShownValue();
  // Comes last, so listeners already see the new index and caption.
  if (value_ != before) onValueChanged.invoke(value_);
}

void Dropdown::setValueQuietly(int v) {
  value_ = fit(v);
  refreshShownValue();
}

const std::string& Dropdown::selectedText() const {
  // Static because the returned reference must outlive the call.
  static const std::string none;
  const std::string* s = at(options_, value());
  return s ? *s : none;
}

void Dropdown::addOptions(const std::vector<std::string>& more) {
  options_.insert(options_.end(), more.begin(), more.end());
  value_ = fit(value_);
  refreshShownValue();
}

void Dropdown::clearOptions() {
  options_.clear();
  value_ = 0;
  refreshShownValue();
}

void Dropdown::refreshShownValue() {
  if (Text* t = captionText.tryGet()) t->setText(selectedText());
}

void Dropdown::onCreate() {
  value_ = fit(value_);
  refreshShownValue();
}

void Dropdown::describe(Describer<Dropdown>& d) {
  d.field("options", &Dropdown::options_)
      .field("value", &Dropdown::value_)
      .field("captionText", &Dropdown::captionText)
      .field("onValueChanged", &Dropdown::onValueChanged);
}

}  // namespace kalkan
