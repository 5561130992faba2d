#pragma once
#include <array>
#include <string>

#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/ui/Text.h"

namespace kalkan {

// The level's ten mission texts in six languages, shown in turn in the mission panel.
//
// At start the wolf companion's fate is decided (the shop's wolf key not 1: it goes, removed 2 s
// later; else BozkurtAcik brings it in), mission 1 is put in the panel's text, and the
// panel is toggled at 3 s and hidden at 13 s. Each GelecekGorev shows the next mission
// for 10 s (restarting the 10 s when one is still on screen); after the tenth it shows
// an empty text. The language is picked by the pick rule each time a text is set, so a
// language change shows at the next advance. The panel never pauses play.
class Mission : public Component {
 public:
  static constexpr int kMissions = 10;
  // The per-language settings' suffixes, in declared order (Turkish has none).
  static constexpr const char* kSuffixes[6] = {"", "Eng", "Rus", "Esp", "Arb", "Urdu"};

  static void describe(Describer<Mission>& d);
  static void describeTexts(TypeInfo& info);

  void onStart() override;

  void GelecekGorev();
  void AcKapat();
  void Kapat();
  void BozkurtActive();

  int missionNumber() const { return grvint; }
  // Mission k (1 to 10) in the language the pick rule gives now.
  const std::string& missionText(int k) const;

  bool BozkurtAcik = false;
  Ref<SceneObject> Bozkurt;
  Ref<SceneObject> Gorev;
  Ref<Text> GorevText;
  // texts[language][k - 1], the languages in the order of kSuffixes.
  std::array<std::array<std::string, kMissions>, 6> texts;

 private:
  void showPanel(bool on);

  int grvint = 0;
  bool acik = false;
};

}  // namespace kalkan
