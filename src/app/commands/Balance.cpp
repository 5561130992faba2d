/*
 * Plays campaigns over a range of seeds as child processes and turns their results into figures
 * per level. runBalance gives each job its own folder under a temporary root, keeps a limited
 * number of children running and reads each campaign.csv once all of them have ended. addCampaign
 * adds the rows to running sums, and finish turns those into means, which must happen before
 * printBalanceTable or writeBalanceReport uses them. The bought and starting kits are kept in
 * separate lists throughout and meet only in the table and the chart.
 */
#include "app/commands/Balance.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/commands/Commands.h"
#include "flow/Progress.h"
#include "progression/EnvanterSecim.h"

extern char** environ;

namespace kalkan {

namespace {

std::string fixed(double v, int decimals) {
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

// One line of a CSV file: fields, with "" for a quote inside a quoted field.
std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (quoted) {
      // The doubled quote has to be tested before the closing one, or the first of the pair would
      // end the field.
      if (ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        out.back() += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        out.back() += ch;
      }
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == ',') {
      out.emplace_back();
    } else {
      out.back() += ch;
    }
  }
  return out;
}

// The inverse of csvFields for one field: it adds quotes only where a comma, quote or newline
// would otherwise break the row, and doubles the quotes inside.
std::string csvField(const std::string& v) {
  if (v.find_first_of(",\"\n") == std::string::npos) return v;
  std::string q = "\"";
  for (char ch : v) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return q + "\"";
}

// Takes the whole string or nothing: "12" gives 12, while "12x" and the empty string return false
// and leave out untouched.
bool toInt(const std::string& s, int& out) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || !end || *end != '\0') return false;
  out = static_cast<int>(v);
  return true;
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A child campaign: its process, its folder and what it is about.
struct Job {
  std::uint64_t seed = 0;
  bool start = false;
  std::filesystem::path dir;
  pid_t pid = -1;
  // Set when the child has been reaped, and also when it could not be started, so that the wait
  // loop still reaches its end.
  bool done = false;
  // The last count read from the child's out.txt; it feeds only the progress bar.
  int levelsDone = 0;
};

// Counts the child's output lines that begin with "Level" and contain ": ". The file is read from
// the top each time, and one that does not exist yet counts as 0.
int levelsReported(const std::filesystem::path& out) {
  std::ifstream f(out);
  int n = 0;
  for (std::string line; std::getline(f, line);) n += line.rfind("Level", 0) == 0 && line.find(": ") != std::string::npos;
  return n;
}

// Starts one campaign without waiting for it and leaves its process id in j.pid. The job's folder
// must already exist, because the child's output files are opened inside it.
bool spawn(const BalanceOptions& o, Job& j, std::string& why) {
  std::vector<std::string> args = {o.program.string(), "campaign",  "--seed", std::to_string(j.seed),
                                   "--save-dir",       (j.dir / "save").string(), "--report", j.dir.string(),
                                   "--to",             std::to_string(o.to)};
  if (j.start) {
    // The starting equipment's first try at each level of the range: no history to carry.
    args.insert(args.end(), {"--kit", "start", "--from", std::to_string(o.from), "--unlock", std::to_string(o.from)});
  } else {
    args.insert(args.end(), {"--skip-failed", "--adverts", std::to_string(o.adverts)});
  }
  if (!o.contentDir.empty()) args.insert(args.end(), {"--content", o.contentDir.string()});
  // argv holds pointers into the strings of args, so args must not grow or change from here until
  // the spawn. The null at the end is how the child's argument list is terminated.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  const std::string out = (j.dir / "out.txt").string(), errFile = (j.dir / "err.txt").string();
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // With an empty stdin the children cannot take input meant for the terminal they were started
  // from.
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // posix_spawn does not search PATH, so the program must be given as a path. It returns the error
  // number itself rather than setting errno, hence strerror(rc).
  const int rc = posix_spawn(&j.pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    why = "cannot start " + o.program.string() + ": " + std::strerror(rc);
    return false;
  }
  return true;
}

