// Text selection: dragging over text, double clicks, copying, and the marks.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.h"
#include "app/paint.h"
#include "app/palette.h"
#include "fake_host.h"
#include "gfx/recording_canvas.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

using testing::chord;

struct SelectionFixture : ::testing::Test, testing::AppHarness {
  SelectionFixture() { app.set_client(1000, 800, 1); }
};

// "Hello" on page 0: five 10-pt characters from (100, 100).
PageTextLoaded hello_text(DocId doc) {
  PageTextLoaded text{doc, 0, {U'H', U'e', U'l', U'l', U'o'}, {}};
  for (int i = 0; i < 5; ++i) text.boxes.push_back(CharBox{100.0f + 10 * i, 100, 10, 12});
  return text;
}

TEST_F(SelectionFixture, CopyTakesTheSelectionUnlessTheDocumentForbidsIt) {
  open_ready("/d/a.pdf");
  deliver(hello_text(1));
  Tab& tab = *app.tabs()[0];
  tab.text.selection = TextSelection{true, TextPos{0, 1}, TextPos{0, 3}};
  EXPECT_TRUE(command_state(command::kCopy, app.command_context()).enabled);
  app.key_pressed(chord('C', modifier::kControl));
  EXPECT_EQ(host.copied, "ell");
  EXPECT_EQ(app.toast(), std::optional<std::string>(std::string(tr("복사했습니다", "Copied"))));

  host.copied.clear();
  tab.permissions = 0xFFFFFFFF & ~0x10u;
  app.key_pressed(chord('C', modifier::kControl));
  EXPECT_TRUE(host.copied.empty());
  EXPECT_EQ(app.toast(),
            std::optional<std::string>(std::string(tr("이 문서는 암호로 복사가 제한되어 있습니다",
                                                      "Copying from this document is restricted by a password"))));
}

// Pressing on a character and dragging selects up to the character under the
// pointer; the I-beam stays for the whole drag, wherever the pointer goes.
TEST_F(SelectionFixture, DraggingOverTextSelectsItAndADoubleClickSelectsAWord) {
  open_ready("/d/a.pdf");
  deliver(hello_text(1));
  const PointD e = on_page(115, 106), o = on_page(145, 106), blank = on_page(300, 400);
  EXPECT_EQ(app.cursor_at(e.x, e.y), Cursor::IBeam);
  EXPECT_EQ(app.cursor_at(blank.x, blank.y), Cursor::Arrow);

  app.pointer_pressed(e.x, e.y);
  app.pointer_moved(blank.x, blank.y);
  EXPECT_EQ(app.cursor_at(blank.x, blank.y), Cursor::IBeam);
  app.pointer_moved(o.x, o.y);
  app.pointer_released(o.x, o.y);
  EXPECT_EQ(app.cursor_at(blank.x, blank.y), Cursor::Arrow);
  app.key_pressed(chord('C', modifier::kControl));
  EXPECT_EQ(host.copied, "ello");

  // The selection is drawn over its page.
  RecordingCanvas canvas;
  paint_frame(app, canvas, FrameSize{1000, 800, 1});
  const std::string colour = describe(kSelection);
  EXPECT_TRUE(std::any_of(canvas.calls.begin(), canvas.calls.end(), [&](const std::string& call) {
    return call.rfind("fill ", 0) == 0 && call.find(colour) != std::string::npos;
  }));

  // Esc drops it; a double click takes the whole word.
  app.key_pressed(chord(key::kEscape));
  EXPECT_FALSE(app.tabs()[0]->text.selection.active);
  app.pointer_double_clicked(e.x, e.y);
  app.key_pressed(chord('C', modifier::kControl));
  EXPECT_EQ(host.copied, "Hello");
}

// Esc is about the tab in view: a background tab's selection survives it.
TEST_F(SelectionFixture, EscClearsTheSelectionOfTheActiveTabOnly) {
  open_ready("/d/a.pdf");
  open_ready("/d/b.pdf");
  for (const auto& tab : app.tabs()) {
    deliver(hello_text(tab->doc_id));
    tab->text.selection = TextSelection{true, TextPos{0, 1}, TextPos{0, 3}};
  }
  ASSERT_EQ(app.active_index(), std::optional<size_t>(1));
  app.key_pressed(chord(key::kEscape));
  EXPECT_FALSE(app.tabs()[1]->text.selection.active);
  EXPECT_TRUE(app.tabs()[0]->text.selection.active);
  app.key_pressed(chord(key::kEscape));
  EXPECT_TRUE(app.tabs()[0]->text.selection.active);
  app.activate_tab(0);
  app.key_pressed(chord(key::kEscape));
  EXPECT_FALSE(app.tabs()[0]->text.selection.active);
}

// Near the pane's bottom or top edge every move scrolls by the 24-DIP band,
// and the selection keeps following the pointer.
TEST_F(SelectionFixture, DraggingASelectionNearThePanesEdgeScrolls) {
  app.set_client(1000, 800, 1.5);
  open_ready("/d/a.pdf");
  deliver(hello_text(1));
  const TabView& view = app.tabs()[0]->view;
  const Pane pane = app.panes().front();
  const PointD e = on_page(115, 106);
  app.pointer_pressed(e.x, e.y);
  const double x = pane.rect.x + pane.rect.w / 2;
  app.pointer_moved(x, pane.rect.y + pane.rect.h / 2);
  EXPECT_EQ(view.scroll_y, 0);
  app.pointer_moved(x, pane.rect.bottom() - 10);
  EXPECT_NEAR(view.scroll_y, 36, 0.5);
  app.pointer_moved(x, pane.rect.bottom() + 40);  // below the pane: still scrolling
  EXPECT_NEAR(view.scroll_y, 72, 0.5);
  app.pointer_moved(x, pane.rect.y + 20);
  EXPECT_NEAR(view.scroll_y, 36, 0.5);
  EXPECT_TRUE(app.tabs()[0]->text.selection.active);
  app.pointer_released(x, pane.rect.y + 20);
  app.pointer_moved(x, pane.rect.bottom() - 10, /*left_button_held=*/false);
  EXPECT_NEAR(view.scroll_y, 36, 0.5);  // no drag, no scrolling
}

}  // namespace
}  // namespace brisvel
