#pragma once
#include <functional>
#include <iosfwd>
#include <string>

#include "app/Game.h"

namespace kalkan {

// `kalkan`: boots the content's first scene on the save and plays it headless,
// printing a timeline.
int runDefaultSession(const SessionOptions& options, std::ostream& out, std::ostream& err);
// Plays the active level with the autopilot until the scene changes or `seconds` of
// game time run out; `afterFrame` runs after every frame (and once before the first).
void playLevel(GameSession& session, const std::function<void()>& afterFrame, double seconds);
// `kalkan play --scene NAME`.
int runPlay(const SessionOptions& options, const std::string& scene, double seconds, bool autopilot,
            std::ostream& out, std::ostream& err);
// `kalkan content validate [DIR]`.
int runValidate(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);
// Writes the pre-baked navigation mesh of every scene that names one.
int runBake(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

}  // namespace kalkan
