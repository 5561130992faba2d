/*
 * Runs Mission and Gorev, which sit on one scene object, through a simulated clock and checks what
 * the player would see: the mission text, its panel, the wolf and the menu. A test sets its
 * preferences first, then calls load, then alternates runTo with calls into the components. The
 * order matters because the first text is picked from the preferences during load. Times are
 * checked a little before and after each expected switch.
 */
#include <gtest/gtest.h>

#include "missions/Gorev.h"
#include "missions/Mission.h"
#include "support/GameWorld.h"

using namespace kalkan;
using kalkan::test::GameWorld;

namespace {

// Mission texts "k-xx": the mission number and the language, so a test reads both.
std::string missionFields() {
  // Each entry begins with a comma, so the result can only be appended after an existing field, as
  // load does after "GorevText".
  std::string f;
  // The codes must stay in the order of Mission::kSuffixes, since one index reads both. Mission 3
  // with the suffix at index 1 gets the text "3-en".
  const char* codes[] = {"tr", "en", "ru", "es", "ar", "ur"};
  for (int lang = 0; lang < 6; ++lang)
    for (int k = 1; k <= 10; ++k)
      f += ", \"Gorev" + std::to_string(k) + Mission::kSuffixes[lang] + "\": \"" + std::to_string(k) + "-" + codes[lang] + "\"";
  return f;
}

class Missions : public ::testing::Test {
 protected:
  void load(bool bozkurtAcik = true) {
    w.loadScene(R"([
      {"name": "Wolf", "active": false},
      {"name": "Panel", "active": false, "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
      {"name": "Menu", "active": true},
      {"name": "Missions", "components": [
        {"type": "Mission", "BozkurtAcik": )" + std::string(bozkurtAcik ? "true" : "false") +
                R"(, "Bozkurt": "Wolf", "Gorev": "Panel", "GorevText": "Panel/Text#Text")" + missionFields() + R"(},
        {"type": "Gorev", "GorevMenu": "Menu"}]}])");
  }
  Mission& mission() { return *w.comp<Mission>("Missions"); }
  Gorev& gorev() { return *w.comp<Gorev>("Missions"); }
  // t is a time on the world's clock, not a duration: runTo(13.05) after runTo(12.95) moves on by
  // a tenth of a second.
  void runTo(double t) { w.runUntil([&] { return w.now() >= t; }, 60); }
  std::string shown() { return w.text("Panel/Text"); }

  GameWorld w;
};

TEST_F(Missions, TenAdvancesShowMissionsTwoToTenThenAnEmptyText) {
  w.prefs().setInt("English", 1);
  load();
  EXPECT_EQ(shown(), "1-en");
  for (int k = 2; k <= 10; ++k) {
    mission().GelecekGorev();
    EXPECT_EQ(shown(), std::to_string(k) + "-en");
    EXPECT_TRUE(w.active("Panel"));
  }
  // The number keeps counting past the last text, to 11 and then 12, while the text stays empty.
  mission().GelecekGorev();
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(mission().missionNumber(), 11);
  mission().GelecekGorev();
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(mission().missionNumber(), 12);
}

TEST_F(Missions, ThePanelShowsFromThreeToThirteenSecondsAndEachAdvanceForTen) {
  load();
  runTo(2.9);
  EXPECT_FALSE(w.active("Panel"));
  runTo(3.05);
  EXPECT_TRUE(w.active("Panel"));
  EXPECT_EQ(shown(), "1-tr");  // no flag: Turkish
  runTo(12.95);
  EXPECT_TRUE(w.active("Panel"));
  runTo(13.05);
  EXPECT_FALSE(w.active("Panel"));

  // This advance at about 13 s would hide the panel at about 23 s. The one at 20 s moves that to
  // 30 s, hence the checks at 29.9 and 30.05.
  mission().GelecekGorev();
  runTo(20.0);
  mission().GelecekGorev();  // restarts the 10 s
  runTo(29.9);
  EXPECT_TRUE(w.active("Panel"));
  runTo(30.05);
  EXPECT_FALSE(w.active("Panel"));
}

TEST_F(Missions, AnAdvanceInTheFirstThreeSecondsIsHiddenByThePendingToggle) {
  load();
  runTo(1.0);
  mission().GelecekGorev();
  EXPECT_TRUE(w.active("Panel"));
  EXPECT_EQ(shown(), "2-tr");
  // The 3 s event flips the panel rather than showing it, so a panel already opened at 1 s gets
  // closed.
  runTo(3.05);
  EXPECT_FALSE(w.active("Panel"));
}

TEST_F(Missions, ALanguageChangeShowsAtTheNextAdvance) {
  w.prefs().setInt("Spanish", 1);
  load();
  EXPECT_EQ(shown(), "1-es");
  w.prefs().setInt("Spanish", 0);
  w.prefs().setInt("Urduca", 1);
  w.frames(5);
  EXPECT_EQ(shown(), "1-es");
  mission().GelecekGorev();
  EXPECT_EQ(shown(), "2-ur");
}

TEST_F(Missions, TheWolfGoesAfterTwoSecondsUnlessChosenAndThenFollowsBozkurtAcik) {
  struct Case {
    int chosen;
    bool bozkurtAcik;
    bool activeAtStart;
  };
  for (const Case c : {Case{0, true, false}, Case{2, true, false}, Case{1, true, true}, Case{1, false, false}}) {
    // Every case needs a new world, because the wolf is gone after the cases that did not choose
    // it.
    w.restart();
    w.prefs().setInt("Bozkurt", c.chosen);
    load(c.bozkurtAcik);
    SCOPED_TRACE(std::to_string(c.chosen) + (c.bozkurtAcik ? " BozkurtAcik" : ""));
    EXPECT_EQ(w.obj("Wolf")->ownActive(), c.activeAtStart);
    runTo(2.1);
    if (c.chosen != 1) {
      EXPECT_EQ(w.obj("Wolf"), nullptr);
      mission().BozkurtActive();  // nothing left to bring in
    } else {
      ASSERT_NE(w.obj("Wolf"), nullptr);
      EXPECT_EQ(w.obj("Wolf")->ownActive(), c.activeAtStart);
      mission().BozkurtActive();
      EXPECT_TRUE(w.obj("Wolf")->ownActive());
    }
  }
}

TEST_F(Missions, TheMenuShowsFromTwoAndAHalfToFifteenSecondsAndATogglePressedEarlyCounts) {
  load();
  EXPECT_FALSE(w.active("Menu"));
  runTo(1.0);
  gorev().GorevAc();  // hides the hidden menu and flips the flag
  EXPECT_FALSE(w.active("Menu"));
  runTo(2.6);
  EXPECT_TRUE(w.active("Menu"));
  gorev().GorevAc();  // the flag is still set: stays shown
  EXPECT_TRUE(w.active("Menu"));
  gorev().GorevAc();
  EXPECT_FALSE(w.active("Menu"));
  gorev().GorevAc();
  EXPECT_TRUE(w.active("Menu"));
  runTo(15.05);
  EXPECT_FALSE(w.active("Menu"));
}

}  // namespace
