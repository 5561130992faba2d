/*
 * Turns language names, codes and locales into SystemLanguage values and back, and keeps
 * out-of-range values from being stored in SystemInfo. Parsing lowers the text, tries it whole as
 * a value name, then cuts it down to its language code and looks that up, with Chinese and Urdu
 * handled before the general tables. Names and enumerators are tied together only by position, so
 * the enum, the name table and the count must change together.
 */
#include "platform/services/SystemInfo.h"

#include <array>
#include <cctype>
#include <string>

namespace kalkan {

namespace {

// One more than the highest enumerator, Other = 43; the range checks below rely on it.
constexpr int kLanguageCount = 44;

// Indexed by the enum's numeric value: entry 37 is "Turkish" because Turkish = 37. "Other" has to
// stay last, since languageName falls back to the last entry.
constexpr std::array<std::string_view, kLanguageCount> kNames = {
    "Afrikaans", "Arabic",     "Basque",    "Belarusian", "Bulgarian",     "Catalan",
    "Chinese",   "Czech",      "Danish",    "Dutch",      "English",       "Estonian",
    "Faroese",   "Finnish",    "French",    "German",     "Greek",         "Hebrew",
    "Hungarian", "Icelandic",  "Indonesian", "Italian",   "Japanese",      "Korean",
    "Latvian",   "Lithuanian", "Norwegian", "Polish",     "Portuguese",    "Romanian",
    "Russian",   "SerboCroatian", "Slovak", "Slovenian",  "Spanish",       "Swedish",
    "Thai",      "Turkish",    "Ukrainian", "Vietnamese", "ChineseSimplified", "ChineseTraditional",
    "Unknown",   "Other"};

struct Code {
  std::string_view code;
  SystemLanguage language;
};

// ISO 639-1 codes of the languages above; codes of other languages ("fa") give Other.
constexpr Code kCodes[] = {
    {"af", SystemLanguage::Afrikaans}, {"ar", SystemLanguage::Arabic},     {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian}, {"ca", SystemLanguage::Catalan},
    {"zh", SystemLanguage::Chinese},   {"cs", SystemLanguage::Czech},      {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},     {"en", SystemLanguage::English},    {"et", SystemLanguage::Estonian},
    {"fo", SystemLanguage::Faroese},   {"fi", SystemLanguage::Finnish},    {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},    {"el", SystemLanguage::Greek},      {"he", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian}, {"is", SystemLanguage::Icelandic},  {"id", SystemLanguage::Indonesian},
    {"it", SystemLanguage::Italian},   {"ja", SystemLanguage::Japanese},   {"ko", SystemLanguage::Korean},
    {"lv", SystemLanguage::Latvian},   {"lt", SystemLanguage::Lithuanian}, {"no", SystemLanguage::Norwegian},
    {"nb", SystemLanguage::Norwegian}, {"pl", SystemLanguage::Polish},     {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},  {"ru", SystemLanguage::Russian},    {"sh", SystemLanguage::SerboCroatian},
    {"sr", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
    {"sk", SystemLanguage::Slovak},    {"sl", SystemLanguage::Slovenian},  {"es", SystemLanguage::Spanish},
    {"sv", SystemLanguage::Swedish},   {"th", SystemLanguage::Thai},       {"tr", SystemLanguage::Turkish},
    {"uk", SystemLanguage::Ukrainian}, {"vi", SystemLanguage::Vietnamese},
};

// Every ISO 639-1 code, so a code of a language outside the list above still reads as
// a language and a typo does not.
constexpr std::string_view kIsoCodes =
    "aa ab ae af ak am an ar as av ay az ba be bg bh bi bm bn bo br bs ca ce ch co cr cs cu cv cy da de dv dz ee el "
    "en eo es et eu fa ff fi fj fo fr fy ga gd gl gn gu gv ha he hi ho hr ht hu hy hz ia id ie ig ii ik io is it iu "
    "ja jv ka kg ki kj kk kl km kn ko kr ks ku kv kw ky la lb lg li ln lo lt lu lv mg mh mi mk ml mn mr ms mt my na "
    "nb nd ne ng nl nn no nr nv ny oc oj om or os pa pi pl ps pt qu rm rn ro ru rw sa sc sd se sg si sk sl sm sn so "
    "sq sr ss st su sv sw ta te tg th ti tk tl tn to tr ts tt tw ty ug uk ur uz ve vi vo wa wo xh yi yo za zh zu";

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold for bytes above 127.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view languageName(SystemLanguage l) {
  int i = static_cast<int>(l);
  return i >= 0 && i < kLanguageCount ? kNames[static_cast<std::size_t>(i)] : kNames.back();
}

// The order of the steps matters: special cases come before the tables that would otherwise answer
// for them. Text after the language code is looked at only for Chinese, so "tr-XX" still gives
// Turkish.
std::optional<SystemLanguage> parseSystemLanguage(std::string_view text) {
  std::string t = lower(text);
  if (t.empty()) return std::nullopt;
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (lower(kNames[i]) == t) return static_cast<SystemLanguage>(i);
  // The engine has no value for Urdu: an Urdu device reports Unknown, which is where the
  // game carries its Urdu texts.
  if (t == "urdu") return SystemLanguage::Unknown;
  // A locale names its language first: "tr-TR", "en_US".
  std::string code = t.substr(0, t.find_first_of("-_"));
  // The script or region picks the variant: "zh-TW" is lowered to "zh-tw" and gives
  // ChineseTraditional. A bare "zh", or a region not listed here such as "zh-MO", goes on to
  // kCodes and gives plain Chinese.
  if (code == "zh" && t.size() > 2) {
    if (t.find("hans") != std::string::npos || t.ends_with("cn") || t.ends_with("sg"))
      return SystemLanguage::ChineseSimplified;
    if (t.find("hant") != std::string::npos || t.ends_with("tw") || t.ends_with("hk"))
      return SystemLanguage::ChineseTraditional;
  }
  // Must come before the ISO lookup, because "ur" is in kIsoCodes and would give Other there.
  if (code == "ur") return SystemLanguage::Unknown;
  // Several codes may share a value, as "sr" and "hr" do. A code absent here, such as "nn", goes
  // on to the ISO list and gives Other.
  for (const Code& c : kCodes)
    if (c.code == code) return c.language;
  if (code.size() == 2) {
    // Each code takes three characters with its space, so codes start at multiples of three: "ab"
    // is at 3. The remainder test rejects a match that straddles a separator, such as "a " found
    // at 1.
    const std::size_t at = kIsoCodes.find(code);
    if (at != std::string_view::npos && at % 3 == 0) return SystemLanguage::Other;
  }
  return std::nullopt;
}

std::string_view reachabilityName(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::ViaCarrier: return "ViaCarrier";
    case NetworkReachability::ViaLocalArea: return "ViaLocalArea";
    // Covers NotReachable and also values outside the enumeration.
    default: return "NotReachable";
  }
}

void SystemInfo::setLanguage(SystemLanguage l) {
  int i = static_cast<int>(l);
  language_ = i >= 0 && i < kLanguageCount ? l : SystemLanguage::Unknown;
}

void SystemInfo::setReachability(NetworkReachability r) {
  int i = static_cast<int>(r);
  // The bound 2 is ViaLocalArea, the highest enumerator; a new one would be stored as NotReachable
  // until the bound is raised.
  reachability_ = i >= 0 && i <= 2 ? r : NetworkReachability::NotReachable;
}

}  // namespace kalkan
