/*
 * Drives the start screen through the app harness, using real files in a temporary folder. Tests
 * write PDFs with chosen modification times and store a recent list in settings. After sizing the
 * window, they read the feature's entries, its card layout, the preview requests on the background
 * queue, and the calls recorded by a paint. Each asked() call drains the queue up to a size-batch
 * turn, so it sees only what the last layout or event queued. A click is a press and a release at
 * a point taken from layout().
 */
#include "app/features/start/start_feature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "app/paint.h"
#include "fake_host.h"
#include "fixtures/pdf_writer.h"
#include "gfx/recording_canvas.h"
#include "platform/file_list.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

struct StartFixture : ::testing::Test {
  fixtures::TempDir dir;
  testing::AppHarness harness;
  // Members initialise in declaration order, so the harness exists before this is bound. The
  // pointer is dereferenced unchecked, so the app must carry a StartFeature.
  StartFeature& start = *harness.app.feature<StartFeature>();

  // The file is back-dated by one hour plus age_seconds, so a larger age means an older file. Age
  // 10 is 3610 s before now and age 1 is 3601 s, so age 1 sorts as newer.
  fs::path file(const std::string& name, int age_seconds = 0) {
    const fs::path path = dir / name;
    std::ofstream(path) << "%PDF-1.4\n";
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1) -
                                  std::chrono::seconds(age_seconds));
    return path;
  }
  // Settings keep the paths in the given order, each with 0 as its second field.
  void remember(const std::vector<fs::path>& recent) {
    std::vector<FileEntry> entries;
    for (const auto& p : recent) entries.push_back({p.string(), 0});
    write_file_list(harness.settings, setting::kRecent, entries);
  }
  // The previews the UI asked the engine for, in order.
  std::vector<fs::path> asked() {
    std::vector<fs::path> out;
    for (;;) {
      // Work items are taken one at a time; anything that is neither a preview nor the batch turn
      // is skipped.
      Work work = harness.queue->take(BackgroundWork{true, false});
      if (auto* item = std::get_if<PreviewItem>(&work)) {
        // Every preview the start screen asks for must be 200 pixels wide.
        EXPECT_EQ(item->width_px, 200u);
        out.push_back(item->path);
      }
      // The batch turn ends one pass, so a pass that queued no previews returns an empty list.
      if (std::holds_alternative<SizeBatchTurn>(work)) return out;
    }
  }
  PointD centre_of_card(size_t index) {
    // at() throws for an index past the laid-out cards.
    const RectD card = start.layout().cards.at(index);
    return {card.x + card.w / 2, card.y + card.h / 2};
  }
};

// The recent entry comes first, then the folder's other PDFs from newest to oldest. The missing
// gone.pdf and the non-PDF notes.txt are left out, and the recent file is not repeated.
TEST_F(StartFixture, ShowsRecentFilesThenTheNewestOfTheirFolder) {
  const fs::path recent = file("recent.pdf", 5);
  file("older.pdf", 10);
  file("newer.pdf", 1);
  file("notes.txt");
  remember({dir / "gone.pdf", recent});
  harness.app.set_client(1000, 700, 1);
  std::vector<std::pair<std::string, StartKind>> shown;
  for (const StartEntry& e : start.entries()) shown.emplace_back(e.name, e.kind);
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, StartKind>>{
                       {"recent.pdf", StartKind::Recent},
                       {"newer.pdf", StartKind::InFolder},
                       {"older.pdf", StartKind::InFolder}}));
  EXPECT_EQ(start.shown_cards(), 3u);
}

