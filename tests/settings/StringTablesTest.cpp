/*
 * Checks the localization tables, the scene content that names their terms, and the sessions that
 * show them. Several tests read the real content folder, so editing a table, scene or shop item
 * there can fail them, while the parser tests build small JSON tables in memory. Loading, parsing
 * and completeness checks append to a vector of error strings; scene loading and the term check
 * write to a LoadReport. The device-language test runs a whole default session per language code
 * and searches its printed output.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "app/commands/Commands.h"
#include "missions/Mission.h"
#include "platform/load/Content.h"
#include "platform/services/Localization.h"
#include "support/TestWorld.h"

using namespace kalkan;

namespace {

// KALKAN_SOURCE_DIR must be defined as a string at compile time; the tests read the content of
// that source tree, not a copy made for them.
std::filesystem::path contentDir() { return std::filesystem::path(KALKAN_SOURCE_DIR) / "content"; }

// Every text of the menu and of level 1 in all six languages: complete tables, every term
// the content names in them, and no label left in one language only.
TEST(StringTables, EveryTextOfTheMenuAndLevelOneExistsInAllSixLanguages) {
  std::vector<std::string> errors;
  StringTables tables = StringTables::load(contentDir() / "localization", errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(tables.tables().size(), 6u);
  // checkComplete appends to the vector that load left empty, so what the loop prints comes from
  // the completeness check alone. ADD_FAILURE does not stop the test, so one run names every gap.
  tables.checkComplete(errors);
  for (const auto& e : errors) ADD_FAILURE() << e;

  TypeRegistry types;
  registerAllTypes(types);
  LoadReport report;
  auto content = Content::open(contentDir(), types, report);
  checkLocalizedTerms(*content, tables, report);
  EXPECT_TRUE(report.ok()) << report.str();

  // Matches an ASCII letter or a byte from 0x80 up. Non-ASCII characters are made of such bytes in
  // UTF-8, so "Ü" or an Arabic word counts as text, and so does a non-ASCII symbol; "12/50" or "<"
  // does not.
  const std::regex letter("[A-Za-z\\x80-\\xff]");
  for (const char* scene : {"Menu", "Level1"}) {
    LoadReport r;
    auto spec = content->loadScene(scene, r);
    ASSERT_TRUE(spec) << r.str();
    // A std::function because the lambda calls itself by name. The path grows on the way down, as
    // in "Canvas/Shop/Items", so a failure says which object it means.
    std::function<void(const ObjectSpec&, const std::string&)> walk = [&](const ObjectSpec& o, const std::string& at) {
      const std::string path = at.empty() ? o.name : at + "/" + o.name;
      // The flags are judged only after the loop over the components, because a LocalizedText may
      // be listed after the Text it fills.
      bool bound = false, text = false;
      std::string shown;
      for (const ComponentSpec& c : o.components) {
        const std::string& type = c.type->name;
        bound = bound || type == "LocalizedText" || type == "TalkTextLocal";
        if (type == "Text") {
          text = true;
          shown = c.data.value("text", "");
        }
        if (type == "TalkTextLocal") {
          // A TalkTextLocal carries its own six texts instead of a table term, so the table checks
          // above do not cover them.
          for (const char* f : {"Tr", "Eng", "Rus", "Esp", "Arb", "Urdu"})
            EXPECT_FALSE(c.data.value(f, "").empty()) << scene << ": " << path << ": " << f;
        }
        if (type == "Mission") {
          for (int lang = 0; lang < 6; ++lang)
            for (int k = 1; k <= Mission::kMissions; ++k) {
              // Builds the field name from the mission number and the language's suffix: k = 1
              // gives "Gorev1" plus the suffix. The outer loop's 6 must stay in step with the
              // entries of Mission::kSuffixes.
              const std::string f = "Gorev" + std::to_string(k) + Mission::kSuffixes[lang];
              EXPECT_FALSE(c.data.value(f, "").empty()) << scene << ": " << path << ": " << f;
            }
        }
      }
      // Numbers, arrows and texts that components fill need no table.
      if (text && !bound && std::regex_search(shown, letter))
        ADD_FAILURE() << scene << ": \"" << path << "\" shows \"" << shown << "\" in one language only";
      for (const ObjectSpec& ch : o.children) walk(ch, path);
    };
    for (const ObjectSpec& o : spec->objects) walk(o, "");
  }
}

TEST(StringTables, AMissingOrEmptyEntryAndAnUnknownTermAreNamed) {
  std::vector<std::string> errors;
  Json index = {{"languages", {"tr", "en"}}, {"default", "en"}};
  // "A" stands only in the Turkish table and "B" is empty there, which gives one gap of each sort.
  // Parsing accepts both; only checkComplete reports them.
  auto tables = StringTables::parse(index,
                                    {{"tr", {{"language", "Turkish"}, {"strings", {{"A", "a"}, {"B", ""}}}}},
                                     {"en", {{"language", "English"}, {"strings", {{"B", "b"}}}}}},
                                    errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  tables.checkComplete(errors);
  ASSERT_EQ(errors.size(), 2u);
  // "A" is demanded of English because another table has it. The English error is expected first
  // although the index lists "tr" first, so these lines also fix the order of the reports.
  EXPECT_EQ(errors[0], "localization/en.json: no \"A\"");
  EXPECT_EQ(errors[1], "localization/tr.json: \"B\" is empty");

  struct Bad {
    Json index;
    std::vector<std::pair<std::string, Json>> files;
    const char* says;
  };
  // Each row breaks one rule, and its text must occur in the first error. In the row with default
  // "de" the Turkish table itself is well formed, yet the result must still be empty: one error
  // rejects the whole set.
  const Bad bad[] = {
      {{{"languages", {"../x"}}}, {}, "expected lower-case language codes"},
      {{{"languages", {"tr"}}}, {}, "localization/tr.json: missing"},
      {{{"languages", {"tr"}}}, {{"tr", {{"language", "Klingon"}, {"strings", Json::object()}}}}, "no system language"},
      {{{"languages", {"tr"}}, {"default", "de"}},
       {{"tr", {{"language", "Turkish"}, {"strings", Json::object()}}}},
       "no table \"de\""},
      {{{"languages", {"tr"}}}, {{"tr", {{"language", "Turkish"}, {"strings", {{"A", 5}}}}}}, "must be a string"},
  };
  for (const Bad& b : bad) {
    std::vector<std::string> e;
    EXPECT_TRUE(StringTables::parse(b.index, b.files, e).empty());
    ASSERT_FALSE(e.empty()) << b.says;
    EXPECT_NE(e.front().find(b.says), std::string::npos) << e.front();
  }
}

TEST(StringTables, AnUnknownTermShowsItselfAndIsReportedOnce) {
  test::TestWorld w;
  std::vector<std::string> errors;
  // The tables go into the engine first, since Localization::of then fetches what was installed.
  Localization::install(*w.engine, StringTables::load(contentDir() / "localization", errors));
  Localization& l = Localization::of(*w.engine);
  EXPECT_EQ(l.text("Nope/Nothing"), "Nope/Nothing");
  EXPECT_EQ(l.text("Nope/Nothing"), "Nope/Nothing");
  EXPECT_EQ(w.log().count("no table has \"Nope/Nothing\""), 1u);
  // No table serves German, so the call returns false and the language in use stays as it was.
  EXPECT_FALSE(l.setCurrentLanguage(SystemLanguage::German));
  EXPECT_EQ(l.currentLanguage(), SystemLanguage::English);
}

// One item, one name: in each language every item has one shown name ("Item/Kilic2"), the
// items of a kind share one word and no two kinds share one, the shop card names the item
// once, with that name, and the information panel the card fills uses the same name.
TEST(StringTables, EveryItemHasOneWordInEachLanguage) {
  std::vector<std::string> errors;
  StringTables tables = StringTables::load(contentDir() / "localization", errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  TypeRegistry types;
  registerAllTypes(types);
  LoadReport report;
  auto content = Content::open(contentDir(), types, report);
  auto menu = content->loadScene("Menu", report);
  ASSERT_TRUE(menu) << report.str();
  // Points into the loaded menu, so that spec must outlive the loops below. It stays null when
  // Canvas/Shop/Items is not found.
  const ObjectSpec* items = nullptr;
  for (const ObjectSpec& o : menu->objects)
    if (o.name == "Canvas")
      for (const ObjectSpec& c : o.children)
        if (c.name == "Shop")
          for (const ObjectSpec& s : c.children)
            if (s.name == "Items") items = &s;
  ASSERT_TRUE(items);
  // An exact count: adding or removing a shop item means changing it here.
  ASSERT_EQ(items->children.size(), 24u);
  // The per-language settings' suffixes, by table code.
  const std::map<std::string, std::string> suffix = {{"tr", "Tr"}, {"en", "Eng"}, {"ru", "Rus"},
                                                     {"es", "Esp"}, {"ar", "Arb"}, {"ur", "Urdu"}};
  for (const StringTables::Table& t : tables.tables()) {
    // Two maps, made anew for each language, check both directions: one word per kind and one kind
    // per word.
    std::map<std::string, std::string> wordOfKind, kindOfWord;
    for (const ObjectSpec& item : items->children) {
      SCOPED_TRACE(t.code + ": " + item.name);
      auto name = t.strings.find("Item/" + item.name);
      ASSERT_NE(name, t.strings.end());
      // Cuts the name at its first digit: "Kilic2" gives the kind "Kilic" and the number "2". A
      // name without digits comes back whole and skips the block below.
      const std::string kind = item.name.substr(0, item.name.find_first_of("0123456789"));
      if (kind != item.name) {
        const std::string number = item.name.substr(kind.size());
        // Must hold before the cut below, which drops the number and the space before it: "Sword
        // 2" has 7 characters, less 1 and 1 leaves "Sword".
        ASSERT_TRUE(name->second.ends_with(" " + number)) << name->second;
        const std::string word = name->second.substr(0, name->second.size() - number.size() - 1);
        // emplace leaves an existing entry alone and returns it, so the first item of a kind sets
        // the word and later ones are compared with it.
        EXPECT_EQ(wordOfKind.emplace(kind, word).first->second, word) << "two words for " << kind;
        EXPECT_EQ(kindOfWord.emplace(word, kind).first->second, kind) << "\"" << word << "\" names two kinds";
      }
      // Counts Text components on the item's direct children only, not deeper down.
      int texts = 0;
      for (const ObjectSpec& ch : item.children)
        for (const ComponentSpec& c : ch.components) {
          if (c.type->name == "Text") ++texts;
          if (c.type->name == "LocalizedText") {
            auto caption = t.strings.find(c.data.value("term", ""));
            ASSERT_NE(caption, t.strings.end());
            EXPECT_TRUE(caption->second.starts_with(name->second)) << caption->second;
          }
        }
      EXPECT_EQ(texts, 1) << "the card names the item once";
      for (const ComponentSpec& c : item.components)
        if (c.type->name == "WeaponsInfoGet") {
          EXPECT_EQ(c.data.value("itemName" + suffix.at(t.code), ""), name->second);
        }
    }
  }
}

// The command line's device language: Arabic plays in Arabic, German in English, Urdu in Urdu.
TEST(DefaultSession, TheDeviceLanguagePicksTheMissionTextsAndMarkers) {
  struct Case {
    const char* code;
    const char* language;
    const char* firstMission;
    const char* sword;  // the item's shown name in the timeline
  };
  // "ur" and "unknown" expect the same output, language Unknown with marker UR, while "de" falls
  // back to English.
  for (const Case c : {Case{"ar", "language Arabic; marker AR", "mission 1: استولى جنود العدو", "in hand سيف 1 (23)"},
                       Case{"de", "language English; marker EN", "mission 1: Enemy soldiers have taken the hill",
                            "in hand Sword 1 (23)"},
                       Case{"ur", "language Unknown; marker UR", "mission 1: دشمن کے سپاہیوں", "in hand تلوار 1 (23)"},
                       Case{"unknown", "language Unknown; marker UR", "mission 1: دشمن کے سپاہیوں",
                            "in hand تلوار 1 (23)"}}) {
    SessionOptions o;
    o.language = c.code;
    o.quiet = true;
    std::ostringstream out, err;
    EXPECT_EQ(runDefaultSession(o, out, err), 0) << err.str();
    EXPECT_NE(out.str().find(c.language), std::string::npos) << c.code << "\n" << out.str();
    EXPECT_NE(out.str().find(c.firstMission), std::string::npos) << c.code << "\n" << out.str();
    EXPECT_NE(out.str().find("mission 10: "), std::string::npos) << c.code;
    EXPECT_NE(out.str().find(c.sword), std::string::npos) << c.code << "\n" << out.str();
  }
  // A code the session does not know ends it with 2, and the message goes to the error stream.
  SessionOptions o;
  o.language = "xx";
  std::ostringstream out, err;
  EXPECT_EQ(runDefaultSession(o, out, err), 2);
  EXPECT_NE(err.str().find("unknown language \"xx\""), std::string::npos);
}

}  // namespace
