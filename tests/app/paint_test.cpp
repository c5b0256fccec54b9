// The painted frame, call by call, through the recording canvas. The test plays
// the engine: it opens documents with DocumentOpened and renders what the App
// wished with PageRendered, so the frames are the ones the window would draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/app.h"
#include "app/bar_paint.h"
#include "app/paint.h"
#include "fake_host.h"
#include "gfx/recording_canvas.h"
#include "platform/settings_store.h"

namespace brisvel {
namespace {

using Calls = std::vector<std::string>;

// Geometry every test starts from: 1000 x 714 at scale 1 leaves a pane of
// 1000 x 640 below the 74-pixel chrome.
constexpr double kWidth = 1000, kHeight = 714;

// Pages of 400 x 497 points are 400 x 497 pixels at 75 % (4/3 pixels per point).
constexpr PageSize kPage{400, 497};

std::string filled(const Box& b, Rgba c) { return "fill " + describe(b) + " " + describe(c); }
std::string outline(const Box& b, Rgba c) { return "outline " + describe(b) + " " + describe(c); }
std::string picture(int w, int h, const Box& at, bool linear) {
  return "picture " + std::to_string(w) + "x" + std::to_string(h) + " at " + describe(at) +
         (linear ? " linear" : " nearest");
}
std::string round_fill(const Box& b, double radius, Rgba c) {
  char r[32];
  std::snprintf(r, sizeof r, "%g", radius);
  return "fill-round " + describe(b) + " r" + r + " " + describe(c);
}
std::string text(const std::string& t, const Box& b, Rgba c) {
  return "text \"" + t + "\" " + describe(b) + " body " + describe(c) + " centre";
}

constexpr Rgba kWhite = rgb_hex(0xFFFFFF);
constexpr Rgba kLightBackground = rgb_hex(0xE9EAEE), kDarkBackground = rgb_hex(0x1B1C1F);
constexpr Rgba kLightBorder = rgb_hex(0xD5D8DE), kDarkBorder = rgb_hex(0x3A3C42);
constexpr Rgba kLightSecondary = rgb_hex(0x6B7078), kDarkSecondary = rgb_hex(0x9A9EA6);
constexpr Rgba kLightAccent = rgb_hex(0xE5484D);
constexpr Rgba kLightThumb = rgb_hex(0x6B7078, 0.5f), kDarkThumb = rgb_hex(0x9A9EA6, 0.5f);
constexpr Rgba kToastFill = rgb_hex(0x111214, 0.86f);

// One App with a fake window, as a test's whole world, and a canvas to paint it on.
struct Painter : testing::AppHarness {
  RecordingCanvas canvas;
  double scale = 1, width = kWidth, height = kHeight;

  Painter() { app.set_client(width, height, scale); }
  void client(double w, double h, double s) {
    width = w, height = h, scale = s;
    app.set_client(w, h, s);
  }

  void open(const std::string& path, std::vector<PageSize> pages) {
    app.open_file(path);
    deliver(DocumentOpened{std::move(pages), app.tabs().back()->doc_id, 0, false});
  }

  // Top-left of the content, whatever the zoom's anchor left behind.
  void scroll_to_top_left() {
    app.go_to_page(0);
    app.wheel(1e6, 0, width / 2, height / 2);
  }
  void zoom_to(float factor) {
    app.set_zoom_factor(factor);
    scroll_to_top_left();
  }

