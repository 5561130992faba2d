#pragma once
#include <filesystem>
#include <string>

#include "platform/render/ScenePicture.h"

namespace kalkan {

class Engine;

// The scene picture with what the kit and the game add to it: characters by their
// health, arrows in flight, the capture zone's bar.
PictureHooks gamePictureHooks();

// Draws the running scene at the engine's screen size and writes it as a PNG. False
// with the reason in `err`.
bool writeScreenshot(Engine& engine, ScenePainter& painter, const std::filesystem::path& file, std::string& err);

// A file name for a screenshot that stays inside its folder: a bare name ending in
// ".png", without folder parts. Empty when the name is refused.
std::string screenshotName(const std::string& name);

}  // namespace kalkan
