/*
 * Loads the string tables, chooses the language and looks up texts by term. StringTables::load
 * reads the files and parse accepts them all or none; Localization::of triggers that on first use,
 * unless install supplied tables already. A language change calls the listeners, among them each
 * active LocalizedText, which then rewrites its label. checkLocalizedTerms works apart from this,
 * comparing the terms used in content with the given tables.
 */
#include "platform/services/Localization.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/load/Content.h"
#include "platform/scene/Engine.h"
#include "platform/reflect/Registry.h"
#include "platform/services/Services.h"
#include "platform/ui/Text.h"
#include "platform/scene/TreeWalk.h"

namespace kalkan {

namespace {

// A table's code names its file, so it is a short run of lower-case letters only.
bool plainCode(std::string_view c) {
  // With letters only, a code cannot bring a slash or dot into the file name. "en" passes; "EN",
  // "pt-br" and "e" do not.
  return c.size() >= 2 && c.size() <= 8 && std::all_of(c.begin(), c.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; });
}

bool readJson(const std::filesystem::path& p, const std::string& shown, Json& out, std::vector<std::string>& errors) {
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    errors.push_back(shown + ": cannot be read");
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // The false argument makes bad text come back as a discarded value instead of an exception.
  out = Json::parse(ss.str(), nullptr, false);
  if (out.is_discarded()) {
    errors.push_back(shown + ": not valid JSON");
    return false;
  }
  return true;
}

// The system-language value a table is carried under, by its value name.
bool languageByName(std::string_view name, SystemLanguage& out) {
  // Tries the values from 0 through Other, so a language numbered after Other would not be found.
  for (int i = 0; i <= static_cast<int>(SystemLanguage::Other); ++i)
    if (languageName(static_cast<SystemLanguage>(i)) == name) {
      out = static_cast<SystemLanguage>(i);
      return true;
    }
  return false;
}

}  // namespace

// Goes on past a bad table so that one run reports as many problems as it can, yet a single error
// makes the result empty. Errors already in the caller's list do not count.
StringTables StringTables::parse(const Json& index, const std::vector<std::pair<std::string, Json>>& files,
                                 std::vector<std::string>& errors) {
  const std::size_t before = errors.size();
  StringTables out;
  const std::string indexName = "localization/languages.json";
  // Without the list there is nothing to go through, so this is the one problem that ends parsing
  // early.
  if (!index.is_object() || !index.contains("languages") || !index["languages"].is_array()) {
    errors.push_back(indexName + ": expected {\"languages\": [...], \"default\": \"en\"}");
    return {};
  }
  for (auto it = index.begin(); it != index.end(); ++it)
    if (it.key() != "languages" && it.key() != "default") errors.push_back(indexName + ": unknown key \"" + it.key() + "\"");
  // Stays empty when no default is given, and the first accepted table's language is used instead.
  std::string defaultCode;
  if (index.contains("default")) {
    if (index["default"].is_string()) defaultCode = index["default"].get<std::string>();
    else errors.push_back(indexName + ": \"default\" must be a language code");
  }
  for (const Json& c : index["languages"]) {
    if (!c.is_string() || !plainCode(c.get<std::string>())) {
      errors.push_back(indexName + ": languages: expected lower-case language codes, got " + c.dump());
      continue;
    }
    const std::string code = c.get<std::string>();
    const std::string shown = "localization/" + code + ".json";
    // Files are matched by code, not by position, so they may come in a different order from the
    // index.
    auto f = std::find_if(files.begin(), files.end(), [&](const auto& p) { return p.first == code; });
    if (f == files.end()) {
      errors.push_back(shown + ": missing");
      continue;
    }
    const Json& j = f->second;
    Table t;
    t.code = code;
    // A null value fails here too, which is how a file that load could not read is turned down.
    if (!j.is_object() || !j.contains("language") || !j["language"].is_string() || !j.contains("strings") ||
        !j["strings"].is_object()) {
      errors.push_back(shown + ": expected {\"language\": \"Turkish\", \"strings\": {...}}");
      continue;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "language" && it.key() != "strings") errors.push_back(shown + ": unknown key \"" + it.key() + "\"");
    if (!languageByName(j["language"].get<std::string>(), t.language)) {
      errors.push_back(shown + ": \"language\": no system language named \"" + j["language"].get<std::string>() + "\"");
      continue;
    }
    // Lookup goes by language and stops at the first match, so a second table for it could never
    // be reached. A code listed twice also ends up here.
    if (out.table(t.language)) {
      errors.push_back(shown + ": a second table for " + std::string(languageName(t.language)));
      continue;
    }
    for (auto it = j["strings"].begin(); it != j["strings"].end(); ++it) {
      if (!it.value().is_string()) errors.push_back(shown + ": strings: \"" + it.key() + "\" must be a string");
      else t.strings[it.key()] = it.value().get<std::string>();
    }
    if (code == defaultCode) out.default_ = t.language;
    out.tables_.push_back(std::move(t));
  }
  // Looks among the accepted tables, so a default that is listed but whose own file was rejected
  // is reported here as well.
  if (!defaultCode.empty() && std::none_of(out.tables_.begin(), out.tables_.end(),
                                           [&](const Table& t) { return t.code == defaultCode; }))
    errors.push_back(indexName + ": \"default\": no table \"" + defaultCode + "\" in the list");
  else if (defaultCode.empty() && !out.tables_.empty())
    out.default_ = out.tables_.front().language;
  // Drops even the good tables, so callers get a complete set or an empty one.
  if (errors.size() != before) return {};
  return out;
}

