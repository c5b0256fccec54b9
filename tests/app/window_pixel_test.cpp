// The real window under Qt's offscreen platform, with the real engine: a
// generated page with a red square, opened as the program opens files, and the
// window's pixels read back once every wanted bitmap has arrived.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QKeyEvent>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "app/shell/program.h"
#include "app/shell/startup.h"
#include "app/shell/theme_follower.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"
#include "platform/desktop_entry.h"
#include "platform/settings_store.h"

namespace brisvel {
namespace {

// A 400 x 500 point page with a 100-point red square whose top-left corner is
// 100 points from the page's left and top edges.
std::string square_page_pdf() {
  fixtures::FixtureDocument doc;
  doc.pages.push_back({400, 500, 0, fixtures::filled_rect(100, 300, 100, 100, 1, 0, 0)});
  return fixtures::make_pdf(doc);
}

struct Theme {
  const char* name;
  bool dark;
  QRgb background, border;
};
constexpr QRgb kWhite = 0xFFFFFF, kRed = 0xFF0000;
// For the test names CTest lists.
void PrintTo(const Theme& theme, std::ostream* out) { *out << theme.name; }

std::string hex(QRgb c) {
  char s[16];
  std::snprintf(s, sizeof s, "#%02X%02X%02X", qRed(c), qGreen(c), qBlue(c));
  return s;
}

// `tolerance` per channel: page content comes from the renderer, the rest is
// filled by the painter and must be exact.
::testing::AssertionResult pixel_is(const QImage& image, int x, int y, QRgb want,
                                    int tolerance = 0) {
  if (!image.rect().contains(x, y))
    return ::testing::AssertionFailure() << "(" << x << "," << y << ") is outside the window";
  const QRgb got = image.pixel(x, y);
  if (std::abs(qRed(got) - qRed(want)) <= tolerance &&
      std::abs(qGreen(got) - qGreen(want)) <= tolerance &&
      std::abs(qBlue(got) - qBlue(want)) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << x << "," << y << ") is " << hex(got) << ", expected " << hex(want);
}

// Runs the event loop until the first tab is Ready and the view wants nothing it
// does not have; fails with what was still missing after `timeout_ms`.
::testing::AssertionResult pictures_arrived(const App& app, int timeout_ms = 30000) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    if (app.tabs().empty()) return ::testing::AssertionFailure() << "no tab is open";
    const Tab& tab = *app.tabs().front();
    if (tab.load_state == LoadState::Failed || tab.load_state == LoadState::NeedsPassword)
      return ::testing::AssertionFailure() << "the document did not open: " << tab.failure;
    if (tab.load_state == LoadState::Ready && app.renders_settled())
      return ::testing::AssertionSuccess();
    if (clock.elapsed() > timeout_ms)
      return ::testing::AssertionFailure()
             << "gave up after " << timeout_ms << " ms: "
             << (tab.load_state == LoadState::Opening ? "the document is still opening"
                                                      : "page bitmaps are still missing");
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

// The red square fills `square` (pixels, right and bottom exclusive): red at its
// centre and just inside its corners, white paper just outside each side.
void expect_square(const QImage& image, const QRect& square) {
  const int l = square.left(), t = square.top(), r = square.left() + square.width(),
            b = square.top() + square.height(), cx = (l + r) / 2, cy = (t + b) / 2;
  EXPECT_TRUE(pixel_is(image, cx, cy, kRed, 2));
  EXPECT_TRUE(pixel_is(image, l + 2, t + 2, kRed, 2));
  EXPECT_TRUE(pixel_is(image, r - 3, b - 3, kRed, 2));
  EXPECT_TRUE(pixel_is(image, l - 4, cy, kWhite, 2));
  EXPECT_TRUE(pixel_is(image, r + 4, cy, kWhite, 2));
  EXPECT_TRUE(pixel_is(image, cx, t - 4, kWhite, 2));
  EXPECT_TRUE(pixel_is(image, cx, b + 4, kWhite, 2));
}

class WindowPixels : public ::testing::TestWithParam<Theme> {};

// At 1000 x 700 and scale 1 the pane starts below the 74-pixel chrome, and pages
// sit one 12-pixel gap below its top.
TEST_P(WindowPixels, PagesSquareAndBackgroundWhereTheyBelong) {
  const Theme& theme = GetParam();
  fixtures::TempDir dir;
  fixtures::write_file(dir / "square.pdf", square_page_pdf());

  MemorySettingsStore settings;
  Program program(settings);
  MainWidget& window = program.window();
  App& app = program.app();
  app.set_dark(theme.dark);
  window.resize(1000, 700);
  window.show();
  window.update_client_size();
  ASSERT_EQ(app.ui_scale(), 1.0) << "the offscreen screen should be 96 DPI at ratio 1";
  app.open_file(dir / "square.pdf");
  ASSERT_TRUE(pictures_arrived(app));

  {
    SCOPED_TRACE("fit width: a 976 x 1220 page at (12, 86), 2.44 pixels per point");
    const QImage image = window.grab().toImage();
    ASSERT_EQ(image.size(), QSize(1000, 700));
    expect_square(image, QRect(256, 330, 244, 244));
    // Paper, even in the dark palette.
    EXPECT_TRUE(pixel_is(image, 100, 150, kWhite));
    EXPECT_TRUE(pixel_is(image, 12, 600, kWhite));
    EXPECT_TRUE(pixel_is(image, 987, 600, kWhite));
    // The outline lies on the pixels just outside the page.
    EXPECT_TRUE(pixel_is(image, 11, 600, theme.border));
    EXPECT_TRUE(pixel_is(image, 988, 600, theme.border));
    EXPECT_TRUE(pixel_is(image, 500, 85, theme.border));
    // The gaps left, right and above.
    EXPECT_TRUE(pixel_is(image, 5, 600, theme.background));
    EXPECT_TRUE(pixel_is(image, 994, 600, theme.background));
    EXPECT_TRUE(pixel_is(image, 500, 80, theme.background));
  }

  app.set_zoom_factor(0.75f);
  app.go_to_page(0);
  ASSERT_TRUE(pictures_arrived(app));
  {
    SCOPED_TRACE("75 %: a 400 x 500 page at (300, 86), one pixel per point");
    const QImage image = window.grab().toImage();
    expect_square(image, QRect(400, 186, 100, 100));
    EXPECT_TRUE(pixel_is(image, 300, 100, kWhite));
    EXPECT_TRUE(pixel_is(image, 699, 585, kWhite));
    EXPECT_TRUE(pixel_is(image, 299, 300, theme.border));
    EXPECT_TRUE(pixel_is(image, 700, 300, theme.border));
    EXPECT_TRUE(pixel_is(image, 450, 85, theme.border));
    EXPECT_TRUE(pixel_is(image, 450, 586, theme.border));
    // Background all round, and below the last page.
    EXPECT_TRUE(pixel_is(image, 298, 300, theme.background));
    EXPECT_TRUE(pixel_is(image, 150, 300, theme.background));
    EXPECT_TRUE(pixel_is(image, 850, 300, theme.background));
    EXPECT_TRUE(pixel_is(image, 450, 587, theme.background));
    EXPECT_TRUE(pixel_is(image, 450, 650, theme.background));
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, WindowPixels,
                         ::testing::Values(Theme{"light", false, 0xE9EAEE, 0xD5D8DE},
                                           Theme{"dark", true, 0x1B1C1F, 0x3A3C42}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys go through the real widget and reach their commands; nothing takes text,
// so the input method stays off.
TEST(WindowInput, ShortcutsReachTheirCommands) {
  fixtures::TempDir dir;
  fixtures::write_file(dir / "square.pdf", square_page_pdf());
  MemorySettingsStore settings;
  Program program(settings);
  MainWidget& window = program.window();
  App& app = program.app();
  window.resize(800, 600);
  window.show();
  window.update_client_size();
  app.open_file(dir / "square.pdf");
  ASSERT_TRUE(pictures_arrived(app));

  QKeyEvent two_pages(QEvent::KeyPress, Qt::Key_6, Qt::ControlModifier);
  QCoreApplication::sendEvent(&window, &two_pages);
  EXPECT_EQ(app.active_tab()->view.view_mode, ViewMode::TwoPages);
  QKeyEvent fit_page(QEvent::KeyPress, Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);
  QCoreApplication::sendEvent(&window, &fit_page);
  EXPECT_EQ(app.active_tab()->view.zoom_mode, ZoomMode::FitPage);
  EXPECT_FALSE(window.testAttribute(Qt::WA_InputMethodEnabled));
}

// Start-up writes the desktop entry after the UI language is fixed, so its
// description is in that language, and only later, off the way to the first
// page.
TEST(WindowStartup, TheDesktopEntryIsWrittenLaterInTheChosenLanguage) {
  const UiLanguage before = ui_language();
  const std::string path = applications_folder() + "/" + std::string(kDesktopEntryFile);
  std::filesystem::remove(path);
  MemorySettingsStore settings;
  settings.write_text(setting::kLanguage, "de");
  {
    auto translator = choose_language(settings);
    EXPECT_EQ(ui_language(), UiLanguage::De);
    LateRegistration registration(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(path)) << "written before its time";
    QElapsedTimer waited;
    waited.start();
    while (!std::filesystem::exists(path) && waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(std::filesystem::exists(path)) << "not written when its time came";
  }
  // A program that ends before the time writes it as it goes.
  std::filesystem::remove(path);
  { LateRegistration registration(std::chrono::hours(1)); }
  EXPECT_TRUE(std::filesystem::exists(path));
  set_ui_language(before);
  std::ifstream entry(path);
  ASSERT_TRUE(entry) << applications_folder();
  const std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Comment=Schneller PDF-Betrachter\n"), std::string::npos) << text;
}

// The desktop's light or dark choice is followed while running: the portal's
// signal decides when it states a scheme, the palette when it has none.
TEST(WindowTheme, FollowsThePortalAndThePaletteWhileRunning) {
  EXPECT_TRUE(desktop_dark(1, 255));
  EXPECT_FALSE(desktop_dark(2, 0));
  EXPECT_TRUE(desktop_dark(0, 40));
  EXPECT_FALSE(desktop_dark(std::nullopt, 200));

  const QPalette light = QApplication::palette();
  ASSERT_GE(light.color(QPalette::Window).lightness(), 128);
  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor(30, 30, 30));

  std::vector<bool> applied;
  ThemeFollower follower([&](bool is_dark) { applied.push_back(is_dark); });
  ASSERT_EQ(applied, std::vector<bool>{false});  // the choice at start
  const auto portal_says = [&](const char* name_space, const char* key, uint32_t scheme) {
    follower.setting_changed(name_space, key, QDBusVariant(QVariant(scheme)));
  };
  portal_says("org.freedesktop.appearance", "color-scheme", 1);
  portal_says("org.freedesktop.appearance", "color-scheme", 1);  // no change, no call
  portal_says("org.freedesktop.appearance", "accent-color", 2);  // another setting
  portal_says("org.example.other", "color-scheme", 2);           // another namespace
  EXPECT_EQ(applied, (std::vector<bool>{false, true}));
  portal_says("org.freedesktop.appearance", "color-scheme", 0);  // back to the palette
  EXPECT_EQ(applied, (std::vector<bool>{false, true, false}));

  QApplication::setPalette(dark);
  EXPECT_EQ(applied, (std::vector<bool>{false, true, false, true}));
  QApplication::setPalette(light);
  EXPECT_EQ(applied, (std::vector<bool>{false, true, false, true, false}));
}

// The running program's App takes the palette's change.
TEST(WindowTheme, TheProgramRepaintsInTheDesktopsNewTheme) {
  MemorySettingsStore settings;
  Program program(settings);
  const QPalette light = QApplication::palette();
  ASSERT_FALSE(program.app().dark());
  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor(30, 30, 30));
  QApplication::setPalette(dark);
  EXPECT_TRUE(program.app().dark());
  QApplication::setPalette(light);
  EXPECT_FALSE(program.app().dark());
}

}  // namespace
}  // namespace brisvel

// Qt needs its application object before any widget exists, on the offscreen
// platform so no display is needed, and with settings and desktop folders of the
// test's own.
int main(int argc, char** argv) {
  char pattern[] = "/tmp/brisvel-window-test-XXXXXX";
  const char* home = mkdtemp(pattern);
  if (!home) {
    std::perror("mkdtemp");
    return 2;
  }
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
    setenv(variable, home, 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  int result;
  {
    QApplication qt(argc, argv);
    result = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return result;
}
