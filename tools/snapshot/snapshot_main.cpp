// brisvel-snapshot: the real main window under Qt's offscreen platform, with the
// given files opened as the program opens them, written to a PNG once every
// wanted page bitmap has arrived.
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "app/program.h"
#include "i18n/language.h"
#include "platform/settings_store.h"

using namespace brisvel;

namespace {

struct Options {
  std::string out;
  int width = 1200, height = 900;
  std::string scale;
  bool dark = false;
  UiLanguage language = UiLanguage::En;
  std::optional<ViewMode> view;
  std::optional<ZoomChoice> zoom;
  std::optional<float> zoom_factor;
  std::optional<uint32_t> page;
  std::vector<std::string> files;
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "brisvel-snapshot: %s\n", message.c_str());
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options o;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) fail(a + " needs a value");
      return args[++i];
    };
    if (a == "--size") {
      if (std::sscanf(value().c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 1 ||
          o.height < 1)
        fail("--size takes WIDTHxHEIGHT");
    } else if (a == "--scale") {
      o.scale = value();
    } else if (a == "--theme") {
      const std::string t = value();
      if (t != "light" && t != "dark") fail("--theme takes light or dark");
      o.dark = t == "dark";
    } else if (a == "--lang") {
      auto language = language_from_code(value());
      if (!language) fail("--lang takes one of en ko ja zh-Hans zh-Hant es fr de pt ru");
      o.language = *language;
    } else if (a == "--view") {
      const std::string v = value();
      if (v == "continuous") o.view = ViewMode::Continuous;
      else if (v == "two") o.view = ViewMode::TwoPages;
      else if (v == "single") o.view = ViewMode::SinglePage;
      else fail("--view takes continuous, two or single");
    } else if (a == "--zoom") {
      const std::string z = value();
      if (z == "fit-width") o.zoom = ZoomChoice::FitWidth;
      else if (z == "fit-page") o.zoom = ZoomChoice::FitPage;
      else if (int pct = std::atoi(z.c_str()); pct > 0) o.zoom_factor = pct / 100.0f;
      else fail("--zoom takes fit-width, fit-page or a percentage");
    } else if (a == "--page") {
      const int page = std::atoi(value().c_str());
      if (page < 1) fail("--page counts from 1");
      o.page = uint32_t(page - 1);
    } else if (a.rfind("--", 0) == 0) {
      fail("unknown option " + a);
    } else if (o.out.empty()) {
      o.out = a;
    } else {
      o.files.push_back(a);
    }
  }
  if (o.out.empty()) fail("usage: brisvel-snapshot OUT.png [options] [FILE ...]");
  return o;
}

// Settings and desktop folders of our own, so a snapshot never touches the user's.
void use_private_folders() {
  char pattern[] = "/tmp/brisvel-snapshot-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (!dir) fail("cannot make a temporary folder");
  const std::string base = dir;
  setenv("XDG_CONFIG_HOME", (base).c_str(), 1);
  setenv("XDG_DATA_HOME", (base).c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (base).c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse(argc, argv);
  use_private_folders();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!options.scale.empty()) setenv("QT_SCALE_FACTOR", options.scale.c_str(), 1);

  QApplication qt(argc, argv);
  set_ui_language(options.language);
  MemorySettingsStore settings;
  Program program(settings);
  MainWidget& window = program.window();
  App& app = program.app();
  app.set_dark(options.dark);
  window.resize(options.width, options.height);
  window.show();
  window.update_client_size();
  for (const auto& file : options.files) app.open_file(file);

  bool view_applied = false;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  int exit_code = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (clock.elapsed() > 60000) {
      std::fprintf(stderr, "brisvel-snapshot: %s after 60 s\n",
                   view_applied ? "page bitmaps still missing" : "documents still opening");
      exit_code = 3;
      qt.quit();
      return;
    }
    for (const auto& tab : app.tabs()) {
      if (tab->load_state == LoadState::Opening) return;
      if (tab->load_state != LoadState::Ready) {
        std::fprintf(stderr, "brisvel-snapshot: %s: %s\n", tab->path.c_str(),
                     tab->load_state == LoadState::NeedsPassword ? "needs a password"
                                                                 : tab->failure.c_str());
        exit_code = 1;
      }
    }
    if (!view_applied) {
      view_applied = true;
      if (options.view) app.set_view_mode(*options.view);
      if (options.zoom) app.set_zoom(*options.zoom);
      if (options.zoom_factor) app.set_zoom_factor(*options.zoom_factor);
      if (options.page) app.go_to_page(*options.page);
      return;  // let the new wishes reach the engine first
    }
    if (!app.renders_settled()) return;
    const QImage image = window.grab().toImage();
    if (!image.save(QString::fromStdString(options.out), "PNG")) {
      std::fprintf(stderr, "brisvel-snapshot: cannot write %s\n", options.out.c_str());
      exit_code = 2;
    }
    qt.quit();
  });
  poll.start(20);
  qt.exec();
  program.stop_engine();
  return exit_code;
}