void drawBar(std::ostream& out, int done, int total, int campaigns, int of) {
  constexpr int kWidth = 40;
  // Integer division rounds down: 31 of 62 levels fill 31 * 40 / 62 = 20 cells. A total of 0 would
  // divide by zero, so it shows a full bar, and min keeps the dots' count from going negative.
  const int filled = total > 0 ? std::min(kWidth, done * kWidth / total) : kWidth;
  // The carriage return redraws over the same line, and the escape at the end erases what a longer
  // earlier line left behind.
  out << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
      << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << done << "/" << total << " levels, "
      << campaigns << "/" << of << " campaigns\x1b[K" << std::flush;
}

// Reads "A-B", or a single "A" as the range A to A: "5" gives 5 and 5, "3-7" gives 3 and 7. Both
// ends must lie within lo to hi, in order. The outputs may already be changed when it returns
// false.
bool parseRange(const std::string& s, long lo, long hi, long& a, long& b) {
  const auto dash = s.find('-');
  char* end = nullptr;
  a = std::strtol(s.substr(0, dash).c_str(), &end, 10);
  if (!end || *end != '\0' || s.empty()) return false;
  b = a;
  if (dash != std::string::npos) {
    b = std::strtol(s.substr(dash + 1).c_str(), &end, 10);
    if (!end || *end != '\0' || dash + 1 == s.size()) return false;
  }
  return a >= lo && b <= hi && a <= b;
}

}  // namespace

bool parseBalanceRange(const std::string& text, long lo, long hi, long& first, long& last) {
  return parseRange(text, lo, hi, first, last);
}

// Reads a campaign's report by column position, so the order of columns is a contract with whoever
// writes it. One malformed row fails the whole file; rows read before it stay in the vector, so
// use them only after true.
bool readCampaignCsv(const std::filesystem::path& file, std::vector<CampaignRow>& rows) {
  std::ifstream f(file);
  std::string line;
  if (!f || !std::getline(f, line) || line.rfind("level,result,tries", 0) != 0) return false;
  while (std::getline(f, line)) {
    const auto v = csvFields(line);
    // The level column holds a key such as Level12, and the number is what follows its first five
    // characters. A blank line gives a single field and is refused here.
    if (v.size() < 11 || v[0].rfind("Level", 0) != 0) return false;
    CampaignRow r;
    if (!toInt(v[0].substr(5), r.level) || !toInt(v[2], r.tries) || !toInt(v[4], r.kills) || !toInt(v[5], r.deaths) ||
        !toInt(v[6], r.gold) || !toInt(v[9], r.advertGold))
      return false;
    r.completed = v[1] == "completed";
    r.gameSeconds = std::strtod(v[3].c_str(), nullptr);
    r.equipment = v[7];
    r.equipmentKeys = v[8];
    r.owned = v[10];
    rows.push_back(r);
  }
  return true;
}

void addCampaign(std::vector<BalanceLevel>& levels, int from, const std::vector<CampaignRow>& rows) {
  for (const auto& r : rows) {
    const int i = r.level - from;
    // A bought campaign starts below the range when from is above 1, and those early rows are
    // dropped here. With from 30, level 29 gives index -1 and level 30 gives 0.
    if (i < 0 || i >= static_cast<int>(levels.size())) continue;
    BalanceLevel& l = levels[static_cast<std::size_t>(i)];
    // Running sums; means once every campaign is in (see finish below).
    ++l.runs;
    // A level won on the second try adds nothing here, though its two tries still go into the
    // mean.
    l.firstTryWins += r.completed && r.tries == 1;
    l.tries += r.tries;
    l.deaths += r.deaths;
    l.kills += r.kills;
    l.gameSeconds += r.gameSeconds;
    l.gold += r.gold;
    for (const auto& piece : words(r.owned)) ++l.owners[piece];
    // Carried equipment shares the owners map with the owned pieces; the "@" prefix keeps the two
    // kinds of count apart until finish takes the prefixed ones out.
    ++l.owners["@" + r.equipment];
  }
}

