// How App keeps the pages' pictures as the engine answers: a render it could not
// make settles the view instead of leaving it waiting, and a document change
// keeps the old pictures on screen until the new ones arrive.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.h"
#include "fake_host.h"

namespace brisvel {
namespace {

bool wishes_page(const std::vector<RenderItem>& items, uint32_t page) {
  return std::any_of(items.begin(), items.end(),
                     [&](const RenderItem& item) { return item.page == page; });
}

struct RenderFixture : ::testing::Test, testing::AppHarness {
  RenderFixture() { app.set_client(1000, 714, 1); }
  // Three pages at 75 %, the first two of them in view.
  DocId open_three() {
    open_ready("/d/three.pdf", 3, 0xFFFFFFFF);
    app.set_zoom_factor(0.75f);
    app.go_to_page(0);
    return app.tabs().back()->doc_id;
  }
};

// The engine answers a page it cannot load with no pixels (or, broken, with too
// few): the page counts as settled, so a waiter for the complete picture ends;
// it is not asked for again, however often the view is laid out, until the
// document changes.
TEST_F(RenderFixture, AFailedRenderSettlesAndIsNotAskedAgainUntilTheDocumentChanges) {
  const DocId doc = open_three();
  ASSERT_FALSE(app.renders_settled());
  // Page 0 gets nothing, page 1 a buffer cut short; the rest renders.
  for (const RenderItem& item : wished()) {
    Pixels pixels(size_t(item.bitmap_width) * item.bitmap_height * 4, 0xFF);
    pixels.resize(item.page == 0 ? 0 : item.page == 1 ? pixels.size() / 2 : pixels.size());
    channel->push(PageRendered{std::move(pixels), item});
  }
  app.drain_engine_events();

  EXPECT_TRUE(app.renders_settled());
  const Tab& tab = *app.tabs()[0];
  EXPECT_FALSE(tab.bitmaps.base.contains(0));
  EXPECT_FALSE(tab.bitmaps.base.contains(1)) << "a short buffer is no picture";
  EXPECT_TRUE(app.render_state().base_failed(doc, 0));
  EXPECT_TRUE(app.render_state().base_failed(doc, 1));
  app.layout_and_schedule();
  app.set_client(1000, 715, 1);
  EXPECT_TRUE(wished().empty());
  EXPECT_TRUE(app.renders_settled());

  deliver(DocumentChanged{doc, true, 1, std::nullopt, std::nullopt});
  const auto again = wished();
  EXPECT_TRUE(wishes_page(again, 0));
  EXPECT_TRUE(wishes_page(again, 1));
  EXPECT_FALSE(app.renders_settled());
  EXPECT_FALSE(app.render_state().base_failed(doc, 0));
}

// Rotating a page (new sizes for every page) or removing one: the pictures stay,
// stale, stretched to the new shapes until their renders arrive; a page the
// document no longer has loses its picture.
TEST_F(RenderFixture, NewPageSizesKeepTheOldPicturesStaleUntilTheNewOnesArrive) {
  const DocId doc = open_three();
  app.go_to_page(2);
  render_wished();
  app.go_to_page(0);
  render_wished();
  const Tab& tab = *app.tabs()[0];
  ASSERT_EQ(tab.bitmaps.base.size(), 3u);

  deliver(DocumentChanged{doc, true, 1, std::vector<PageSize>{{800, 600}, {600, 800}},
                          std::nullopt});
  ASSERT_EQ(tab.view.page_count(), 2u);
  ASSERT_EQ(tab.bitmaps.base.size(), 2u);
  EXPECT_FALSE(tab.bitmaps.base.contains(2));
  for (uint32_t page : {0u, 1u}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(tab.bitmaps.base.contains(page));
    EXPECT_TRUE(tab.bitmaps.base.at(page).stale);
  }
  const auto wanted = wished();
  EXPECT_TRUE(wishes_page(wanted, 0));
  EXPECT_TRUE(wishes_page(wanted, 1));
  EXPECT_FALSE(app.renders_settled());

  render(wanted);
  EXPECT_TRUE(app.renders_settled());
  const PageRect& rotated = tab.view.layout.rects[0];
  EXPECT_TRUE(tab.bitmaps.base.at(0).made_for(uint32_t(rotated.w), uint32_t(rotated.h)));
  EXPECT_FALSE(tab.bitmaps.base.at(0).stale);
}

}  // namespace
}  // namespace brisvel
