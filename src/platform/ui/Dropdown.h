#pragma once
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/reflect/Event.h"
#include "platform/core/Ref.h"

namespace kalkan {

template <class T>
class Describer;
class Text;

// A list of options with one chosen by index. The index is always a valid entry, or
// 0 while the list is empty; listeners hear it only when it changed. The optional
// caption label shows the chosen option.
class Dropdown : public Component {
 public:
  int value() const { return fit(value_); }
  void setValue(int v);
  void setValueQuietly(int v);
  const std::vector<std::string>& options() const { return options_; }
  // The chosen option's text, or "" while the list is empty.
  const std::string& selectedText() const;
  // Appends to the list; the chosen index stays.
  void addOptions(const std::vector<std::string>& more);
  // Empties the list; the index becomes 0 without notifying.
  void clearOptions();
  // Shows the chosen option in the caption.
  void refreshShownValue();

  Ref<Text> captionText;
  EventOf<int> onValueChanged;

  void onCreate() override;
  static void describe(Describer<Dropdown>& d);

 private:
  int fit(int v) const;

  std::vector<std::string> options_;
  int value_ = 0;
};

}  // namespace kalkan