  // The frame without the tab strip and toolbar, which have tests of their own:
  // their calls are painted alone and cut out where the frame has them.
  Calls frame() {
    canvas.calls.clear();
    paint_frame(app, canvas, FrameSize{width, height, scale});
    Calls all = canvas.calls;
    RecordingCanvas bars;
    paint_bars(bar_scene(app, width, height), app.bar_state(),
               app.dark() ? kDarkPalette : kLightPalette, bars);
    auto found = std::search(all.begin(), all.end(), bars.calls.begin(), bars.calls.end());
    if (found == all.end()) return {"the frame lacks the bars"};
    all.erase(found, found + static_cast<std::ptrdiff_t>(bars.calls.size()));
    return all;
  }
  // From the clip to the unclip of the (only) pane.
  Calls pane_calls() {
    const Calls all = frame();
    auto first = std::find_if(all.begin(), all.end(),
                              [](const std::string& c) { return c.rfind("clip ", 0) == 0; });
    auto last = std::find(first, all.end(), "unclip");
    if (last == all.end()) return {"no clipped pane in the frame"};
    return Calls(first, last + 1);
  }
  // What follows the pane: the scroll bars (no toast is showing).
  Calls after_pane() {
    const Calls all = frame();
    auto last = std::find(all.begin(), all.end(), "unclip");
    if (last == all.end()) return {"no clipped pane in the frame"};
    return Calls(last + 1, all.end());
  }
};

// ---- the whole frame ---------------------------------------------------------------------

struct Theme {
  const char* name;
  bool dark;
  Rgba background, border, thumb;
};

// Clear, then per page paper, bitmap and outline inside the pane's clip, then the
// scroll thumb, and the toast last of all; in the dark palette only the chrome
// colours change, the paper stays white.
TEST(Paint, FrameLayersInOrderInBothPalettes) {
  Painter f;
  f.open("/d/four.pdf", std::vector<PageSize>(4, kPage));
  f.zoom_to(0.75f);
  ASSERT_EQ(f.app.tabs()[0]->view.scroll_y, 0);
  f.render_wished();
  f.app.show_toast("Copied");

  for (const Theme& theme : {Theme{"light", false, kLightBackground, kLightBorder, kLightThumb},
                             Theme{"dark", true, kDarkBackground, kDarkBorder, kDarkThumb}}) {
    SCOPED_TRACE(theme.name);
    f.app.set_dark(theme.dark);
    // Pages at x 300 (centred), y 12 and 521 of a 2048-pixel column; the second
    // one shows only its top 119 pixels, the clip cuts the rest.
    const Box first{300, 86, 400, 497}, second{300, 595, 400, 497};
    const Calls expected{
        "clear " + describe(theme.background),
        "clip (0,74 1000x640)",
        filled(first, kWhite),
        picture(400, 497, first, false),
        outline(first, theme.border),
        filled(second, kWhite),
        picture(400, 497, second, false),
        outline(second, theme.border),
        "unclip",
        // 640 / 2048 of the 640-pixel track.
        round_fill({991, 74, 6, 200}, 3, theme.thumb),
        // "Copied" measures 42 pixels in the recorder.
        round_fill({465, 654, 70, 34}, 8, kToastFill),
        text("Copied", {465, 654, 70, 34}, kWhite),
    };
    EXPECT_EQ(f.frame(), expected);
  }
}

// ---- which bitmap a page shows -----------------------------------------------------------

struct BitmapCase {
  const char* name;
  std::function<void(Painter&)> setup;
  Calls expected;
};

TEST(Paint, EachPageShowsTheBitmapsMadeForIt) {
  const auto large_page_rendered = [](Painter& f) {
    f.open("/d/four.pdf", std::vector<PageSize>(4, kPage));
    // 400 % of 75 %: a 1600 x 1988 page, above 3,000,000 pixels, so its base is
    // smaller than the page and a detail tile covers the part in view. The zoom
    // keeps the page centred, which scrolls it 312 pixels to the right.
    f.app.set_zoom_factor(3);
    f.app.go_to_page(0);
    f.render_wished();
  };
  const Box small{300, 86, 400, 497};
  const Box large{12 - 312, 86, 1600, 1988};
  const Box zoomed_again{12 - 392, 86, 1760, 2187};

  const std::vector<BitmapCase> cases{
      {"nothing rendered yet: paper and outline",
       [](Painter& f) {
         f.open("/d/four.pdf", std::vector<PageSize>(4, kPage));
         f.zoom_to(0.75f);
       },
       {"clip (0,74 1000x640)", filled(small, kWhite), outline(small, kLightBorder),
        filled({300, 595, 400, 497}, kWhite), outline({300, 595, 400, 497}, kLightBorder),
        "unclip"}},
      {"a base of the previous zoom is stretched, linear",
       [](Painter& f) {
         f.open("/d/four.pdf", std::vector<PageSize>(4, kPage));
         f.zoom_to(0.75f);
         f.render_wished();
         f.zoom_to(1.5f);  // 800 x 994, centred at x 100
       },
       {"clip (0,74 1000x640)", filled({100, 86, 800, 994}, kWhite),
        picture(400, 497, {100, 86, 800, 994}, true), outline({100, 86, 800, 994}, kLightBorder),
        "unclip"}},
      {"a large page: stretched base, then its detail tile 1:1",
       large_page_rendered,
       {"clip (0,74 1000x640)", filled(large, kWhite), picture(1554, 1931, large, true),
        // The part in view plus 128 pixels, out to the 256 grid: x 0..1536, y 0..768.
        picture(1536, 768, {large.x, large.y, 1536, 768}, false), outline(large, kLightBorder),
        "unclip"}},
      {"a detail tile of the previous zoom is not drawn",
       [&](Painter& f) {
         large_page_rendered(f);
         f.app.set_zoom_factor(3.3f);  // 1760 x 2187, still above the base limit
         f.app.go_to_page(0);
         const auto& detail = f.app.tabs()[0]->bitmaps.detail;
         ASSERT_TRUE(detail.contains(0)) << "the old tile should stay cached until replaced";
         ASSERT_EQ(detail.at(0).page_width, 1600u);
       },
       {"clip (0,74 1000x640)", filled(zoomed_again, kWhite),
        picture(1554, 1931, zoomed_again, true), outline(zoomed_again, kLightBorder), "unclip"}},
      {"a page the engine could not render says so on its paper, in either theme",
       [](Painter& f) {
         f.open("/d/four.pdf", std::vector<PageSize>(4, kPage));
         f.zoom_to(0.75f);
         f.render_wished([](const RenderItem& item) { return item.page == 0; });
         f.app.set_dark(true);
       },
       {"clip (0,74 1000x640)", filled(small, kWhite),
        text("This page could not be shown", small, kLightSecondary),
        outline(small, kDarkBorder), filled({300, 595, 400, 497}, kWhite),
        picture(400, 497, {300, 595, 400, 497}, false),
        outline({300, 595, 400, 497}, kDarkBorder), "unclip"}},
      {"a failed page with an older picture keeps showing the picture",
       [](Painter& f) {
         f.open("/d/four.pdf", std::vector<PageSize>(4, kPage));
         f.zoom_to(0.75f);
         f.render_wished();
         f.zoom_to(1.5f);
         f.render_wished([](const RenderItem& item) { return item.page == 0; });
       },
       {"clip (0,74 1000x640)", filled({100, 86, 800, 994}, kWhite),
        picture(400, 497, {100, 86, 800, 994}, true), outline({100, 86, 800, 994}, kLightBorder),
        "unclip"}},
  };
  for (const BitmapCase& c : cases) {
    SCOPED_TRACE(c.name);
    Painter f;
    c.setup(f);
    if (HasFatalFailure()) return;
    EXPECT_EQ(f.pane_calls(), c.expected);
  }
}

// ---- scroll bars -------------------------------------------------------------------------

struct BarCase {
  const char* name;
  double scale, width, height;
  uint32_t pages;
  PageSize page;  // points; 75 % zoom makes them pixels at scale 1
  double wheel_notches;  // downwards, after scrolling to the top-left
  Calls expected;
};

TEST(Paint, ScrollThumbsOnlyWhenTheContentOverflowsByMoreThanAPixel) {
  const double s = 1.75;
  const std::vector<BarCase> cases{
      {"content exactly the pane", 1, kWidth, kHeight, 1, {976, 616}, 0, {}},
      {"content one pixel larger", 1, kWidth, kHeight, 1, {977, 617}, 0, {}},
      {"content two pixels larger", 1, kWidth, kHeight, 1, {978, 618}, 0,
       {round_fill({991, 74, 6, 640.0 * 640 / 642}, 3, kLightThumb),
        // The track leaves 12 pixels at the right for the vertical bar.
        round_fill({0, 705, 1000.0 * 988 / 1002, 6}, 3, kLightThumb)}},
      {"one notch down a long column", 1, kWidth, kHeight, 4, kPage, 1,
       // 96 of 1408 pixels of scroll move the thumb 96 / 1408 of 440.
       {round_fill({991, 104, 6, 200}, 3, kLightThumb)}},
      {"at the end of a long column", 1, kWidth, kHeight, 4, kPage, 100,
       {round_fill({991, 514, 6, 200}, 3, kLightThumb)}},
      // At 1.75 the chrome is 67 + 63 pixels, pages 700 x 870 with 21-pixel gaps.
      {"scale 1.75", s, 1750, 1250, 4, kPage, 0,
       {round_fill({1750 - 9 * s, 130, 6 * s, 1120.0 * 1120 / 3585}, 3 * s, kLightThumb)}},
      {"scale 1.75, thumb at its 32-DIP minimum", s, 1750, 1250, 1000, kPage, 0,
       {round_fill({1750 - 9 * s, 130, 6 * s, 32 * s}, 3 * s, kLightThumb)}},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    Painter f;
    f.client(c.width, c.height, c.scale);
    f.open("/d/doc.pdf", std::vector<PageSize>(c.pages, c.page));
    f.zoom_to(0.75f);
    if (c.wheel_notches > 0) f.app.wheel(0, -120 * c.wheel_notches, c.width / 2, c.height / 2);
    EXPECT_EQ(f.after_pane(), c.expected);
  }
}

// The bar under the pointer shows its thumb at 90 %, and keeps it while its
// thumb is dragged, even when the pointer leaves the bar.
TEST(Paint, AScrollThumbIsStrongerWhileHoveredOrDragged) {
  constexpr Rgba kStrong = rgb_hex(0x6B7078, 0.9f);
  const Box vertical{991, 74, 6, 640.0 * 640 / 642}, horizontal{0, 705, 1000.0 * 988 / 1002, 6};
  Painter f;
  f.open("/d/doc.pdf", {PageSize{978, 618}});
  f.zoom_to(0.75f);
  const double middle_x = 500, middle_y = 74 + 320;
  struct Step {
    const char* name;
    std::function<void()> pointer;
    Calls expected;
  } steps[] = {
      {"over the page", [&] { f.app.pointer_moved(middle_x, middle_y, false); },
       {round_fill(vertical, 3, kLightThumb), round_fill(horizontal, 3, kLightThumb)}},
      {"over the vertical bar", [&] { f.app.pointer_moved(994, middle_y, false); },
       {round_fill(vertical, 3, kStrong), round_fill(horizontal, 3, kLightThumb)}},
      {"over the horizontal bar", [&] { f.app.pointer_moved(middle_x, 708, false); },
       {round_fill(vertical, 3, kLightThumb), round_fill(horizontal, 3, kStrong)}},
      {"dragging the horizontal thumb off its bar",
       [&] {
         f.app.pointer_pressed(10, 708);
         f.app.pointer_moved(10, middle_y);
       },
       {round_fill(vertical, 3, kLightThumb), round_fill(horizontal, 3, kStrong)}},
      {"released over the page",
       [&] {
         f.app.pointer_released(10, middle_y);
         f.app.pointer_moved(10, middle_y, false);
       },
       {round_fill(vertical, 3, kLightThumb), round_fill(horizontal, 3, kLightThumb)}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.pointer();
    EXPECT_EQ(f.after_pane(), step.expected);
  }
}

// ---- tabs that are not ready -------------------------------------------------------------

struct StateCase {
  const char* name;
  std::function<void(Painter&)> make_second_tab;
  bool dark;
  std::string text;
};

// The active tab's pane shows its state text centred, and nothing of the ready
// tab behind it: no clip, no page, no scroll bar.
TEST(Paint, TabsThatAreNotReadyShowTheirStateCentredInThePane) {
  const auto failed = [](const char* message, bool password) {
    return [=](Painter& f) {
      f.app.open_file("/d/second.pdf");
      f.deliver(OpenFailed{message, f.app.tabs().back()->doc_id, password});
      // The active tab asks for its password at once; dismissed, the tab waits.
      if (password) f.app.key_pressed(KeyInput{key::kEscape, 0, false, 0, {}});
    };
  };
  const std::vector<StateCase> cases{
      {"opening", [](Painter& f) { f.app.open_file("/d/second.pdf"); }, false, "Opening…"},
      {"opening, dark", [](Painter& f) { f.app.open_file("/d/second.pdf"); }, true,
       "Opening…"},
      {"password", failed("PDFium error 4", true), false,
       "This document is password-protected. Press Enter to type the password."},
      {"failed", failed("PDFium error 3", false), false,
       "Could not open the document (PDFium error 3)"},
      {"no pages",
       [](Painter& f) {
         f.app.open_file("/d/second.pdf");
         f.deliver(DocumentOpened{{}, f.app.tabs().back()->doc_id, 0, false});
       },
       false, "This document has no pages"},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    Painter f;
    f.open("/d/ready.pdf", std::vector<PageSize>(40, kPage));
    f.render_wished();
    c.make_second_tab(f);
    f.app.set_dark(c.dark);
    ASSERT_EQ(f.app.active_index(), 1u);
    const Rgba secondary = c.dark ? kDarkSecondary : kLightSecondary;
    const Calls expected{"clear " + describe(c.dark ? kDarkBackground : kLightBackground),
                         text(c.text, {0, 74, 1000, 640}, secondary)};
    EXPECT_EQ(f.frame(), expected);
  }
}

// ---- toast -------------------------------------------------------------------------------

struct ToastCase {
  double scale, width, height;
  Box pill;
  double radius;
};

// Text width + 28 DIP by 34 DIP, radius 8 DIP, centred with x rounded half away
// from zero, top 60 DIP above the bottom.
TEST(Paint, ToastPillGeometry) {
  const std::vector<ToastCase> cases{
      {1, 1000, 714, {464, 654, 44 + 28, 34}, 8},
      // (1750 - 93) / 2 = 828.5 rounds to 829 (half-to-even would give 828).
      {1.75, 1750, 1250, {829, 1250 - 105, 44 + 49, 59.5}, 14},
      {1.25, 1250, 875, {586, 875 - 75, 44 + 35, 42.5}, 10},
  };
  for (const ToastCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
    Painter f;
    f.client(c.width, c.height, c.scale);
    // Only the body format measures 44; measuring with another one shows up as a
    // different width.
    f.canvas.measure = [](std::string_view, TextFormat format) {
      return format == TextFormat::Body ? 44.0 : 500.0;
    };
    f.app.show_toast("Saved");
    // With no tab the start screen lies under the toast; the toast is drawn last.
    const Calls frame = f.frame();
    ASSERT_GE(frame.size(), 3u);
    EXPECT_EQ(frame.front(), "clear " + describe(kLightBackground));
    const Calls expected{round_fill(c.pill, c.radius, kToastFill), text("Saved", c.pill, kWhite)};
    EXPECT_EQ(Calls(frame.end() - 2, frame.end()), expected);
  }
}

// The strip and toolbar lie over the panes, under the prompt and the toast.
TEST(Paint, BarsComeBetweenThePanesAndThePrompt) {
  Painter f;
  f.open("/d/a.pdf", std::vector<PageSize>(3, kPage));
  f.app.show_toast("Saved");
  f.canvas.calls.clear();
  paint_frame(f.app, f.canvas, FrameSize{f.width, f.height, f.scale});
  const Calls& all = f.canvas.calls;
  RecordingCanvas bars;
  paint_bars(bar_scene(f.app, f.width, f.height), f.app.bar_state(), kLightPalette, bars);
  ASSERT_FALSE(bars.calls.empty());
  const auto at = std::search(all.begin(), all.end(), bars.calls.begin(), bars.calls.end());
  ASSERT_NE(at, all.end());
  const auto unclip = std::find(all.begin(), all.end(), "unclip");
  const auto toast = std::find_if(all.begin(), all.end(), [](const std::string& c) {
    return c.rfind("text \"Saved\"", 0) == 0;
  });
  EXPECT_LT(unclip - all.begin(), at - all.begin());
  EXPECT_GT(toast - all.begin(), at - all.begin() + std::ptrdiff_t(bars.calls.size()) - 1);
}

// ---- engine failure ----------------------------------------------------------------------

// The failure text fills the document area below the chrome, which is the tab
// strip alone when no document is open (38 DIP; 67 pixels at 1.75), and comes
// before the toast.
TEST(Paint, EngineFailureTextFillsTheDocumentArea) {
  struct Case {
    const char* name;
    double scale, width, height;
    bool with_tab;
    Box area;
  };
  for (const Case& c : {Case{"no tab", 1, 1000, 714, false, {0, 38, 1000, 676}},
                        Case{"no tab, 1.75", 1.75, 1750, 1250, false, {0, 67, 1750, 1183}},
                        Case{"a tab open", 1, 1000, 714, true, {0, 74, 1000, 640}}}) {
    SCOPED_TRACE(c.name);
    Painter f;
    f.client(c.width, c.height, c.scale);
    if (c.with_tab) f.app.open_file("/d/never-opened.pdf");
    f.deliver(EngineFailed{"libpdfium.so not found next to the program"});
    f.app.show_toast("Hi");
    const Calls calls = f.frame();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3],
              "text \"libpdfium.so not found next to the program\" " + describe(c.area) +
                  " body " + describe(kLightAccent) + " centre");
    EXPECT_EQ(calls.back().rfind("text \"Hi\"", 0), 0u) << calls.back();
  }
}

}  // namespace
}  // namespace brisvel
