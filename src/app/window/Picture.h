#pragma once
#include <filesystem>
#include <string>

#include "platform/picture/ScenePicture.h"

namespace kalkan {

class Engine;

// The scene picture with what the kit and the game add to it: characters by their
// health, arrows in flight, the capture zone's bar.
PictureHooks gamePictureHooks();

// Draws the running scene at the engine's screen size times `sizeFactor` (below 1 counts
// as 1) and writes it as a PNG. False with the reason in `err`.
bool writeScreenshot(Engine& engine, ScenePainter& painter, const std::filesystem::path& file, std::string& err,
                     int sizeFactor = 1);

}  // namespace kalkan