StringTables StringTables::load(const std::filesystem::path& dir, std::vector<std::string>& errors) {
  Json index;
  if (!readJson(dir / "languages.json", "localization/languages.json", index, errors)) return {};
  std::vector<std::pair<std::string, Json>> files;
  if (index.is_object() && index.contains("languages") && index["languages"].is_array())
    for (const Json& c : index["languages"]) {
      if (!c.is_string() || !plainCode(c.get<std::string>())) continue;  // parse reports it
      const std::string code = c.get<std::string>();
      Json j;
      // An unreadable file is still entered, with a null value; leaving it out would make parse
      // call it missing.
      if (readJson(dir / (code + ".json"), "localization/" + code + ".json", j, errors)) files.emplace_back(code, j);
      else files.emplace_back(code, Json());
    }
  // Taken after the reads, so read errors are not counted here. They still empty the result,
  // because the null value put in for such a file fails in parse.
  std::size_t before = errors.size();
  StringTables t = parse(index, files, errors);
  return errors.size() == before ? t : StringTables{};
}

// Null when the language has no table. The pointer leads into tables_, so it must not be kept past
// a change of the tables.
const StringTables::Table* StringTables::table(SystemLanguage l) const {
  for (const auto& t : tables_)
    if (t.language == l) return &t;
  return nullptr;
}

std::set<std::string> StringTables::terms() const {
  std::set<std::string> all;
  for (const auto& t : tables_)
    for (const auto& [k, v] : t.strings) all.insert(k);
  return all;
}

// Holds each table against the terms of all tables together: a term found only in "en" is an error
// for "tr", whichever table is the default.
void StringTables::checkComplete(std::vector<std::string>& errors) const {
  for (const std::string& term : terms())
    for (const auto& t : tables_) {
      auto it = t.strings.find(term);
      if (it == t.strings.end()) errors.push_back("localization/" + t.code + ".json: no \"" + term + "\"");
      else if (it->second.empty()) errors.push_back("localization/" + t.code + ".json: \"" + term + "\" is empty");
    }
}

// The way in for callers: going to the module directly would skip loading and could find no
// tables.
Localization& Localization::of(Engine& engine) {
  Localization& l = engine.module<Localization>();
  l.ensureLoaded();
  return l;
}

void Localization::install(Engine& engine, StringTables tables) {
  Localization& l = engine.module<Localization>();
  // Marks the tables as loaded, so a later call to of does not replace them with those from disk.
  l.loaded_ = true;
  l.tables_ = std::move(tables);
  l.chooseInitialLanguage();
}

void Localization::ensureLoaded() {
  if (loaded_) return;
  // Set before the attempt, so a failed load is logged once and not repeated at each lookup.
  loaded_ = true;
  std::vector<std::string> errors;
  // In-memory content has no folder: never read stray files from the working one.
  if (!engine_.content().dir().empty()) tables_ = StringTables::load(engine_.content().dir() / "localization", errors);
  for (const auto& e : errors) engine_.log().error("localization: " + e);
  chooseInitialLanguage();
}

void Localization::chooseInitialLanguage() {
  const SystemLanguage device = engine_.module<Services>().system().language();
  // With tables for Turkish and English and English as default, a German device starts in English.
  // Listeners are not called for this choice.
  current_ = tables_.table(device) ? device : tables_.defaultLanguage();
}

bool Localization::setCurrentLanguage(SystemLanguage l) {
  if (!tables_.table(l)) {
    engine_.log().warning("localization: no table for " + std::string(languageName(l)) + "; the language stays " +
                          std::string(languageName(current_)));
    return false;
  }
  // Choosing the current language again succeeds without calling the listeners.
  if (l == current_) return true;
  // Changed before the listeners run, so one that asks for the language gets the new one.
  current_ = l;
  // Copies: a listener may bind or unbind texts.
  auto ls = listeners_;
  // Each id is looked up in the live list before its call, so a listener removed by an earlier one
  // is not called. One added meanwhile waits for the next change.
  for (auto& [id, fn] : ls)
    if (std::any_of(listeners_.begin(), listeners_.end(), [id = id](const auto& e) { return e.first == id; })) fn();
  return true;
}

std::vector<SystemLanguage> Localization::availableLanguages() const {
  std::vector<SystemLanguage> out;
  for (const auto& t : tables_.tables()) out.push_back(t.language);
  return out;
}

