/*
 * Gives its caller one WindowModule object, through which it gets a screenshot writer or plays a
 * session in a window. The work itself is done by writeScreenshot and kalkan::runWindowed.
 */
#include <algorithm>

#include "app/WindowModule.h"
#include "app/window/Picture.h"
#include "app/window/Window.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Screen.h"

namespace kalkan {

namespace {

class GamePictureWriter : public PictureWriter {
 public:
  bool write(Engine& engine, const std::filesystem::path& file, int sizeFactor, std::string& err) override {
    // Built at the first picture and kept for later ones.
    if (!painter_) painter_ = std::make_unique<ScenePainter>(gamePictureHooks());
    return writeScreenshot(engine, *painter_, file, err, sizeFactor);
  }

 private:
  std::unique_ptr<ScenePainter> painter_;
};

class Module : public WindowModule {
 public:
  std::unique_ptr<PictureWriter> pictureWriter() override { return std::make_unique<GamePictureWriter>(); }
  int runWindowed(GameSession& session, const WindowOptions& options, std::ostream& err) override {
    // The kalkan:: prefix is needed: the bare name would find this method and call itself without
    // end.
    return kalkan::runWindowed(session, options, err);
  }
};

}  // namespace

}  // namespace kalkan

extern "C" kalkan::WindowModule* kalkan_window_module() {
  // Callers borrow this static object and must not delete it.
  static kalkan::Module m;
  return &m;
}
