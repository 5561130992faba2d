#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/Registry.h"
#include "platform/services/SystemInfo.h"

namespace kalkan {

class Content;
class Engine;
class Text;
struct LoadReport;

// A localized text asset: a term of the string tables, whose value depends on the
// language asked for.
struct LocalizedString {
  std::string term;
  bool empty() const { return term.empty(); }
  bool operator==(const LocalizedString&) const = default;
};

template <>
struct FieldTraits<LocalizedString> {
  // Also how the term checker recognises these fields.
  static constexpr const char* kind = "a localization term";
  static bool read(const Json& v, LocalizedString* out, FieldReader&, std::string& err) {
    if (v.is_null()) { if (out) *out = {}; return true; }
    if (!v.is_string()) { err = std::string("expected ") + kind; return false; }
    if (out) out->term = v.get<std::string>();
    return true;
  }
  static Json write(const LocalizedString& v) { return v.empty() ? Json() : Json(v.term); }
  static bool empty(const LocalizedString& v) { return v.empty(); }
};

// The string tables of the content, content/localization/:
//   languages.json   {"languages": ["tr", "en", ...], "default": "en"}   the order of the list
//   CODE.json        {"language": "Turkish", "strings": {"Menu/Play": "Oyna", ...}}
// "language" is the system-language name the table is carried under (Urdu under "Unknown").
class StringTables {
 public:
  struct Table {
    std::string code;
    SystemLanguage language = SystemLanguage::Unknown;
    std::map<std::string, std::string, std::less<>> strings;
  };

  // Every problem goes to `errors` ("localization/tr.json: ..."); tables with problems
  // come back empty.
  static StringTables load(const std::filesystem::path& dir, std::vector<std::string>& errors);
  static StringTables parse(const Json& index, const std::vector<std::pair<std::string, Json>>& files,
                            std::vector<std::string>& errors);

  bool empty() const { return tables_.empty(); }
  const std::vector<Table>& tables() const { return tables_; }
  const Table* table(SystemLanguage l) const;
  SystemLanguage defaultLanguage() const { return default_; }
  // Every term of every table.
  std::set<std::string> terms() const;
  // A term missing from a table, or empty there, is a problem.
  void checkComplete(std::vector<std::string>& errors) const;

 private:
  std::vector<Table> tables_;
  SystemLanguage default_ = SystemLanguage::English;
};

// The localization package of one engine: the current language, held as a
// system-language value, and the texts of the string tables in it. Bound texts switch
// when the current language is set.
//
// The tables are read from the content on first use. Until something sets it, the
// current language is the device's when a table carries it, else the tables' default.
class Localization {
 public:
  explicit Localization(Engine& engine) : engine_(engine) {}
  Localization(const Localization&) = delete;
  Localization& operator=(const Localization&) = delete;

  static Localization& of(Engine& engine);
  // Replaces the engine's tables (tests, tools); the current language is chosen again.
  static void install(Engine& engine, StringTables tables);

  SystemLanguage currentLanguage() const { return current_; }
  // A language no table carries is refused with a warning (false); listeners hear a change.
  bool setCurrentLanguage(SystemLanguage l);
  // In the order of languages.json.
  std::vector<SystemLanguage> availableLanguages() const;
  const StringTables& tables() const { return tables_; }

  // The term in the language: else in the default language, else the term itself. Each
  // term that falls back is reported once.
  std::string text(std::string_view term, SystemLanguage l) const;
  std::string text(std::string_view term) const { return text(term, current_); }

  int addListener(std::function<void()> fn);
  void removeListener(int id);

 private:
  void ensureLoaded();
  void chooseInitialLanguage();

  Engine& engine_;
  bool loaded_ = false;
  StringTables tables_;
  SystemLanguage current_ = SystemLanguage::English;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextListener_ = 0;
  mutable std::set<std::string, std::less<>> reported_;
};

// A text label bound to a term: shows the term in the package's current language, and
// follows every change of it while enabled (and catches up when enabled again).
class LocalizedText : public Component {
 public:
  LocalizedString term;

  static void describe(Describer<LocalizedText>& d);
  void onActivate() override;
  void onDeactivate() override;
  void refresh();

 private:
  int listener_ = -1;
};

// Every term the content's scenes, templates and resources name in localization fields,
// checked against the tables: a term no table has, or one missing or empty in a table,
// is a problem of the file and object that names it.
void checkLocalizedTerms(const Content& content, const StringTables& tables, LoadReport& report);

}  // namespace kalkan