// Tries the asked language, then the default one, and at last returns the term itself, so a label
// shows something even without a table. An empty text counts as missing.
std::string Localization::text(std::string_view term, SystemLanguage l) const {
  for (SystemLanguage each : {l, tables_.defaultLanguage()})
    if (const StringTables::Table* t = tables_.table(each)) {
      auto it = t->strings.find(term);
      if (it != t->strings.end() && !it->second.empty()) {
        // insert gives true only the first time, so a term is warned about once. The set is shared
        // by all languages and by the warning below: a term reported for one language stays quiet
        // for the next.
        if (each != l && reported_.insert(std::string(term)).second)
          engine_.log().warning("localization: \"" + std::string(term) + "\" has no " +
                                std::string(languageName(l)) + " text; showing the default language's");
        return it->second;
      }
    }
  if (reported_.insert(std::string(term)).second)
    engine_.log().warning("localization: no table has \"" + std::string(term) + "\"");
  return std::string(term);
}

int Localization::addListener(std::function<void()> fn) {
  // Ids only go up, so the id of a removed listener is not handed out again.
  listeners_.emplace_back(++nextListener_, std::move(fn));
  return nextListener_;
}

void Localization::removeListener(int id) {
  // An unknown id removes nothing. Listeners may call this during a language change, since that
  // loop walks a copy.
  std::erase_if(listeners_, [id](const auto& e) { return e.first == id; });
}

void LocalizedText::describe(Describer<LocalizedText>& d) {
  d.field("term", &LocalizedText::term, kRequired).op("Refresh", &LocalizedText::refresh);
}

void LocalizedText::onActivate() {
  Localization& l = Localization::of(engine());
  // The check keeps a second activation from registering twice. The listener holds this object's
  // address, so it has to be removed before the component goes.
  if (listener_ < 0) listener_ = l.addListener([this] { refresh(); });
  // The language may have changed while the component was inactive and not listening.
  refresh();
}

void LocalizedText::onDeactivate() {
  if (listener_ >= 0) Localization::of(engine()).removeListener(listener_);
  // Back to -1, so the next activation registers again.
  listener_ = -1;
}

void LocalizedText::refresh() {
  Text* label = object().component<Text>();
  if (!label) {
    log().warning("LocalizedText on \"" + object().path() + "\": no text label on the object");
    return;
  }
  // An empty term leaves the label's own text in place.
  if (!term.empty()) label->setText(Localization::of(engine()).text(term.term));
}

namespace {

struct TermUse {
  std::string file, object, component, field, term;
};

void collectTerms(const ObjectSpec& root, const std::string& file, std::vector<TermUse>& out) {
  walkTree(root, [&](const ObjectSpec& o, const std::string& path) {
    // Picks the fields of the localized-string kind that are written as strings in the data. A
    // field left out of the data is not collected, so it is not checked either.
    for (const ComponentSpec& c : o.components)
      for (const FieldInfo* f : c.type->allFields())
        if (f->kind == FieldTraits<LocalizedString>::kind && c.data.contains(f->name) && c.data[f->name].is_string())
          out.push_back({file, path, c.type->name, f->name, c.data[f->name].get<std::string>()});
  });
}

}  // namespace

// First gathers each use of a term from scenes, templates and resources, then tests the uses
// against the tables, so each problem can name its file, object, component and field.
void checkLocalizedTerms(const Content& content, const StringTables& tables, LoadReport& report) {
  std::vector<TermUse> uses;
  for (const std::string& name : content.sceneNames()) {
    LoadReport r;  // the scene's own problems are reported by the validator
    if (auto spec = content.loadScene(name, r))
      for (const ObjectSpec& o : spec->objects) collectTerms(o, "scenes/" + name + ".json", uses);
  }
  for (const std::string& name : content.templateNames()) {
    // Problems of loading are dropped here as for scenes, and a template that comes back empty is
    // passed over.
    LoadReport r;
    if (Template t = content.loadTemplate(name, r); !t.empty()) collectTerms(*t.spec, "templates/" + name + ".json", uses);
  }
  for (const std::string& name : content.resourceNames()) {
    LoadReport r;
    if (Template t = content.loadResource(name, r); !t.empty()) collectTerms(*t.spec, "resources/" + name + ".json", uses);
  }
  for (const TermUse& u : uses) {
    // Reported once and skipped, or it would be reported again for each table.
    if (u.term.empty()) {
      report.problems.push_back({u.file, u.object, u.component, u.field, "empty localization term"});
      continue;
    }
    // One problem per table without the text: a term missing from two of three tables gives two.
    // An empty text counts as missing, as it does in Localization::text.
    for (const auto& t : tables.tables()) {
      auto it = t.strings.find(u.term);
      if (it == t.strings.end() || it->second.empty())
        report.problems.push_back({u.file, u.object, u.component, u.field,
                                   "term \"" + u.term + "\" has no text in localization/" + t.code + ".json"});
    }
    // Without tables the loop above has nothing to report, and the term would pass unnoticed.
    if (tables.empty())
      report.problems.push_back({u.file, u.object, u.component, u.field, "term \"" + u.term + "\": no string tables"});
  }
}

}  // namespace kalkan