namespace {

// Turns the sums into means, so it runs once per list, after the last addCampaign; a second call
// would divide again. Levels without runs are skipped, which also avoids dividing by zero.
void finish(std::vector<BalanceLevel>& levels) {
  for (auto& l : levels) {
    if (l.runs == 0) continue;
    // firstTryWins is not in this list and stays a count. Tries of 1, 3 and 2 over three runs
    // become 6 / 3 = 2.
    for (double* v : {&l.tries, &l.deaths, &l.kills, &l.gameSeconds, &l.gold}) *v /= l.runs;
    int best = 0;
    for (auto it = l.owners.begin(); it != l.owners.end();) {
      if (it->first.rfind('@', 0) == 0) {
        // The comparison is strict, so on a tie the equipment met first in the map is kept.
        if (it->second > best) {
          best = it->second;
          l.carried = it->first.substr(1);
        }
        // Erasing the "@" entries leaves only real pieces in owners, which the later look-up by
        // piece name relies on. erase returns the next iterator, so the loop must not advance it
        // as well.
        it = l.owners.erase(it);
      } else {
        // A piece counts as owned everywhere only when its count equals the level's runs: 5 of 5
        // counts, 4 of 5 does not.
        l.ownedEverywhere += it->second == l.runs;
        ++it;
      }
    }
  }
}

// Null both for a level outside the list and for one that no campaign reported, so callers need
// one check before using the figures.
const BalanceLevel* levelOf(const std::vector<BalanceLevel>& v, int level) {
  for (const auto& l : v)
    if (l.level == level && l.runs > 0) return &l;
  return nullptr;
}

// Shop pieces, bought ones only, in the shop's order.
std::vector<std::string> shopPieces() {
  std::vector<std::string> out;
  for (const auto& item : EnvanterSecim::items())
    if (item.price > 0 && item.ownedKey) out.push_back(item.name);
  return out;
}

}  // namespace

void printBalanceTable(std::ostream& out, const BalanceReport& rep) {
  char line[320];
  std::snprintf(line, sizeof line, "%-8s %5s %6s %6s %6s %7s %6s  %-30s %6s\n", "level", "win%", "tries", "deaths",
                "kills", "game s", "gold", "carried (most runs)", "start%");
  out << line;
  // The starting kit becomes the main table when no bought campaigns were asked for; the start%
  // column then shows a dash, as there is nothing to compare.
  const auto& main = rep.bought.empty() ? rep.start : rep.bought;
  for (const auto& l : main) {
    if (l.runs == 0) continue;
    const BalanceLevel* s = rep.bought.empty() ? nullptr : levelOf(rep.start, l.level);
    std::snprintf(line, sizeof line, "%-8s %5.0f %6.2f %6.2f %6.1f %7.1f %6.0f  %-30s %6s\n", levelKey(l.level).c_str(),
                  l.winRate(), l.tries, l.deaths, l.kills, l.gameSeconds, l.gold, l.carried.c_str(),
                  s ? fixed(s->winRate(), 0).c_str() : "-");
    out << line;
  }
  if (rep.bought.empty()) return;
  // The targets the levels are shaped for, measured.
  auto range = [&](int a, int b, double& lo, double& hi) {
    // Both start outside the 0-100 scale, so the first level found replaces them. If no level of a
    // to b has runs, hi stays at -1 and the caller prints no line.
    lo = 101;
    hi = -1;
    for (const auto& l : rep.bought)
      if (l.level >= a && l.level <= b && l.runs > 0) {
        lo = std::min(lo, l.winRate());
        hi = std::max(hi, l.winRate());
      }
  };
  double lo, hi;
  range(1, 10, lo, hi);
  if (hi >= 0) out << "levels 1-10: first-try win " << fixed(lo, 0) << "-" << fixed(hi, 0) << "%\n";
  range(50, 62, lo, hi);
  if (hi >= 0) out << "levels 50-62: first-try win " << fixed(lo, 0) << "-" << fixed(hi, 0) << "%\n";
  range(1, 62, lo, hi);
  if (hi >= 0) out << "lowest first-try win " << fixed(lo, 0) << "%\n";
  if (!rep.start.empty()) {
    // Finds the smallest lead of the bought kit in percentage points. If it wins 80% and the
    // starting kit 55%, the gap is 25; a negative gap means the starting kit did better. at stays
    // 0 when no level from 30 up has runs of both kits, and the line is left out.
    double gap = 1000;
    int at = 0;
    for (const auto& l : rep.bought) {
      const BalanceLevel* s = levelOf(rep.start, l.level);
      if (l.level >= 30 && s && l.runs > 0 && l.winRate() - s->winRate() < gap) {
        gap = l.winRate() - s->winRate();
        at = l.level;
      }
    }
    if (at) out << "from level 30: bought ahead of the starting kit by " << fixed(gap, 0) << " points at least (" << levelKey(at) << ")\n";
  }
  // Walks back from the highest level and stops at the first one with runs, so the summary
  // describes ownership at the end of the measured range.
  for (auto it = rep.bought.rbegin(); it != rep.bought.rend(); ++it) {
    if (it->runs == 0) continue;
    std::string missing;
    for (const auto& piece : shopPieces()) {
      auto o = it->owners.find(piece);
      const int n = o == it->owners.end() ? 0 : o->second;
      // A piece bought in three of five runs is listed with 3/5; one that nobody owned has no map
      // entry and shows 0/5.
      if (n < it->runs) missing += " " + piece + " " + std::to_string(n) + "/" + std::to_string(it->runs);
    }
    out << "owned after " << levelKey(it->level) << ": "
        << (missing.empty() ? std::string("everything, in every run") : "all but" + missing) << "\n";
    break;
  }
}

