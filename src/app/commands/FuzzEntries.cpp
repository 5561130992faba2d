/*
 * Feeds one raw input to the JSON scene reader, the scenario checker or the save store, and throws
 * away whatever they report. The JSON readers stop at text that does not parse; the rest goes
 * against content loaded once per process. The save readers pair the input with the other half of
 * a known good save in the scratch folder, then run the store over it. That folder is shared and
 * emptied for each input, so save inputs must run one at a time within a process.
 */
#include "app/commands/FuzzEntries.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/Game.h"
#include "app/scenario/Scenario.h"
#include "platform/core/Log.h"
#include "platform/load/Content.h"
#include "platform/load/SceneFile.h"
#include "platform/store/SaveStore.h"
#include "flow/Progress.h"
#include "progression/MoneyManager.h"
#include "settings/Volume.h"

namespace kalkan {

namespace fs = std::filesystem;

namespace {

// The game's own types and content, read once per process.
struct GameData {
  // Declared before the content that is opened against it, so it is built first and destroyed
  // last.
  TypeRegistry types;
  std::shared_ptr<Content> content;
  GameData() {
    registerAllTypes(types);
    LoadReport report;
    content = Content::open(defaultContentDir(), types, report);
  }
};
// Loaded on the first call. The save readers never come here, so they run without the content.
GameData& game() {
  static GameData data;
  return data;
}

// One scratch save folder per process, emptied before each input.
const fs::path& scratch() {
  static const fs::path dir = [] {
    // mkdtemp overwrites the six X's in place, which is why this is a mutable string and not a
    // constant path.
    std::string pattern = (fs::temp_directory_path() / "kalkan-reader-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return fs::temp_directory_path() / "kalkan-reader";
    return fs::path(pattern);
  }();
  return dir;
}
void emptyScratch() {
  std::error_code ec;
  // Takes the folder itself as well as what is in it, so it has to be created again. The error
  // code keeps either call from throwing.
  fs::remove_all(scratch(), ec);
  fs::create_directories(scratch(), ec);
}
void writeFile(const fs::path& p, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// What the game does with a save: read it all, change a plain and a protected value, save, close.
void useSave() {
  Log log;
  log.setEcho(false);
  auto store = SaveStore::openFolder(scratch(), log);
  for (const auto& e : store->entries()) (void)e;
  // Reading before writing sends a value from the damaged save through both directions of the
  // store.
  store->prefs().setInt(levelKey(2), store->prefs().getInt(levelKey(2)) + 1);
  store->protectedPrefs().setInt(MoneyManager::kKey, store->protectedPrefs().getInt(MoneyManager::kKey) + 1);
  store->save();
  store->close();
  std::string error;
  SaveStore::readCommitted(scratch(), error);
}

// A small good save, made once; each input replaces one of its two files.
struct GoodSave {
  std::string db, key;
};
const GoodSave& goodSave() {
  static const GoodSave save = [] {
    // Built in the same scratch folder the inputs use, so its files are only good until the next
    // emptying; the bytes are kept in memory instead.
    emptyScratch();
    {
      Log log;
      log.setEcho(false);
      auto store = SaveStore::openFolder(scratch(), log);
      store->prefs().setInt(levelKey(2), 1);
      store->prefs().setFloat(Volume::kKey, 0.25f);
      store->protectedPrefs().setInt(MoneyManager::kKey, 20);
      // Closed before the files are read back, so that both hold the finished save.
      store->close();
    }
    auto read = [](const fs::path& p) {
      std::ifstream in(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    return GoodSave{read(scratch() / SaveStore::kDatabaseFile), read(scratch() / SaveStore::kKeyFile)};
  }();
  return save;
}
void writeFile(const fs::path& p, const std::string& bytes) {
  writeFile(p, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

void readSceneFileInput(const std::uint8_t* data, std::size_t size) {
  Json j;
  std::string err;
  if (!parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), j, err)) return;
  LoadReport report;
  // Three shapes are taken: a scene with "objects", a template whose single "object" is wrapped
  // into a list of one, and anything else handed over as it stands, even a bare number.
  if (j.is_object() && j.contains("objects")) parseObjects(j["objects"], "scenes/Fuzz.json", *game().content, report);
  else if (j.is_object() && j.contains("object"))
    parseObjects(Json::array({j["object"]}), "templates/Fuzz.json", *game().content, report);
  else
    parseObjects(j, "scenes/Fuzz.json", *game().content, report);
  (void)report.str();
}

void readScenarioInput(const std::uint8_t* data, std::size_t size) {
  Json j;
  std::string err;
  if (!parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), j, err)) return;
  std::vector<std::string> errors;
  checkScenario(j, "fuzz.json", *game().content, errors);
}

void readSaveDatabaseInput(const std::uint8_t* data, std::size_t size) {
  // Must come before the emptying: the first call builds the good save in this very folder and
  // leaves its files there.
  const GoodSave& good = goodSave();
  emptyScratch();
  writeFile(scratch() / SaveStore::kKeyFile, good.key);
  writeFile(scratch() / SaveStore::kDatabaseFile, data, size);
  useSave();
}

void readSaveKeyInput(const std::uint8_t* data, std::size_t size) {
  const GoodSave& good = goodSave();
  emptyScratch();
  writeFile(scratch() / SaveStore::kDatabaseFile, good.db);
  writeFile(scratch() / SaveStore::kKeyFile, data, size);
  useSave();
}

// Names match exactly; any other gives null, which the caller must check before calling.
ReaderInput readerNamed(std::string_view name) {
  if (name == "scene_file") return readSceneFileInput;
  if (name == "scenario") return readScenarioInput;
  if (name == "save_db") return readSaveDatabaseInput;
  if (name == "save_key") return readSaveKeyInput;
  return nullptr;
}

}  // namespace kalkan
