/*
 * Builds the running program and tears it down. The constructor loads the icon font, makes App
 * over the shared queue and event channel, attaches it to the window and the theme follower, and
 * starts the engine thread last, once everything it posts to exists. Teardown runs the other way:
 * the engine stops first, then the theme follower goes and App is detached from the window.
 */
#include "app/shell/program.h"

#include "app/shell/desktop.h"
#include "app/shell/theme_follower.h"
#include "engine/engine.h"
#include "gfx/qpainter_canvas.h"
#include "platform/text_raster/qt_text_rasterizer.h"

namespace brisvel {

namespace {

// The engine's BGRx pixels are QImage's RGB32 byte for byte: the image takes
// the buffer over instead of copying it.
BitmapHandle wrap_pixels(Pixels pixels, uint32_t width, uint32_t height) {
  // The pixels move to the heap and the image's cleanup function deletes them, so the buffer lives
  // as long as the image; rows are width*4 bytes, e.g. 400 for a 100-pixel width.
  auto* owned = new Pixels(std::move(pixels));
  QImage image(owned->data(), int(width), int(height), int(width) * 4, QImage::Format_RGB32,
               [](void* p) { delete static_cast<Pixels*>(p); }, owned);
  std::shared_ptr<const Picture> picture = std::make_shared<ImagePicture>(std::move(image));
  return picture;
}

}  // namespace

Program::Program(SettingsStore& settings) {
  load_icon_font();
  app_ = std::make_unique<App>(queue_, events_, window_, settings);
  app_->set_picture_factory(wrap_pixels);
  window_.attach(app_.get());
  theme_ = std::make_unique<ThemeFollower>([this](bool dark) {
    app_->set_dark(dark);
    window_.update();
  });
  MainWidget* window = &window_;
  // The engine thread only posts a wake to the window through this callback.
  start_engine_thread(queue_, EventSink(events_, [window] { window->post_engine_wake(); }),
                      Engine::factory(pdfium::program_dir(), make_qt_text_rasterizer()));
}

Program::~Program() {
  stop_engine();
  theme_.reset();
  window_.attach(nullptr);
}

void Program::stop_engine() {
  // The flag makes the destructor's call a no-op after an earlier explicit stop.
  if (engine_stopped_) return;
  engine_stopped_ = true;
  queue_->shutdown();
  events_->close_receiver();
}

}  // namespace brisvel