// Writes balance.csv first and then balance.svg, replacing files already there. If the chart
// fails, the table stays on disk. Expects lists that finish has already averaged.
bool writeBalanceReport(const std::filesystem::path& dir, const BalanceReport& rep, std::string& why) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    why = "cannot make " + dir.string() + ": " + ec.message();
    return false;
  }
  {
    std::ofstream csv(dir / "balance.csv", std::ios::trunc);
    csv << "level,kit,runs,firstTryWinRate,meanTries,meanDeaths,meanKills,meanGameSeconds,meanGold,carried,ownedByAll\n";
    for (const auto* kit : {&rep.bought, &rep.start})
      for (const auto& l : *kit)
        if (l.runs > 0)
          csv << levelKey(l.level) << "," << (kit == &rep.bought ? "bought" : "start") << "," << l.runs << ","
              << fixed(l.winRate(), 1) << "," << fixed(l.tries, 2) << "," << fixed(l.deaths, 2) << ","
              << fixed(l.kills, 2) << "," << fixed(l.gameSeconds, 1) << "," << fixed(l.gold, 1) << ","
              << csvField(l.carried) << "," << l.ownedEverywhere << "\n";
    if (!csv) {
      why = "cannot write " + (dir / "balance.csv").string();
      return false;
    }
  }
  const auto& main = rep.bought.empty() ? rep.start : rep.bought;
  // Each starts at the far end of the level range so that the first level with runs replaces both.
  int first = 62, last = 1;
  for (const auto& l : main)
    if (l.runs > 0) {
      first = std::min(first, l.level);
      last = std::max(last, l.level);
    }
  // At least 1, so that a report of a single level does not divide by zero in x; that level then
  // sits at the left edge.
  const int span = std::max(1, last - first);
  constexpr double kLeft = 60, kWidth = 840, kHeight = 200;
  // Spreads first to last over the panel's width. With levels 1 to 62, level 31 lands at 60 + 840
  // * 30 / 61 = 473.1.
  auto x = [&](int level) { return fixed(kLeft + kWidth * (level - first) / span, 1); };
  std::ofstream svg(dir / "balance.svg", std::ios::trunc);
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"940\" height=\"620\" font-family=\"sans-serif\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  // Panel 1: the first-try win rate, both kits, with the targets' bands behind.
  double top = 50;
  // SVG's y grows downward, so the value is subtracted from the panel's bottom edge: 50 of 100 in
  // the first panel gives 50 + 200 - 100 = 150. top is captured by reference, so changing it later
  // moves this scale to the second panel.
  auto y = [&](double v, double most) { return fixed(top + kHeight - kHeight * v / most, 1); };
  svg << "<text x=\"60\" y=\"24\" font-size=\"16\">First-try win rate by level: bought equipment (blue), starting "
         "equipment (grey)</text>\n";
  svg << "<rect x=\"" << kLeft << "\" y=\"" << top << "\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" fill=\"none\" stroke=\"#999\"/>\n";
  // The band covers 50% to 70% for levels 50 and up: its top edge is y(70) and its height is a
  // fifth of the panel. It is left out when the measured levels do not reach that stretch.
  if (first <= 62 && last >= 50) {
    const int a = std::max(first, 50);
    svg << "<rect x=\"" << x(a) << "\" y=\"" << y(70, 100) << "\" width=\""
        << fixed(kWidth * (last - a) / span, 1) << "\" height=\"" << fixed(kHeight * 0.2, 1)
        << "\" fill=\"#dfe8f5\"/>\n";
  }
  for (int pct : {35, 50, 90})
    svg << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + kWidth << "\" y1=\"" << y(pct, 100) << "\" y2=\""
        << y(pct, 100) << "\" stroke=\"#ccc\" stroke-dasharray=\"4 3\"/><text x=\"" << kLeft - 6 << "\" y=\""
        << y(pct, 100) << "\" font-size=\"11\" text-anchor=\"end\">" << pct << "%</text>\n";
  // The starting kit comes first because later SVG shapes cover earlier ones, which keeps the
  // bought line on top where they cross.
  for (const auto* kit : {&rep.start, &rep.bought}) {
    if (kit->empty()) continue;
    svg << "<polyline fill=\"none\" stroke=\"" << (kit == &rep.bought ? "#2457a6" : "#999")
        << "\" stroke-width=\"2\" points=\"";
    for (const auto& l : *kit)
      if (l.runs > 0) svg << x(l.level) << "," << y(l.winRate(), 100) << " ";
    svg << "\"/>\n";
  }
  for (const auto& l : main)
    if (l.runs > 0 && (l.level == first || l.level % 10 == 0 || l.level == last))
      svg << "<text x=\"" << x(l.level) << "\" y=\"" << top + kHeight + 14
          << "\" font-size=\"11\" text-anchor=\"middle\">" << l.level << "</text>\n";
  // Panel 2: the gold held after each level (mean over the seeds), bought kit.
  top = 340;
  // Starting from 1 keeps y from dividing by zero when no gold is held at any level.
  double most = 1;
  for (const auto& l : main) most = std::max(most, l.gold);
  svg << "<text x=\"60\" y=\"" << top - 16 << "\" font-size=\"16\">Gold held after the level, after shopping (mean; max "
      << fixed(most, 0) << ")</text>\n";
  svg << "<rect x=\"" << kLeft << "\" y=\"" << top << "\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" fill=\"none\" stroke=\"#999\"/>\n";
  svg << "<polyline fill=\"none\" stroke=\"#c90\" stroke-width=\"2\" points=\"";
  for (const auto& l : main)
    if (l.runs > 0) svg << x(l.level) << "," << y(l.gold, most) << " ";
  svg << "\"/>\n";
  for (const auto& l : main)
    if (l.runs > 0 && (l.level == first || l.level % 10 == 0 || l.level == last))
      svg << "<text x=\"" << x(l.level) << "\" y=\"" << top + kHeight + 14
          << "\" font-size=\"11\" text-anchor=\"middle\">" << l.level << "</text>\n";
  svg << "</svg>\n";
  if (!svg) {
    why = "cannot write " + (dir / "balance.svg").string();
    return false;
  }
  return true;
}