TEST_F(StartFixture, PreviewsAreAskedOnceAndAgainOnlyAfterAnOpenDroppedThem) {
  std::vector<fs::path> files;
  // Ages run 0 to 11, so f10.pdf is the newest and the recent one.
  for (int i = 0; i < 12; ++i) files.push_back(file("f" + std::to_string(10 + i) + ".pdf", i));
  remember({files[0]});
  harness.app.set_client(1000, 800, 1);
  // One recent card, then the folder's eleven in rows of five: the third row is below the window.
  const std::vector<fs::path> first = asked();
  // The recent card plus two full rows of folder cards; the eleventh folder file sits alone in the
  // third row.
  EXPECT_EQ(first.size(), 1u + 5 + 5);
  EXPECT_EQ(first.front(), files[0]);
  // Another layout pass asks for nothing new while the answers are pending.
  harness.app.set_client(1000, 800, 1);
  EXPECT_TRUE(asked().empty());

  // A preview that failed is kept as failed; one with pixels becomes a picture.
  harness.deliver(RecentPreview{first[0], 0, 200, {}, 0, 0});
  // The pixel buffer holds 200 × 283 × 4 bytes, matching the stated width and height.
  harness.deliver(RecentPreview{first[1], 0, 200, Pixels(200 * 283 * 4, 0xFF), 200, 283});
  ASSERT_NE(start.previews().find(first[0]), nullptr);
  EXPECT_EQ(start.previews().find(first[0])->picture, nullptr);
  ASSERT_NE(start.previews().find(first[1]), nullptr);
  EXPECT_NE(start.previews().find(first[1])->picture, nullptr);

  // Scrolling to the bottom brings the last row in: only it is asked for.
  harness.app.wheel(0, -1200, 500, 500);
  EXPECT_GT(start.scroll(), 0);
  // The last row holds 11 − 5 − 5 = 1 card.
  EXPECT_EQ(asked().size(), 1u);

  // A click on a card opens it; the engine then drops every preview still queued.
  harness.app.wheel(0, 1200, 500, 500);
  const PointD at = centre_of_card(0);
  harness.app.pointer_pressed(at.x, at.y);
  harness.app.pointer_released(at.x, at.y);
  const auto opened = harness.requests_of<OpenDocument>();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].path, files[0]);
  EXPECT_EQ(start.shown_cards(), 0u);
  EXPECT_TRUE(asked().empty());

  // Back on the start screen, what had not arrived is asked again, what had is not.
  harness.app.close_tab(0);
  const std::vector<fs::path> again = asked();
  // The failed and the pictured previews both count as answered; only the other nine are asked
  // again.
  EXPECT_EQ(again.size(), first.size() - 2);
  EXPECT_TRUE(std::find(again.begin(), again.end(), first[0]) == again.end());
  EXPECT_TRUE(std::find(again.begin(), again.end(), first[1]) == again.end());
}

// Hovering over b first shows that hover follows the card under the pointer. The press on a and
// the release on b still open nothing.
TEST_F(StartFixture, AClickNeedsThePressAndReleaseOnTheSameCard) {
  remember({file("a.pdf", 2)});
  file("b.pdf", 1);
  harness.app.set_client(1000, 700, 1);
  const PointD a = centre_of_card(0), b = centre_of_card(1);
  harness.app.pointer_moved(b.x, b.y, false);
  EXPECT_EQ(harness.app.bar_state().hover, (HoverRegion{HoverKind::StartEntry, 1}));
  harness.app.pointer_pressed(a.x, a.y);
  harness.app.pointer_released(b.x, b.y);
  EXPECT_TRUE(harness.requests_of<OpenDocument>().empty());
  EXPECT_TRUE(harness.app.tabs().empty());
}

TEST_F(StartFixture, TheOpenButtonRunsOpen) {
  harness.app.set_client(1000, 700, 1);
  const fs::path chosen = file("chosen.pdf");
  // The fake host hands this path back as the answer of the next open dialog.
  harness.host.open_answers.push_back({chosen});
  const RectD button = start.layout().open_button;
  // Five pixels in from the button's corner lands inside its rectangle.
  harness.app.pointer_pressed(button.x + 5, button.y + 5);
  harness.app.pointer_released(button.x + 5, button.y + 5);
  ASSERT_EQ(harness.app.tabs().size(), 1u);
  EXPECT_EQ(harness.app.tabs()[0]->path, chosen);
}

TEST_F(StartFixture, PaintsTheHintWithNoCardsAndCardsOtherwise) {
  harness.app.set_client(1000, 700, 1);
  auto paint = [&] {
    RecordingCanvas canvas;
    paint_frame(harness.app, canvas, FrameSize{1000, 700, 1});
    return canvas.calls;
  };
  auto has = [](const std::vector<std::string>& calls, const std::string& part) {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const std::string& c) { return c.find(part) != std::string::npos; });
  };
  const auto empty = paint();
  EXPECT_TRUE(has(empty, "text \"brisvel\""));
  EXPECT_TRUE(has(empty, "text \"Open PDF\""));
  EXPECT_TRUE(has(empty, "Drop a PDF here, or press Ctrl+O to open one"));

  remember({file("a.pdf")});
  // Opening and closing the file leaves the start screen with a.pdf as its only recent card.
  harness.app.open_file(dir / "a.pdf");
  harness.app.close_tab(0);
  // An empty pixel buffer marks the preview as failed, so the card paints its placeholder box.
  harness.deliver(RecentPreview{dir / "a.pdf", 0, 200, {}, 0, 0});
  const auto one = paint();
  EXPECT_FALSE(has(one, "Drop a PDF here"));
  EXPECT_TRUE(has(one, "text \"Recent documents\""));
  EXPECT_TRUE(has(one, "text \"PDF\""));  // the failed preview's box
  EXPECT_TRUE(has(one, "text \"a.pdf\""));
}

}  // namespace
}  // namespace brisvel
