/*
 * Steps through the mission texts and times the panel that shows them. grvint holds the current
 * mission number and acik mirrors the panel's visibility; the timed calls and the buttons share
 * both through showPanel and GelecekGorev. The wolf's saved flag decides whether the companion
 * stays in the level.
 */
#include "missions/Mission.h"

#include <climits>

#include "flow/Progress.h"
#include "platform/scene/Engine.h"
#include "progression/EnvanterSecim.h"
#include "settings/LanguagePick.h"

namespace kalkan {

void Mission::describe(Describer<Mission>& d) {
  d.field("BozkurtAcik", &Mission::BozkurtAcik)
      .field("Bozkurt", &Mission::Bozkurt, kRequired)
      .field("Gorev", &Mission::Gorev, kRequired)
      .field("GorevText", &Mission::GorevText, kRequired)
      .state("grvint", &Mission::grvint)
      .state("acik", &Mission::acik)
      .op("GelecekGorev", &Mission::GelecekGorev)
      .op("AcKapat", &Mission::AcKapat)
      .op("Kapat", &Mission::Kapat)
      .op("BozkurtActive", &Mission::BozkurtActive);
}

// "Gorev1" to "Gorev10", then "Gorev1Eng" to "Gorev10Eng", and so on.
void Mission::describeTexts(TypeInfo& info) {
  // Each lambda captures lang and k by value, because it is called after these loops have ended.
  for (std::size_t lang = 0; lang < 6; ++lang)
    for (std::size_t k = 0; k < kMissions; ++k) {
      FieldInfo f;
      f.name = "Gorev" + std::to_string(k + 1) + kSuffixes[lang];
      f.kind = FieldTraits<std::string>::kind;
      f.read = [lang, k](Component* c, const Json& v, FieldReader& r, std::string& err) {
        // Without a component the target is null, so the value is read with nowhere to store it.
        return FieldTraits<std::string>::read(v, c ? &static_cast<Mission*>(c)->texts[lang][k] : nullptr, r, err);
      };
      f.get = [lang, k](const Component& c) { return Json(static_cast<const Mission&>(c).texts[lang][k]); };
      info.fields.push_back(std::move(f));
    }
}

const std::string& Mission::missionText(int k) const {
  // The result is a reference, so the empty text has to outlive the call.
  static const std::string none;
  if (k < 1 || k > kMissions) return none;
  const std::size_t i = static_cast<std::size_t>(k - 1);
  return pickText(engine().prefs(), texts[0][i], texts[1][i], texts[2][i], texts[3][i], texts[4][i], texts[5][i]);
}

void Mission::onStart() {
  if (!isFlagSet(engine().prefs(), EnvanterSecim::kWolfKey)) {
    if (SceneObject* wolf = Bozkurt.tryGet()) {
      // Switching the wolf off first makes it vanish at once, although its removal comes 2 s
      // later.
      wolf->setActive(false);
      engine().destroy(wolf, 2.0f);
    }
  } else if (BozkurtAcik) {
    if (SceneObject* wolf = Bozkurt.tryGet()) wolf->setActive(true);
  }
  // AcKapat toggles, and acik is set to false below, so this call opens the panel.
  schedule(&Mission::AcKapat, 3.0f);
  if (Text* t = GorevText.get()) t->setText(missionText(1));
  acik = false;
  grvint = 1;
  changed();
  schedule(&Mission::Kapat, 13.0f);
}

void Mission::GelecekGorev() {
  // The pending hide belongs to the previous text; left running, it would cut short the 10 s
  // scheduled below.
  cancelScheduled(&Mission::Kapat);
  if (Text* t = GorevText.get()) {
    // With grvint 1 this shows mission 2, with 9 mission 10, and with 10 an empty text; beyond
    // that the text is left alone.
    if (grvint >= 1 && grvint <= kMissions - 1) t->setText(missionText(grvint + 1));
    else if (grvint == kMissions) t->setText("");
  }
  // The count stops at INT_MAX, since going past it would overflow a signed int.
  if (grvint < INT_MAX) ++grvint;
  changed();
  showPanel(true);
  schedule(&Mission::Kapat, 10.0f);
}

void Mission::AcKapat() { showPanel(!acik); }

void Mission::Kapat() { showPanel(false); }

void Mission::showPanel(bool on) {
  if (SceneObject* panel = Gorev.get()) panel->setActive(on);
  acik = on;
}

void Mission::BozkurtActive() {
  if (!isFlagSet(engine().prefs(), EnvanterSecim::kWolfKey)) return;
  if (SceneObject* wolf = Bozkurt.tryGet()) wolf->setActive(true);
}

}  // namespace kalkan
