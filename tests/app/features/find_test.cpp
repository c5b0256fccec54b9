// Find: the search over every ready document, stepping through hits, what the
// page and the bar show, and searching again when documents open, change or close.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.h"
#include "app/features/find/find_feature.h"
#include "app/paint.h"
#include "app/palette.h"
#include "fake_host.h"
#include "gfx/recording_canvas.h"
#include "i18n/tr.h"
#include "text/find_state.h"

namespace brisvel {
namespace {

using testing::chord;

struct FindFixture : ::testing::Test, testing::AppHarness {
  FindFixture() { app.set_client(1000, 800, 1); }

  const FindState& find() { return app.feature<FindFeature>()->state(); }
  // Opens the bar, types `query` and returns the search it started.
  StartFind search(std::u16string_view query) {
    app.run_command(command::kFind);
    app.text_typed(query);
    return std::get<StartFind>(pushed().back());
  }
  std::string no_matches() { return std::string(tr("찾는 내용이 없습니다", "No matches found")); }
};

TEST_F(FindFixture, FindSearchesEveryReadyDocumentAndStepsThroughHits) {
  open_ready("/d/a.pdf");
  open_ready("/d/b.pdf");
  pushed();
  app.key_pressed(chord('F', modifier::kControl));
  ASSERT_TRUE(app.ui_modes().find_bar_open);
  EXPECT_TRUE(host.text_input);
  // "P" is typed into the query, not taken as the pen tool.
  app.key_pressed(chord('P', 0, u"p"));
  app.text_typed(u"df");
  auto requests = pushed();
  ASSERT_FALSE(requests.empty());
  const auto& started = std::get<StartFind>(requests.back());
  EXPECT_EQ(started.query, "pdf");
  EXPECT_EQ(started.docs, (std::vector<DocId>{2, 1}));  // the active document first

  const FindHit hit{RectF{10, 10, 30, 12}};
  deliver(FindHits{started.generation, 2, 3, {hit, hit}});
  deliver(FindFinished{started.generation, 2});
  deliver(FindHits{started.generation, 1, 0, {hit}});
  deliver(FindFinished{started.generation, 1});
  EXPECT_EQ(current_hit(find(), 2), (std::optional<HitRef>(HitRef{3, 0})));
  EXPECT_EQ(app.active_tab()->view.current_page, 3u);  // scrolled to the first hit

  app.key_pressed(chord(key::kReturn));  // next: the second hit on page 3
  EXPECT_EQ(current_hit(find(), 2), (std::optional<HitRef>(HitRef{3, 1})));
  app.key_pressed(chord(key::kReturn));  // past the last: the other document
  EXPECT_EQ(app.active_tab()->doc_id, 1u);

  app.key_pressed(chord(key::kEscape));
  EXPECT_FALSE(app.ui_modes().find_bar_open);
  EXPECT_FALSE(host.text_input);
  const auto closing = pushed();
  ASSERT_FALSE(closing.empty());
  EXPECT_TRUE(std::get<StartFind>(closing.back()).docs.empty());
}

TEST_F(FindFixture, NothingFoundAnywhereSaysSo) {
  open_ready("/d/a.pdf");
  const StartFind started = search(u"zebra");
  deliver(FindFinished{started.generation, 1});
  EXPECT_EQ(app.toast(), std::optional<std::string>(no_matches()));
}

// A document that opens while the bar holds a query joins the search; one that
// changes is searched again, and the hits of its changed page are gone at once.
TEST_F(FindFixture, OpeningOrChangingADocumentSearchesAgain) {
  open_ready("/d/a.pdf");
  const StartFind first = search(u"pdf");
  deliver(FindHits{first.generation, 1, 3, {FindHit{RectF{10, 10, 30, 12}}}});
  deliver(FindFinished{first.generation, 1});
  ASSERT_EQ(find().docs.at(1).hit_count(), 1u);

  deliver(DocumentChanged{1, true, 1, std::nullopt, 3});
  EXPECT_EQ(find().docs.at(1).hit_count(), 0u);
  auto again = requests_of<StartFind>();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].query, "pdf");
  EXPECT_GT(again[0].generation, first.generation);

  open_ready("/d/b.pdf");
  auto joined = requests_of<StartFind>();
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].docs, (std::vector<DocId>{2, 1}));
}

// Closing the tab the search still waited for ends it; nothing was found.
TEST_F(FindFixture, ClosingTheLastSearchedTabEndsTheSearch) {
  open_ready("/d/a.pdf");
  open_ready("/d/b.pdf");
  const StartFind started = search(u"zebra");
  deliver(FindFinished{started.generation, 1});
  EXPECT_EQ(app.toast(), std::nullopt);
  app.close_tab(1);
  EXPECT_EQ(app.toast(), std::optional<std::string>(no_matches()));
}

// With the last tab goes the find text: the search ends, the window stops taking
// text for it, and the next document opens without the bar or the old query.
TEST_F(FindFixture, ClosingTheLastTabClearsTheFindText) {
  open_ready("/d/a.pdf");
  search(u"zebra");
  app.close_tab(0);
  EXPECT_FALSE(app.ui_modes().find_bar_open);
  EXPECT_FALSE(find().query);
  EXPECT_FALSE(host.text_input);
  const auto ended = requests_of<StartFind>();
  ASSERT_FALSE(ended.empty());
  EXPECT_EQ(ended.back().query, "") << "the engine's search is stopped";
  EXPECT_EQ(app.toast(), std::nullopt) << "no \"No matches\" for a search the user did not end";

  open_ready("/d/b.pdf");
  EXPECT_FALSE(app.ui_modes().find_bar_open);
  app.run_command(command::kFind);
  EXPECT_EQ(find().query, std::optional<std::string>(""));
}

// Hits are drawn over their page, the current one in its own colour; the bar
// sits over the active pane, above the toolbar. Closing the bar takes both away.
TEST_F(FindFixture, HitsAndTheBarAreDrawnWhileTheBarIsOpen) {
  open_ready("/d/a.pdf");
  const StartFind started = search(u"pdf");
  const FindHit hit{RectF{10, 10, 30, 12}};
  deliver(FindHits{started.generation, 1, 0, {hit, hit}});
  deliver(FindFinished{started.generation, 1});

  auto frame = [&] {
    RecordingCanvas canvas;
    paint_frame(app, canvas, FrameSize{1000, 800, 1});
    return canvas.calls;
  };
  auto count = [](const std::vector<std::string>& calls, const std::string& part) {
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& call) {
      return call.find(part) != std::string::npos;
    });
  };
  const auto open = frame();
  EXPECT_EQ(count(open, describe(kCurrentSearchHit)), 1);
  EXPECT_EQ(count(open, describe(kSearchHit)), 1);
  const auto query = std::find_if(open.begin(), open.end(), [](const std::string& call) {
    return call.rfind("text \"pdf\"", 0) == 0;
  });
  const auto strip = std::find(open.begin(), open.end(), "fill (0,0 1000x38) #F6F7F9");
  ASSERT_NE(query, open.end());
  ASSERT_NE(strip, open.end());
  EXPECT_GT(query, strip);

  app.key_pressed(chord(key::kEscape));
  const auto closed = frame();
  EXPECT_EQ(count(closed, describe(kCurrentSearchHit)) + count(closed, describe(kSearchHit)), 0);
  EXPECT_EQ(count(closed, "text \"pdf\""), 0);
}

}  // namespace
}  // namespace brisvel
