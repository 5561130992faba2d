#pragma once
#include "platform/reflect/Assets.h"
#include "platform/scene/Component.h"
#include "platform/reflect/Registry.h"
#include "platform/services/SystemInfo.h"
#include "platform/ui/Toggle.h"

namespace kalkan {

// The settings panel's language and joystick switches.
//
// At start: writes the first-run defaults once (kOpenedBefore, the joysticks' mode 1,
// the volume 0.25), shows the stored joystick mode on the toggle, picks the first
// language from the device while no language flag is 1 (Turkish, English, Arabic,
// Russian and Spanish devices get their own, Unknown gets Urdu, the rest English), and
// applies the stored language to the localization package and the markers.
//
// Each language operation sets the package's language, writes the six flags whole (no
// save) and shows that language's marker only. Sag / Sol step through the cycle Turkish,
// English, Spanish, Russian, Arabic, Urdu forwards / backwards; with no flag at 1 they do
// nothing. Absent markers and an absent toggle are skipped.
class Dil : public Component {
 public:
  // The language flags, a selection group, and the first-run marker. Dil also writes the
  // on-screen joysticks' mode and declares it: the joysticks only read it.
  static constexpr SavedKey kTurkce{"Turkce"};
  static constexpr SavedKey kEnglish{"English"};
  static constexpr SavedKey kArapca{"Arapca"};
  static constexpr SavedKey kRusca{"Rusca"};
  static constexpr SavedKey kSpanish{"Spanish"};
  static constexpr SavedKey kUrduca{"Urduca"};
  static constexpr SavedKey kOpenedBefore{"DahaOnceAcildi"};

  static void describe(Describer<Dil>& d);

  void onStart() override;

  void Turkce();
  void ingilizce();
  void Arapca();
  void Rusca();
  void ispanyolca();
  void Urduca();
  void Sag();
  void Sol();
  // Stores the toggle's state (for the toggle's value-changed event).
  void DinamikJoystikAcik();
  // Stores the fixed mode and flips the toggle.
  void DinamikJoystikKapali();

  // The language rule of a first run, for a scene started without the menu (a level played
  // directly): while no language flag is 1 the device's language is written as the menu
  // would; the stored language then goes to the localization package.
  static void applyLanguageRule(Engine& engine);

  // Settings.
  Picture kilittextureTr;
  Picture kilittextureEng;
  Ref<Toggle> MyToggle;
  Ref<SceneObject> TR, EN, RU, SP, AR, UR;

 private:
  struct Language;
  // In the order the stored language is applied.
  static const Language (&languages())[6];
  static const Language& firstRunLanguage(SystemLanguage device);
  void choose(const Language& l);
  void showMarker(const Language& l);
  void step(int direction);

  Ref<SceneObject> Togglers;
};

}  // namespace kalkan
