/*
 * Plays a run of levels through one game session and reports how each went. The session boots the
 * first scene, reaches the menu, opens any levels asked for, then for each level not yet completed
 * takes adverts, shops, taps the level's button and lets the autopilot play until the game is back
 * in the menu. Progress is read from the save's level keys, not from what happens on screen, so
 * opening a key by hand also changes which levels count as completed. Each level attempted leaves
 * one row, and the rows feed the printed table, the CSV and the chart. The menu must be the active
 * scene before each try, because the shop and the level buttons are used there.
 */
#include "app/commands/Campaign.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <unordered_map>

#include "app/commands/Commands.h"
#include "app/pilot/LevelWatch.h"
#include "app/pilot/ShopPilot.h"
#include "flow/LoadScene.h"
#include "flow/Progress.h"
#include "platform/kit/HealthController.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/load/SceneLoader.h"
#include "progression/EnvanterSecim.h"

namespace kalkan {

namespace {

constexpr int kTriesInARow = 3;
constexpr const char* kAdvertButton = "Canvas/Advert";
// A try that has not ended by then is given up (left by the in-play menu button).
constexpr double kLevelSeconds = 900.0;

// A level has no key of its own for being completed: it counts as completed once the key of the
// next one is set. For the last level that is the key one past kLevels.
bool completed(Engine& e, int level) { return isFlagSet(e.prefs(), levelKey(level + 1)); }
// Level 1 is open without a key.
bool unlocked(Engine& e, int level) { return level == 1 || isFlagSet(e.prefs(), levelKey(level)); }

// The equipment the selection keys hand to the next level: sword, shield, bow, armour,
// into the row by shown name and by key.
void equipmentOf(Engine& e, CampaignRow& row) {
  using Kind = EnvanterSecim::Kind;
  row.equipment.clear();
  row.equipmentKeys.clear();
  for (Kind k : {Kind::Sword, Kind::Shield, Kind::Bow, Kind::Armour}) {
    // Nothing chosen yet: the first of the group, as the level hands it over.
    const auto group = EnvanterSecim::groupOf(k);
    // "-" stands for a group with no pieces. The loop below has no break, so if several keys of
    // the group are set, the last one in group order is taken.
    std::string chosen = group.empty() ? "-" : group.front();
    for (const char* key : group)
      if (isFlagSet(e.prefs(), key)) chosen = key;
    row.equipment += (row.equipment.empty() ? "" : ", ") + shownItemName(e, chosen);
    row.equipmentKeys += (row.equipmentKeys.empty() ? "" : " ") + chosen;
  }
}

// What one try saw: the soldiers beaten and whether the hero fell.
struct TryWatch {
  int kills = 0;
  bool heroFell = false;
  // Every foe seen standing in this try (a road's gang and ambushers as well as the zone's
  // waves), by its life: a beaten one loses its tag, a fallen body may be cleared away.
  std::unordered_map<const LifeToken*, Ref<HealthController>> foes;
  // Runs after each frame of the level. Foes are gathered while they stand and counted once they
  // are dead, so a foe already dead when first seen is not counted.
  void afterFrame(Engine& e) {
    PlayerCharacter* hero = e.findFirst<PlayerCharacter>();
    if (!hero) return;  // between scenes: the level's foes go with it, beaten or not
    if (hero->isDead()) heroFell = true;
    // Keyed by life token, so a foe seen in a thousand frames is still one entry; try_emplace
    // leaves the first entry as it is.
    for (HealthController* h : e.findAll<HealthController>())
      if (!h->isDead() && h->object().hasTag("Enemy")) foes.try_emplace(h->lifeToken().get(), h);
    int dead = 0;
    for (const auto& [life, ref] : foes) {
      HealthController* h = ref.tryGet();
      // A reference that no longer resolves counts as beaten, which covers bodies cleared away
      // during the level.
      if (!h || h->isDead()) ++dead;
    }
    // The highest count is kept, so the figure cannot drop within a try.
    kills = std::max(kills, dead);
  }
};

// The pieces of the shop owned now, bought ones only, in the shop's order.
std::string ownedOf(Engine& e) {
  // Stays empty when the active scene has no shop, so this is to be called from the menu.
  std::string out;
  EnvanterSecim* shop = e.findFirst<EnvanterSecim>();
  if (!shop) return out;
  // The price test leaves out pieces that cost nothing.
  for (const auto& item : EnvanterSecim::items())
    if (item.price > 0 && item.ownedKey && shop->owned(item.item)) out += (out.empty() ? "" : " ") + std::string(item.name);
  return out;
}

std::string fixed(double v, int decimals) {
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

std::string resultOf(const CampaignRow& r) { return r.completed ? "completed" : "failed"; }

void printTable(std::ostream& out, const std::vector<CampaignRow>& rows) {
  char line[256];
  std::snprintf(line, sizeof line, "%-8s %-10s %5s %9s %6s %6s %5s  %s\n", "level", "result", "tries", "game s", "kills",
                "deaths", "gold", "equipment");
  out << line;
  double time = 0;
  int kills = 0, deaths = 0;
  for (const auto& r : rows) {
    std::snprintf(line, sizeof line, "%-8s %-10s %5d %9.1f %6d %6d %5d  %s\n", levelKey(r.level).c_str(),
                  resultOf(r).c_str(), r.tries, r.gameSeconds, r.kills, r.deaths, r.gold, r.equipment.c_str());
    out << line;
    time += r.gameSeconds;
    kills += r.kills;
    deaths += r.deaths;
  }
  // The total row shows the number of levels in the result column. Gold is not summed, since each
  // row holds the balance after its level.
  std::snprintf(line, sizeof line, "%-8s %-10zu %5s %9.1f %6d %6d\n", "total", rows.size(), "", time, kills, deaths);
  out << line;
}

void drawBar(std::ostream& out, int done, int total, const std::string& what) {
  constexpr int kWidth = 30;
  // Whole-number division rounds down: 5 of 8 fills 150 / 8 = 18 of the 30 cells. A total of 0
  // gives a full bar. `done` must not exceed `total`, or the count of dots below would turn
  // negative and convert to a huge size.
  const int filled = total > 0 ? done * kWidth / total : kWidth;
  // The carriage return redraws over the same line, and the escape code clears what a longer label
  // left behind. The flush is needed because no newline follows.
  out << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
      << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << done << "/" << total << " " << what
      << "\x1b[K" << std::flush;
}

}  // namespace

int runCampaign(const SessionOptions& options, const CampaignOptions& c, std::ostream& out, std::ostream& err) {
  if (c.from < 1 || c.to > LoadScene::kLevels || c.from > c.to) {
    err << "kalkan: campaign: --from and --to take levels 1 to " << LoadScene::kLevels << ", from no later than to\n";
    return kExitUsage;
  }
  // The session's timeline is not the campaign's output: only the levels' lines are.
  std::ostream quiet(nullptr);
  int status = kExitOk;
  // When opening fails, `status` holds the exit code to hand back.
  auto s = GameSession::open(options, quiet, err, &status);
  if (!s) return status;
  Engine& e = s->engine();
  const std::string first = s->content().firstScene();
  if (first.empty() || !e.module<SceneLoader>().loadScene(first)) {
    err << "kalkan: the content has no scene to boot\n";
    return s->finish(kExitUsage, false);
  }
  // Builds a predicate for runFor(); called at once, as in inScene(name)(), it is a plain test.
  // The name is captured by value, so a temporary string may be passed.
  auto inScene = [&e](const std::string& name) { return [&e, name] { return e.module<SceneLoader>().activeSceneName() == name; }; };
  LevelWatch watch(*s);
  if (!reachMenu(*s, watch, err)) return s->finish(kExitFailed, false);

  if (c.unlockTo > 1) {
    // Setting these keys also marks the levels before them as completed. With unlockTo = 5 on a
    // fresh save, keys 2 to 5 are set, levels 1 to 4 are skipped, and level 5 is the first one
    // played.
    for (int n = 2; n <= std::min(c.unlockTo, LoadScene::kLevels); ++n) e.prefs().setInt(levelKey(n), 1);
    e.prefs().save();
  }
  const auto wallStart = std::chrono::steady_clock::now();
  std::vector<CampaignRow> rows;
  int total = 0;
  // Counted before play starts, because each win changes what completed() answers; the progress
  // bar needs a fixed total.
  for (int n = c.from; n <= c.to; ++n) total += completed(e, n) ? 0 : 1;
  if (total == 0) {
    out << "nothing left to play: " << levelKey(c.from) << (c.from == c.to ? " is" : " to " + levelKey(c.to) + " are")
        << " completed in this save\n";
    return s->finish(kExitOk, false);
  }
  status = kExitOk;
  for (int n = c.from; n <= c.to && status == kExitOk; ++n) {
    if (completed(e, n)) continue;
    // Winning or passing over a level opens the next, so this mostly concerns the first level
    // asked for. If the save is open up to level 5 and --from is 8, the search below walks past
    // the completed levels 1 to 4 and names level 5.
    if (!unlocked(e, n)) {
      // The first level the save can play: open and not yet completed.
      int playable = 1;
      while (playable < LoadScene::kLevels && (completed(e, playable) || !unlocked(e, playable))) ++playable;
      err << "kalkan: campaign: " << levelKey(n) << " is locked in this save; the first level it can play is "
          << levelKey(playable) << " (start with --from " << playable << ")\n";
      status = kExitFailed;
      break;
    }
    CampaignRow row;
    row.level = n;
    const std::string name = levelKey(n);
    const int triesAllowed = c.startKit ? 1 : kTriesInARow;
    const int goldBefore = watch.gold();
    for (int k = 0; k < c.adverts; ++k) {
      // Ends the adverts early when the button is not in the scene.
      if (!e.findAny(kAdvertButton)) break;
      s->tap(kAdvertButton);
      // The predicate never holds, so the full 0.2 s runs before the gold is looked at.
      s->runFor(0.2, [] { return false; });
      watch.afterFrame();
    }
    // Taken before any shopping, so that spending does not reduce the figure.
    row.advertGold = watch.gold() - goldBefore;
    // Shopping comes before every try, so gold earned in a lost try can buy equipment for the
    // next. Across tries, time and deaths add up, while equipment and kills are overwritten and
    // describe the latest try.
    while (!row.completed && row.tries < triesAllowed) {
      // Between levels: everything the gold buys, one piece after another.
      while (!c.startKit && shopForCampaign(*s, watch)) {
      }
      equipmentOf(e, row);
      ++row.tries;
      if (c.progressBar)
        drawBar(out, static_cast<int>(rows.size()), total, name + (row.tries > 1 ? " try " + std::to_string(row.tries) : ""));
      tapAndAwait(*s, "Canvas/Grid/" + name, name);
      // tapAndAwait() reports nothing when its waits run out, so the scene and the overlay are
      // tested again here. The break leaves only the tries loop; the row is still recorded, and
      // the status ends the outer loop.
      if (!inScene(name)() || !overlayGone()) {
        if (c.progressBar) out << "\n";
        err << "kalkan: campaign: " << name << " never came up from the menu\n";
        status = kExitFailed;
        break;
      }
      TryWatch tw;
      // Read after the overlay has gone, so the wait for the level to load is not counted.
      const double start = e.clock().time();
      playLevel(*s, [&] {
        watch.afterFrame();
        // The callback also runs after the step that leaves the level, when another scene is
        // already active; that frame must not be counted towards the try.
        if (inScene(name)()) tw.afterFrame(e);
      }, kLevelSeconds);
      if (inScene(name)()) s->tap("Canvas/MenuButton");  // out of time: leave as a player would
      row.gameSeconds += e.clock().time() - start;
      // The scene is awaited before the overlay, because overlayGone() also holds while no overlay
      // has been raised yet.
      s->runFor(kLoadSeconds, inScene("Menu"));
      s->runFor(kLoadSeconds, overlayGone);
      if (!inScene("Menu")()) {
        if (c.progressBar) out << "\n";
        err << "kalkan: campaign: the game did not return to the menu after " << name << "\n";
        status = kExitFailed;
        break;
      }
      row.kills = tw.kills;
      if (tw.heroFell) ++row.deaths;
      // The save decides: the try is won if the next level's key is now set.
      row.completed = completed(e, n);
    }
    row.gold = watch.gold();
    row.owned = ownedOf(e);
    rows.push_back(row);
    if (!c.progressBar) {
      out << name << ": " << resultOf(row) << " in " << row.tries << (row.tries == 1 ? " try" : " tries") << ", "
          << fixed(row.gameSeconds, 1) << " game s, " << row.kills << " kills, " << row.deaths << " deaths, gold "
          << row.gold << ", " << row.equipment << "\n";
    }
    // Setting the next key makes completed() true for this level in the save, while the row keeps
    // its failed result. The last level has no next one to open, so it stays uncompleted.
    if (!row.completed && status == kExitOk && (c.startKit || c.skipFailed)) {
      // Passed over: the next level opens as the code panel opens it.
      if (n < LoadScene::kLevels) e.prefs().setInt(levelKey(n + 1), 1);
      e.prefs().save();
    } else if (!row.completed && status == kExitOk) {
      err << "kalkan: campaign: " << name << " failed " << kTriesInARow << " times in a row\n";
      status = kExitFailed;
    }
  }
  if (c.progressBar) {
    drawBar(out, static_cast<int>(rows.size()), total, status == kExitOk ? "done" : "stopped");
    out << "\n";
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  printTable(out, rows);
  // Asks the save and not the rows, so a level that was passed over also counts as reached.
  const bool reached = completed(e, c.to);
  out << (reached ? levelKey(c.to + 1) + " unlocked" : levelKey(c.to + 1) + " not reached") << "; " << fixed(wall, 1)
      << " s wall\n";
  if (!c.reportDir.empty()) {
    std::string why;
    if (!writeCampaignReport(c.reportDir, rows, why)) {
      err << "kalkan: campaign: the report: " << why << "\n";
      // A failed report does not replace an earlier error status.
      if (status == kExitOk) status = kExitFailed;
    } else {
      out << "report in " << printable(c.reportDir.string()) << " (campaign.csv, campaign.svg)\n";
    }
  }
  // Reached when the last level of the game was passed over: the loop ended without an error, but
  // the key after it was not set.
  if (status == kExitOk && !reached) status = kExitFailed;
  return s->finish(status, false);
}

namespace {

// Quotes a field only if it holds a comma, a quote or a newline, and doubles the quotes inside:
// a"b becomes "a""b". Equipment lists contain commas, so they come out quoted.
std::string csvField(const std::string& v) {
  if (v.find_first_of(",\"\n") == std::string::npos) return v;
  std::string q = "\"";
  for (char ch : v) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return q + "\"";
}

// One panel of the chart: a series over the levels, scaled to its own maximum.
void panel(std::ostream& svg, const std::vector<CampaignRow>& rows, double top, const char* title, const char* colour,
           double (*value)(const CampaignRow&)) {
  constexpr double kLeft = 60, kWidth = 840, kHeight = 150;
  // Starting at 1 keeps the division in y() away from zero; a series of zeros is drawn along the
  // bottom edge.
  double most = 1;
  for (const auto& r : rows) most = std::max(most, value(r));
  const int firstLevel = rows.empty() ? 1 : rows.front().level;
  // At least 1, so that a single row does not divide by zero in x(). The rows must be in ascending
  // level order, as the first and last set the range.
  const int span = rows.empty() ? 1 : std::max(1, rows.back().level - firstLevel);
  // For levels 1 to 5 the span is 4, so level 3 lands at 60 + 840 * 2 / 4 = 480.
  auto x = [&](int level) { return kLeft + kWidth * (level - firstLevel) / span; };
  // SVG's y axis points down, so the value is taken off the bottom edge: with top 60, half the
  // maximum gives 60 + 150 - 75 = 135.
  auto y = [&](double v) { return top + kHeight - kHeight * v / most; };
  svg << "<text x=\"" << kLeft << "\" y=\"" << top - 8 << "\" font-size=\"14\">" << title << " (max "
      << fixed(most, most < 100 ? 1 : 0) << ")</text>\n";
  svg << "<rect x=\"" << kLeft << "\" y=\"" << top << "\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" fill=\"none\" stroke=\"#999\"/>\n";
  svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"2\" points=\"";
  for (const auto& r : rows) svg << fixed(x(r.level), 1) << "," << fixed(y(value(r)), 1) << " ";
  svg << "\"/>\n";
  // Drawn after the line so that the dots lie on top of it.
  for (const auto& r : rows)
    if (!r.completed)
      svg << "<circle cx=\"" << fixed(x(r.level), 1) << "\" cy=\"" << fixed(y(value(r)), 1)
          << "\" r=\"4\" fill=\"#c00\"/>\n";
  // Labels the first level, each multiple of ten and the last row, which is recognised by its
  // address.
  for (const auto& r : rows)
    if (r.level == firstLevel || r.level % 10 == 0 || &r == &rows.back())
      svg << "<text x=\"" << fixed(x(r.level), 1) << "\" y=\"" << top + kHeight + 14
          << "\" font-size=\"11\" text-anchor=\"middle\">" << r.level << "</text>\n";
}

}  // namespace

bool writeCampaignReport(const std::filesystem::path& dir, const std::vector<CampaignRow>& rows, std::string& why) {
  std::error_code ec;
  // The error_code form reports failure without throwing; a folder that already exists is no
  // error.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    why = "cannot make " + dir.string() + ": " + ec.message();
    return false;
  }
  {
    std::ofstream csv(dir / "campaign.csv", std::ios::trunc);
    // The column order here must match the fields written below, and Balance.h declares a reader
    // for this file.
    csv << "level,result,tries,gameSeconds,kills,deaths,gold,equipment,equipmentKeys,advertGold,owned\n";
    for (const auto& r : rows)
      csv << levelKey(r.level) << "," << resultOf(r) << "," << r.tries << "," << fixed(r.gameSeconds, 1) << ","
          << r.kills << "," << r.deaths << "," << r.gold << "," << csvField(r.equipment) << ","
          << csvField(r.equipmentKeys) << "," << r.advertGold << "," << csvField(r.owned) << "\n";
    if (!csv) {
      why = "cannot write " + (dir / "campaign.csv").string();
      return false;
    }
  }
  std::ofstream svg(dir / "campaign.svg", std::ios::trunc);
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"940\" height=\"640\" font-family=\"sans-serif\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"60\" y=\"24\" font-size=\"16\">The campaign by level (red: not completed)</text>\n";
  // The panels start 200 apart: each is 150 high, with its title 8 above and its level numbers 14
  // below. The last one's numbers sit at 460 + 150 + 14 = 624, inside the height of 640.
  panel(svg, rows, 60, "game seconds", "#2a6", [](const CampaignRow& r) { return r.gameSeconds; });
  panel(svg, rows, 260, "kills", "#a33", [](const CampaignRow& r) { return double(r.kills); });
  panel(svg, rows, 460, "gold after the level", "#c90", [](const CampaignRow& r) { return double(r.gold); });
  svg << "</svg>\n";
  if (!svg) {
    why = "cannot write " + (dir / "campaign.svg").string();
    return false;
  }
  return true;
}

}  // namespace kalkan