// Runs the campaigns, waits for them all, then prints the table and writes the report. Ranges are
// checked before any folder or process is made, since the later vector sizes and indexes depend on
// from being no greater than to.
int runBalance(const BalanceOptions& o, std::ostream& out, std::ostream& err) {
  if (o.from < 1 || o.to > 62 || o.from > o.to || o.firstSeed > o.lastSeed) {
    err << "kalkan: balance: --levels takes A-B within 1-62 and --seeds A-B with A no later than B\n";
    return kExitUsage;
  }
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array, and
  // work points into it.
  char pattern[] = "/tmp/kalkan-balance-XXXXXX";
  const char* work = mkdtemp(pattern);
  if (!work) {
    err << "kalkan: balance: cannot make a work folder in /tmp\n";
    return kExitSaveLost;
  }
  const std::filesystem::path root = work;
  std::vector<Job> jobs;
  for (std::uint64_t seed = o.firstSeed; seed <= o.lastSeed; ++seed)
    for (bool start : {false, true}) {
      if ((start && !o.start) || (!start && !o.bought)) continue;
      Job j;
      j.seed = seed;
      j.start = start;
      j.dir = root / ((start ? "start-" : "bought-") + std::to_string(seed));
      std::filesystem::create_directories(j.dir);
      jobs.push_back(j);
    }
  // hardware_concurrency may return 0 when the count is unknown; the floor of 1 keeps the wait
  // loop able to start something.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int parallel = std::max(1, o.jobs > 0 ? o.jobs : cores);
  const int levels = o.to - o.from + 1;
  int total = 0;
  // A starting-kit job plays only the range, while a bought one plays every level up to the last
  // to earn its equipment. For 30-40 that is 11 levels against 40.
  for (const auto& j : jobs) total += j.start ? levels : o.to;
  const auto wallStart = std::chrono::steady_clock::now();
  std::size_t next = 0;
  int running = 0, finished = 0, failed = 0;
  std::string why;
  while (finished < static_cast<int>(jobs.size())) {
    // Fills the free slots before waiting, so a finished child is replaced on the next pass. A job
    // that cannot start takes no slot but still counts as finished.
    while (running < parallel && next < jobs.size()) {
      if (!spawn(o, jobs[next], why)) {
        err << "kalkan: balance: " << why << "\n";
        jobs[next].done = true;
        ++finished;
        ++failed;
      } else {
        ++running;
      }
      ++next;
    }
    int status = 0;
    // WNOHANG returns at once, which lets the loop go on starting jobs and drawing the bar. The
    // exit status is not looked at; whether a campaign counts is decided below by its
    // campaign.csv.
    const pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid > 0) {
      for (auto& j : jobs)
        if (j.pid == pid && !j.done) {
          j.done = true;
          --running;
          ++finished;
        }
    } else {
      // Sleeps only when nothing was reaped, so several children that end together are collected
      // without a pause between them.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (o.progressBar) {
      int done = 0;
      for (auto& j : jobs) {
        if (j.pid > 0 && (!j.done || j.levelsDone == 0)) j.levelsDone = levelsReported(j.dir / "out.txt");
        done += j.levelsDone;
      }
      drawBar(out, done, total, finished, static_cast<int>(jobs.size()));
    }
  }
  if (o.progressBar) out << "\n";
  BalanceReport rep;
  rep.campaigns = static_cast<int>(jobs.size());
  auto fresh = [&] {
    // One slot per level in order, so that addCampaign can use level minus from as the index.
    std::vector<BalanceLevel> v(static_cast<std::size_t>(levels));
    for (int i = 0; i < levels; ++i) v[static_cast<std::size_t>(i)].level = o.from + i;
    return v;
  };
  if (o.bought) rep.bought = fresh();
  if (o.start) rep.start = fresh();
  for (const auto& j : jobs) {
    std::vector<CampaignRow> rows;
    // A campaign without a readable report is left out, and the means are taken over the remaining
    // ones. The first line of the child's err.txt is passed on as the reason.
    if (!readCampaignCsv(j.dir / "campaign.csv", rows)) {
      ++failed;
      std::ifstream e(j.dir / "err.txt");
      std::string first;
      std::getline(e, first);
      err << "kalkan: balance: the campaign of seed " << j.seed << " (" << (j.start ? "start" : "bought")
          << " kit) left no report" << (first.empty() ? "" : ": " + first) << "\n";
      continue;
    }
    addCampaign(j.start ? rep.start : rep.bought, o.from, rows);
  }
  rep.failedCampaigns = failed;
  finish(rep.bought);
  finish(rep.start);
  std::error_code ec;
  // The children's files can go now, as everything needed from them is in rep. The error code form
  // keeps a failed removal from throwing and losing the results.
  std::filesystem::remove_all(root, ec);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  out << "seeds " << o.firstSeed << "-" << o.lastSeed << ", levels " << o.from << "-" << o.to << ", adverts "
      << o.adverts << " a level; " << jobs.size() << " campaigns, " << parallel << " at a time\n";
  printBalanceTable(out, rep);
  out << fixed(wall, 1) << " s wall\n";
  if (!writeBalanceReport(o.reportDir, rep, why)) {
    err << "kalkan: balance: the report: " << why << "\n";
    return kExitFailed;
  }
  out << "report in " << printable(o.reportDir.string()) << " (balance.csv, balance.svg)\n";
  // The table and report are produced even when some campaigns failed; the exit code is what tells
  // a calling script that the averages are incomplete.
  return failed ? kExitFailed : kExitOk;
}

}  // namespace kalkan
