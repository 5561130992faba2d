#pragma once

namespace kalkan {
class TypeRegistry;
// Registers the language and settings components.
void registerSettingsTypes(TypeRegistry& r);
// Dil, TalkTextLocal, LocalizationDropdown.
void registerLanguageTypes(TypeRegistry& r);
}  // namespace kalkan
