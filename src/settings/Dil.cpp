/*
 * Keeps the chosen language in step in three places: the preference flags, the localization
 * package and the panel's markers. The language operations and the arrows all end in choose, which
 * takes a row of one static table. Start also seeds the first-run defaults and shows the joystick
 * mode on its toggle.
 */
#include "settings/Dil.h"

#include <string_view>

#include "flow/Progress.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/scene/Engine.h"
#include "platform/services/Localization.h"
#include "platform/services/Services.h"
#include "settings/Volume.h"

namespace kalkan {

// The marker is a pointer to member, so one static table serves every Dil; showMarker binds it to
// the instance.
struct Dil::Language {
  std::string_view flag;
  SystemLanguage value;  // what the localization package carries it under
  Ref<SceneObject> Dil::*marker;
  void (Dil::*operation)();
};

// Row positions carry meaning: the language operations, kCycle and the first-run fallback all use
// fixed indices, so moving a row means changing them too.
const Dil::Language (&Dil::languages())[6] {
  static const Language table[6] = {
      {kTurkce, SystemLanguage::Turkish, &Dil::TR, &Dil::Turkce},
      {kEnglish, SystemLanguage::English, &Dil::EN, &Dil::ingilizce},
      {kArapca, SystemLanguage::Arabic, &Dil::AR, &Dil::Arapca},
      {kRusca, SystemLanguage::Russian, &Dil::RU, &Dil::Rusca},
      {kSpanish, SystemLanguage::Spanish, &Dil::SP, &Dil::ispanyolca},
      {kUrduca, SystemLanguage::Unknown, &Dil::UR, &Dil::Urduca},
  };
  return table;
}

namespace {

// Used both to declare the saved keys and to test whether a language was chosen; a new language
// needs its flag here as well as its table row.
constexpr SavedKey kFlags[] = {Dil::kTurkce, Dil::kEnglish, Dil::kArapca, Dil::kRusca, Dil::kSpanish, Dil::kUrduca};
constexpr SavedKey kDynamicJoystick = VirtualJoystick::kDynamicKey;

// Indices into languages(), in the arrows' cycle.
constexpr int kCycle[] = {0, 1, 4, 3, 2, 5};

bool anyFlagSet(const Prefs& prefs) {
  for (const SavedKey& f : kFlags)
    if (isFlagSet(prefs, f)) return true;
  return false;
}
}  // namespace

void Dil::describe(Describer<Dil>& d) {
  d.saves(kFlags)
      .saves(kOpenedBefore)
      .saves(kDynamicJoystick)
      .field("kilittextureTr", &Dil::kilittextureTr)
      .field("kilittextureEng", &Dil::kilittextureEng)
      .field("MyToggle", &Dil::MyToggle)
      .field("TR", &Dil::TR)
      .field("EN", &Dil::EN)
      .field("RU", &Dil::RU)
      .field("SP", &Dil::SP)
      .field("AR", &Dil::AR)
      .field("UR", &Dil::UR)
      .state("Togglers", &Dil::Togglers)
      .op("Turkce", &Dil::Turkce)
      .op("ingilizce", &Dil::ingilizce)
      .op("Arapca", &Dil::Arapca)
      .op("Rusca", &Dil::Rusca)
      .op("ispanyolca", &Dil::ispanyolca)
      .op("Urduca", &Dil::Urduca)
      .op("Sag", &Dil::Sag)
      .op("Sol", &Dil::Sol)
      .op("DinamikJoystikAcik", &Dil::DinamikJoystikAcik)
      .op("DinamikJoystikKapali", &Dil::DinamikJoystikKapali);
}

void Dil::onStart() {
  Prefs& prefs = engine().prefs();
  // When an object is found, its toggle component replaces the one set in the field; otherwise the
  // field keeps its own.
  Togglers = engine().findActive("Toggle");
  if (SceneObject* t = Togglers.get()) MyToggle = t->component<Toggle>();

  // Has to run before the joystick mode is read below, so that a first start already shows the
  // toggle on.
  if (!isFlagSet(prefs, kOpenedBefore)) {
    prefs.setInt(kOpenedBefore, 1);
    prefs.setInt(kDynamicJoystick, 1);
    prefs.setFloat(Volume::kKey, 0.25f);
  }

  if (isFlagSet(prefs, kDynamicJoystick)) {
    if (Toggle* t = MyToggle.get()) t->setIsOn(true);
  } else {
    if (Toggle* t = MyToggle.get()) t->setIsOn(false);
    prefs.setInt(kDynamicJoystick, 0);
  }

  // Comes before the loop below, which applies only flags that are set.
  if (!anyFlagSet(prefs)) choose(firstRunLanguage(engine().module<Services>().system().language()));

  // There is no early exit: if several flags are set, the last row wins, so Turkish and Russian
  // together end in Russian.
  for (const Language& l : languages())
    if (isFlagSet(prefs, l.flag)) {
      Localization::of(engine()).setCurrentLanguage(l.value);
      showMarker(l);
    }
}

const Dil::Language& Dil::firstRunLanguage(SystemLanguage device) {
  // Turkish, English, Arabic, Russian and Spanish devices get their own; Unknown is where
  // Urdu is carried; the rest English.
  for (const Language& l : languages())
    if (device == l.value) return l;
  // Row 1 is English; a device set to German, for example, matches no row and ends here.
  return languages()[1];
}

// Static, with no panel to update, so it writes the flags directly instead of going through
// choose, which would also touch markers.
void Dil::applyLanguageRule(Engine& engine) {
  Prefs& prefs = engine.prefs();
  if (!anyFlagSet(prefs))
    writeSelection(prefs, {kFlags[0], kFlags[1], kFlags[2], kFlags[3], kFlags[4], kFlags[5]},
                   firstRunLanguage(engine.module<Services>().system().language()).flag);
  for (const Language& l : languages())
    if (isFlagSet(prefs, l.flag)) Localization::of(engine).setCurrentLanguage(l.value);
}

void Dil::choose(const Language& l) {
  Localization::of(engine()).setCurrentLanguage(l.value);
  writeSelection(engine().prefs(), {kFlags[0], kFlags[1], kFlags[2], kFlags[3], kFlags[4], kFlags[5]}, l.flag);
  showMarker(l);
}

// Rows are compared by address, so the argument must be a reference into languages(); a copy would
// match no row and switch every marker off.
void Dil::showMarker(const Language& chosen) {
  for (const Language& l : languages())
    if (SceneObject* m = (this->*l.marker).get()) m->setActive(&l == &chosen);
}

void Dil::Turkce() { choose(languages()[0]); }
void Dil::ingilizce() { choose(languages()[1]); }
void Dil::Arapca() { choose(languages()[2]); }
void Dil::Rusca() { choose(languages()[3]); }
void Dil::ispanyolca() { choose(languages()[4]); }
void Dil::Urduca() { choose(languages()[5]); }

void Dil::step(int direction) {
  const Prefs& prefs = engine().prefs();
  constexpr int n = static_cast<int>(std::size(kCycle));
  for (int i = 0; i < n; ++i)
    if (isFlagSet(prefs, languages()[kCycle[i]].flag)) {
      // Adding n keeps the index from going negative: back from Turkish is (0 - 1 + 6) % 6 = 5,
      // Urdu. The return matters, since choose has just moved the flag and the loop could meet it
      // again and step twice.
      choose(languages()[kCycle[(i + direction + n) % n]]);
      return;
    }
}

void Dil::Sag() { step(+1); }
void Dil::Sol() { step(-1); }

void Dil::DinamikJoystikAcik() {
  if (Toggle* t = MyToggle.get()) engine().prefs().setInt(kDynamicJoystick, t->isOn() ? 1 : 0);
}

void Dil::DinamikJoystikKapali() {
  engine().prefs().setInt(kDynamicJoystick, 0);
  if (Toggle* t = MyToggle.get()) t->setIsOn(!t->isOn());
  else refuse("DinamikJoystikKapali has no toggle to flip");
}

}  // namespace kalkan
