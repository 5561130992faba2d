#pragma once
#include <functional>
#include <iosfwd>
#include <string>

#include "app/Game.h"
#include "app/WindowModule.h"
#include "app/pilot/LevelWatch.h"

namespace kalkan {

// Game seconds a scene load, or the loading overlay's going, is given before a session gives up.
constexpr double kLoadSeconds = 15.0;
// No loading overlay stands over the game.
bool overlayGone();
// After the first scene is loaded: plays to the menu and one second in it. False, with the
// reason in `err`, when the splash never gets there.
bool reachMenu(GameSession& session, LevelWatch& watch, std::ostream& err);
// Taps `path` and plays until `scene` is active and its loading overlay has gone, or the
// time for each runs out.
void tapAndAwait(GameSession& session, const std::string& path, const std::string& scene);

// `kalkan`: boots the content's first scene on the save and plays it headless,
// printing a timeline.
int runDefaultSession(const SessionOptions& options, std::ostream& out, std::ostream& err);
// Plays the active level with the autopilot until the scene changes or `seconds` of
// game time run out; `afterFrame` runs after every frame (and once before the first).
void playLevel(GameSession& session, const std::function<void()>& afterFrame, double seconds);
// `kalkan play --scene NAME`.
int runPlay(const SessionOptions& options, const std::string& scene, double seconds, bool autopilot,
            std::ostream& out, std::ostream& err);
// `kalkan --window` (scene empty: the content's first) and `kalkan play --scene NAME --window`.
int runWindowSession(const SessionOptions& options, const std::string& scene, const WindowOptions& window,
                     std::ostream& out, std::ostream& err);
// `kalkan content validate [DIR]`.
int runValidate(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);
// Writes the pre-baked navigation mesh of every scene that names one.
int runBake(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

}  // namespace kalkan
