/*
 * Tests App's handling of documents and the session through the fake host, with a clock the tests
 * control: path matching on open, load states from engine events, password retries, partial
 * page-size updates, the order tabs close in, toast timing, the saved session and recent list, and
 * the window title. Engine events go in through deliver, and the requests App sends out are read
 * back with pushed.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "fake_host.h"
#include "i18n/tr.h"
#include "platform/settings_store.h"

namespace brisvel {
namespace {

using namespace std::chrono_literals;

struct AppFixture : ::testing::Test, testing::AppHarness {
  // The clock App reads; the tests move it.
  std::chrono::steady_clock::time_point now{};
  // The harness takes the clock as a callable, so App reads now and each test moves it forward.
  AppFixture() : AppHarness([this] { return now; }) {}
};

TEST_F(AppFixture, OpeningTheSamePathTwiceOnlyActivatesItsTab) {
  app.open_file("/docs/a.pdf");
  app.open_file("/docs/b.pdf");
  // Dot segments are resolved before comparing, so this is the first path again and only activates
  // tab 0.
  app.open_file("/docs/./x/../a.pdf");
  ASSERT_EQ(app.tabs().size(), 2u);
  EXPECT_EQ(app.active_index(), 0u);
  app.open_file("/docs/A.pdf");  // another file on Linux
  EXPECT_EQ(app.tabs().size(), 3u);
  auto requests = pushed();
  ASSERT_EQ(requests.size(), 3u);
  const auto& first = std::get<OpenDocument>(requests[0]);
  EXPECT_EQ(first.path, "/docs/a.pdf");
  // Doc ids count from 1 in opening order; the duplicate open pushed nothing, so the third request
  // carries doc 3.
  EXPECT_EQ(first.doc, 1u);
  EXPECT_FALSE(first.password);
  EXPECT_EQ(std::get<OpenDocument>(requests[2]).doc, 3u);
}

TEST_F(AppFixture, OpenEventsSetTheLoadState) {
  app.open_file("/d/ok.pdf", 7);
  app.open_file("/d/empty.pdf");
  app.open_file("/d/bad.pdf");
  app.open_file("/d/locked.pdf");
  // Doc 1 opens with 10 pages, so the page 7 asked for at open is applied and the pending page
  // cleared.
  deliver(DocumentOpened{std::vector<PageSize>(10, PageSize{100, 200}), 1, 0xFFFFFFFC, true});
  // A document that opens with no pages counts as failed, with its own message.
  deliver(DocumentOpened{{}, 2, 0, false});
  deliver(OpenFailed{"PDFium error 3", 3, false});
  deliver(OpenFailed{"PDFium error 4", 4, true});
  deliver(DocumentOpened{{PageSize{1, 1}}, 99, 0, false});  // no such tab: dropped

  const auto& tabs = app.tabs();
  EXPECT_EQ(tabs[0]->load_state, LoadState::Ready);
  EXPECT_EQ(tabs[0]->view.current_page, 7u);
  EXPECT_FALSE(tabs[0]->pending_page);
  EXPECT_TRUE(tabs[0]->has_form);
  EXPECT_EQ(tabs[1]->load_state, LoadState::Failed);
  EXPECT_EQ(tabs[1]->failure, std::string(tr("쪽이 없는 문서입니다", "This document has no pages")));
  EXPECT_EQ(tabs[2]->load_state, LoadState::Failed);
  EXPECT_EQ(tabs[2]->failure, open_failure_text("PDFium error 3"));
  EXPECT_EQ(tabs[3]->load_state, LoadState::NeedsPassword);
}

TEST_F(AppFixture, PasswordRetryReusesTheDocId) {
  app.open_file("/d/locked.pdf");
  deliver(OpenFailed{"PDFium error 4", 1, true});
  app.retry_open_with_password(1, "secret");
  app.retry_open_with_password(42, "ignored");
  EXPECT_EQ(app.tabs()[0]->load_state, LoadState::Opening);
  EXPECT_TRUE(app.tabs()[0]->password_tried);
  auto requests = pushed();
  ASSERT_EQ(requests.size(), 2u);
  const auto& retry = std::get<OpenDocument>(requests[1]);
  EXPECT_EQ(retry.doc, 1u);
  EXPECT_EQ(retry.password, std::optional<std::string>("secret"));
}

TEST_F(AppFixture, LaterSizesReplaceOnlyTheirRange) {
  app.open_file("/d/long.pdf");
  deliver(DocumentOpened{std::vector<PageSize>(600, PageSize{1, 1}), 1, 0, false});
  // Sizes replace from the start index on: 256 entries at 256 cover pages 256 to 511.
  deliver(PageSizesChanged{std::vector<PageSize>(256, PageSize{2, 3}), 256, 1});
  // Only entries up to page 599 are taken; the list keeps its 600 pages.
  deliver(PageSizesChanged{std::vector<PageSize>(400, PageSize{4, 5}), 512, 1});  // past the end
  const auto& sizes = app.tabs()[0]->view.page_sizes;
  ASSERT_EQ(sizes.size(), 600u);
  EXPECT_EQ(sizes[255], (PageSize{1, 1}));
  EXPECT_EQ(sizes[256], (PageSize{2, 3}));
  EXPECT_EQ(sizes[599], (PageSize{4, 5}));
}

TEST_F(AppFixture, ClosingTabsMovesTheActiveIndexAndTellsTheEngine) {
  for (const char* p : {"/d/0.pdf", "/d/1.pdf", "/d/2.pdf", "/d/3.pdf"}) app.open_file(p);
  app.activate_tab(2);
  // Closing a tab before the active one moves the active index down by one.
  app.close_tab(0);  // before the active one
  EXPECT_EQ(app.active_index(), 1u);
  EXPECT_EQ(app.active_tab()->path, "/d/2.pdf");
  app.close_tab(2);  // the last, after the active one
  EXPECT_EQ(app.active_tab()->path, "/d/2.pdf");
  app.close_tab(1);  // the active and last one
  EXPECT_EQ(app.active_tab()->path, "/d/1.pdf");
  app.close_tab(0);
  EXPECT_FALSE(app.active_index());
  EXPECT_EQ(host.title, "brisvel");
  auto requests = pushed();
  std::vector<DocId> closed;
  for (auto& r : requests)
    if (auto* c = std::get_if<CloseDocument>(&r)) closed.push_back(c->doc);
  // Doc 1 goes first, then doc 4, doc 3 and doc 2, matching the tabs each close_tab call removed.
  EXPECT_EQ(closed, (std::vector<DocId>{1, 4, 3, 2}));
}

TEST_F(AppFixture, TheNewestToastStaysItsFullTime) {
  app.show_toast("first");
  now += 1s;
  // A notice shows as a toast and starts the full 2500 ms again.
  deliver(Notice{"second"});
  EXPECT_EQ(app.toast(), std::optional<std::string>("second"));
  EXPECT_EQ(host.toast_timer_ms, 2500);
  now += 1500ms;  // the first toast's timer fires: too early for the second
  app.expire_toast();
  EXPECT_TRUE(app.toast());
  EXPECT_EQ(host.toast_timer_ms, 1000);  // re-armed for the rest of its time
  // Now 2.5 s have passed since the second toast, so this expiry ends it.
  now += 1s;
  app.expire_toast();
  EXPECT_FALSE(app.toast());
}

TEST_F(AppFixture, SessionAndRecentListRememberReadyTabsAndTheirPages) {
  app.set_client(800, 600, 1);
  app.open_file("/d/a.pdf");
  app.open_file("/d/b.pdf", 4);
  app.open_file("/d/failed.pdf");
  app.open_file("/d/still-opening.pdf", 2);
  deliver(DocumentOpened{std::vector<PageSize>(3, PageSize{600, 800}), 1, 0, false});
  deliver(DocumentOpened{std::vector<PageSize>(9, PageSize{600, 800}), 2, 0, false});
  deliver(OpenFailed{"PDFium error 3", 3, false});
  app.activate_tab(1);
  // The failed tab is left out of the session; the still-opening one keeps the page it was asked
  // to open at.
  app.save_session();

  const auto session = decode_file_list(*settings.read_text(setting::kSession));
  EXPECT_EQ(session, (std::vector<FileEntry>{{"/d/a.pdf", 0}, {"/d/b.pdf", 4},
                                             {"/d/still-opening.pdf", 2}}));
  // The active index is stored as it was set.
  EXPECT_EQ(settings.read_u32(setting::kSessionActive), 1u);
  // Recorded last tab first, so the first tab ends up most recent; only ready tabs count.
  const auto recent = decode_file_list(*settings.read_text(setting::kRecent));
  EXPECT_EQ(recent, (std::vector<FileEntry>{{"/d/a.pdf", 0}, {"/d/b.pdf", 4}}));

  // The recent list gives the page when the file is opened again later.
  app.close_tab(1);
  // b.pdf was closed first, so this open makes a new tab instead of activating the old one.
  app.open_file("/d/b.pdf");
  EXPECT_EQ(app.tabs().back()->pending_page, std::optional<uint32_t>(4));
}

TEST_F(AppFixture, TitleFollowsTheActiveTab) {
  EXPECT_EQ(app.window_title(), "brisvel");
  app.open_file("/d/a.pdf");
  EXPECT_EQ(host.title, "a.pdf - brisvel");
  // An engine failure's text is kept as the engine error.
  deliver(EngineFailed{"libpdfium.so not found next to the program"});
  EXPECT_EQ(app.engine_error(), "libpdfium.so not found next to the program");
}

}  // namespace
}  // namespace brisvel
