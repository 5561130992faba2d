#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/picture/TextPainter.h"
#include "platform/reflect/Types.h"
#include "platform/services/Localization.h"

using namespace kalkan;

namespace {

std::filesystem::path contentDir() { return std::filesystem::path(KALKAN_SOURCE_DIR) / "content"; }

std::string hex(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// Every text a player can be shown: the string tables, and the texts the scenes carry in
// six languages themselves (talk lines, missions). Each is drawn with some font that has
// every letter of it; a letter none has would draw as a box.
TEST(Glyphs, EveryTextOfEveryLanguageHasAFontForEveryLetter) {
  TextPainter painter;
  ASSERT_TRUE(painter.ready()) << painter.problem();
  std::vector<std::string> errors;
  StringTables tables = StringTables::load(contentDir() / "localization", errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(tables.tables().size(), 6u);
  std::vector<std::pair<std::string, std::string>> texts;  // where, text
  for (const auto& t : tables.tables())
    for (const auto& [term, s] : t.strings) texts.push_back({"localization/" + t.code + ".json " + term, s});
  for (const auto& f : std::filesystem::directory_iterator(contentDir() / "scenes")) {
    if (f.path().extension() != ".json") continue;
    std::ifstream in(f.path());
    Json j = Json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << f.path();
    std::function<void(const Json&)> walk = [&](const Json& v) {
      if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
          texts.push_back({"scenes/" + f.path().filename().string(), s});
      } else if (v.is_structured()) {
        for (const auto& e : v) walk(e);
      }
    };
    walk(j);
  }
  ASSERT_GT(texts.size(), 600u);
  for (const auto& [where, s] : texts) {
    std::vector<char32_t> missing = painter.missingGlyphs(s);
    std::string names;
    for (char32_t c : missing) names += " " + hex(c);
    EXPECT_TRUE(missing.empty()) << where << ": no font has" << names << " in \"" << s << "\"";
    EXPECT_GT(painter.line(s, 20).width, 0) << where << ": \"" << s << "\" draws nothing";
  }
}

// Urdu's own letters (U+06C1, U+06D2) and Arabic have fonts; a letter of a script no
// installed font covers is reported, by code point.
TEST(Glyphs, ReportsTheLettersNoFontHas) {
  TextPainter painter;
  ASSERT_TRUE(painter.ready()) << painter.problem();
  EXPECT_TRUE(painter.missingGlyphs("\u06C1\u06D2 \u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u0420\u0443\u0441 \u00C7\u011F").empty());
  // Private use: no font draws it.
  EXPECT_EQ(painter.missingGlyphs("a\U000F0001b\U000F0001"), std::vector<char32_t>{0xF0001});
  EXPECT_TRUE(painter.missingGlyphs("\u200F\u200Dx").empty());
}

}  // namespace
