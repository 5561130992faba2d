/*
 * Builds the single warning logged when a needed reference finds its target gone, cutting the
 * type's name out of the compiler's function signature text.
 */
#include "platform/core/Ref.h"

#include "platform/core/Log.h"

namespace kalkan {

namespace {

// "static const char* kalkan::Ref<T>::askedType() [with T = kalkan::Text]" -> "Text".
std::string typeName(std::string_view signature) {
  const auto at = signature.find("T = ");
  if (at == std::string_view::npos) return "target";
  std::string_view t = signature.substr(at + 4);
  t = t.substr(0, t.find_first_of(";]"));
  if (t.substr(0, 8) == "kalkan::") t.remove_prefix(8);
  return std::string(t);
}

}  // namespace

void reportGoneTarget(LifeToken& life, const char* asked) {
  // Marked before the log is checked, so a target found gone while no log is attached is not
  // reported later either.
  life.reported = true;
  if (!life.reports || !life.reports->log) return;
  life.reports->log->warning("a " + typeName(asked) + " was needed but " +
                             (life.gone.empty() ? std::string("its target") : "\"" + printable(life.gone) + "\"") +
                             " is gone; the step that needed it is skipped");
}

}  // namespace kalkan
