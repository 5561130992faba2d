#include <map>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/Game.h"
#include "flow/Progress.h"
#include "platform/reflect/Registry.h"

namespace kalkan {
namespace {

using Kind = SavedKind;

struct Declared {
  const TypeInfo* owner;
  Kind kind;
};

// Each key of the game's types, by the one type that declares it.
std::map<std::string, Declared> declaredKeysOf(const TypeRegistry& types) {
  std::map<std::string, Declared> keys;
  for (const TypeInfo* t : types.all())
    for (const SavedKeyInfo& k : t->saved)
      for (const std::string& key : k.keys()) {
        const auto [it, first] = keys.emplace(key, Declared{t, k.kind});
        EXPECT_TRUE(first) << key << " is declared by " << it->second.owner->name << " and " << t->name;
      }
  return keys;
}

// The saved progress is read back by every later run: each key the types declare must be
// what the save tools and the scenario checks are told, and nothing else.
TEST(SavedKeys, EveryDeclaredKeyIsWhatTheProgressHelpersAnswer) {
  TypeRegistry types;
  registerAllTypes(types);
  const auto declared = declaredKeysOf(types);
  // 100 level keys, 42 of the equipment carried and owned, 3 heroes, 3 counters, 3
  // one-time markers, 10 settings, 2 of the advertising service.
  EXPECT_EQ(declared.size(), 163u);
  std::set<std::string> names;
  for (const auto& [key, d] : declared) {
    EXPECT_EQ(savedKindOf(key), d.kind) << key;
    names.insert(key);
  }
  const std::set<std::string> listed(savedKeys().begin(), savedKeys().end());
  EXPECT_EQ(listed.size(), savedKeys().size()) << "a key listed twice";
  EXPECT_EQ(listed, names);
}

TEST(SavedKeys, FamiliesEndWhereTheGameStopsReadingAndEachKeyHasItsWriter) {
  TypeRegistry types;
  registerAllTypes(types);
  const auto declared = declaredKeysOf(types);
  struct Case {
    const char* key;
    std::optional<Kind> kind;
    const char* owner;  // the type that writes it
  };
  const Case cases[] = {
      {"Level0", Kind::PlainInt, "CanBari"},
      {"Level99", Kind::PlainInt, "CanBari"},
      {"Level100", std::nullopt, nullptr},
      {"Level07", std::nullopt, nullptr},
      {"Level", std::nullopt, nullptr},
      {"Kilic1", Kind::PlainInt, "EnvanterSecim"},
      {"Kilic8Acik", Kind::PlainInt, "EnvanterSecim"},
      {"Kilic9", std::nullopt, nullptr},
      {"Kilic0Acik", std::nullopt, nullptr},
      {"Kilic-1", std::nullopt, nullptr},
      {"Kalkan7Acik", Kind::PlainInt, "EnvanterSecim"},
      {"Kalkan8", std::nullopt, nullptr},
      {"Yay1Acik", std::nullopt, nullptr},
      {"Yay3Acik", Kind::PlainInt, "EnvanterSecim"},
      {"Armor1Acik", std::nullopt, nullptr},
      {"Bozkurt", Kind::PlainInt, "EnvanterSecim"},
      {"Harvek", Kind::PlainInt, "Choosen"},
      {"CurrentMoney", Kind::Protected, "MoneyManager"},
      {"CurrentArrow", Kind::Protected, "ArrowManager"},
      {"CurrentHeal", Kind::PlainInt, "CanManager"},
      {"Volume", Kind::PlainFloat, "Volume"},
      {"CameraSensitivity", Kind::PlainFloat, "CameraSensivity"},
      {"DinamikJoystikAcik", Kind::PlainInt, "Dil"},
      {"Urduca", Kind::PlainInt, "Dil"},
      {"10GoldEarned", Kind::PlainInt, "EarnGold"},
      {"QualityLevel", Kind::PlainInt, "Quality"},
      {"Rate", Kind::PlainInt, "RewardedAdvert"},
      {"volume", std::nullopt, nullptr},
      {"", std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(savedKindOf(c.key), c.kind);
    const auto it = declared.find(c.key);
    EXPECT_EQ(it == declared.end() ? std::string() : it->second.owner->name, c.owner ? c.owner : "");
  }
}

}  // namespace
}  // namespace kalkan
