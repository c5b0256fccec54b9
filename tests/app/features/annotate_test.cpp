// Annotating: tools, strokes and their preview, notes, markup of the selection, undo.
#include <gtest/gtest.h>

#include "app/app.h"
#include "fake_host.h"
#include "app/paint.h"
#include "gfx/recording_canvas.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

struct ToolsFixture : ::testing::Test, testing::AppHarness {
  ToolsFixture() { app.set_client(1000, 800, 1); }
  PointD client(float x, float y) { return on_page(x, y); }
  // A rectangle dragged from a to b, the button still held.
  void drag_rectangle_to(PointD a, PointD b) {
    app.run_command(command::kRectangle);
    app.pointer_pressed(a.x, a.y);
    app.pointer_moved(b.x, b.y);
  }
};

TEST_F(ToolsFixture, ToolsNeedAnEditableDocumentAndToggle) {
  open_ready("/d/a.pdf", 3, 0xFFFFFFFF & ~0x28u);
  app.run_command(command::kPen);
  EXPECT_EQ(app.command_context().tool_command, 0u);
  EXPECT_EQ(app.toast(), std::optional<std::string>(std::string(
                             tr("이 문서는 암호로 이 작업이 제한되어 있습니다",
                                "This document is restricted from this action by a password"))));
  app.tabs()[0]->permissions = 0x20;  // annotating alone is enough
  app.key_pressed(KeyInput{'R', 0, false, 0, u"r"});
  EXPECT_EQ(app.command_context().tool_command, command::kRectangle);
  EXPECT_TRUE(command_state(command::kRectangle, app.command_context()).checked);
  app.key_pressed(KeyInput{'R', 0, false, 0, u"r"});
  EXPECT_EQ(app.command_context().tool_command, 0u);
  app.run_command(command::kPen);
  app.key_pressed(KeyInput{key::kEscape, 0, false, 0, {}});
  EXPECT_EQ(app.command_context().tool_command, 0u);
}

TEST_F(ToolsFixture, StrokesBecomeAnnotationsInDisplayPoints) {
  open_ready();
  app.run_command(command::kPen);
  drag({client(100, 100), client(100.2f, 100.1f), client(150, 120), client(200, 180)});
  auto inks = requests_of<AddAnnotation>();
  ASSERT_EQ(inks.size(), 1u);
  EXPECT_EQ(inks[0].kind, AnnotationKind::Ink);
  const auto& ink = std::get<Ink>(inks[0].payload);
  ASSERT_EQ(ink.points.size(), 3u);  // the 0.3-point wobble is dropped
  EXPECT_NEAR(ink.points.back().x, 200, 1);
  EXPECT_NEAR(ink.points.back().y, 180, 1);

  app.run_command(command::kEllipse);
  drag({client(300, 300), client(250, 350), client(220, 400)});  // dragged up-left
  drag({client(10, 10), client(11, 40)});                          // too narrow: dropped
  auto shapes = requests_of<AddAnnotation>();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].variant, 1);  // ellipse
  const RectF r = std::get<Shape>(shapes[0].payload).rect;
  EXPECT_NEAR(r.x, 220, 1);
  EXPECT_NEAR(r.y, 300, 1);
  EXPECT_NEAR(r.w, 80, 1);
  EXPECT_NEAR(r.h, 100, 1);
}

TEST_F(ToolsFixture, ALostReleaseSendsNothing) {
  open_ready();
  const PointD b = client(200, 200);
  drag_rectangle_to(client(100, 100), b);
  EXPECT_TRUE(app.gesture());
  app.pointer_moved(b.x, b.y, /*left_button_held=*/false);
  EXPECT_FALSE(app.gesture());
  app.pointer_released(b.x, b.y);
  EXPECT_TRUE(requests_of<AddAnnotation>().empty());
}

TEST_F(ToolsFixture, AClickReadsTheNoteAndTheNoteToolAsksForText) {
  open_ready();
  const PointD p = client(40, 50);
  app.pointer_pressed(p.x, p.y);
  app.pointer_released(p.x + 1, p.y);
  auto queries = requests_of<QueryAnnotationNote>();
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_NEAR(queries[0].at.x, 40, 1);
  deliver(AnnotationNote{"remember this"});
  EXPECT_EQ(app.toast(), std::optional<std::string>("remember this"));

  app.run_command(command::kNote);
  app.pointer_pressed(p.x, p.y);
  ASSERT_TRUE(app.prompt());
  app.text_typed(u"메모");
  app.key_pressed(KeyInput{key::kReturn, 0, false, 0, {}});
  auto notes = requests_of<AddAnnotation>();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, AnnotationKind::Note);
  EXPECT_EQ(std::get<Note>(notes[0].payload).text, "메모");
  EXPECT_EQ(notes[0].color, (Rgb{255, 193, 7}));
}

// The page point of a press is clamped to the page, so a press in the gap
// between pages or beside a page would otherwise draw on the page's edge.
TEST_F(ToolsFixture, APressOffThePageStartsNoStrokeAndAsksForNoNote) {
  open_ready();
  app.set_zoom_factor(0.5);
  const TabView& view = app.tabs()[0]->view;
  const Pane pane = app.panes().front();
  const auto& rects = view.layout.rects;
  ASSERT_GT(rects[1].y, rects[0].bottom() + 2);
  ASSERT_GT(rects[0].x, 2);
  // Where the gap below page 0 and the margin left of it are now: a drag off
  // the page may pan the view.
  const auto off_page = [&] {
    const PointD origin{pane.rect.x - view.scroll_x, pane.rect.y - view.scroll_y};
    return std::vector<PointD>{
        {origin.x + rects[0].x + rects[0].w / 2, origin.y + (rects[0].bottom() + rects[1].y) / 2},
        {origin.x + rects[0].x / 2, origin.y + rects[0].y + rects[0].h / 2}};
  };
  for (CommandId tool : {command::kPen, command::kRectangle, command::kNote}) {
    app.run_command(tool);
    for (size_t where = 0; where < 2; ++where) {
      const PointD off = off_page()[where];
      app.pointer_pressed(off.x, off.y);
      EXPECT_FALSE(app.prompt()) << tool;
      EXPECT_NE(app.cursor_at(off.x + 60, off.y + 60), Cursor::Cross) << tool;
      app.pointer_moved(off.x + 60, off.y + 60);
      app.pointer_released(off.x + 60, off.y + 60);
    }
    app.run_command(tool);  // put it down again
  }
  EXPECT_TRUE(requests_of<AddAnnotation>().empty());
  // On the page itself the same tools still work.
  app.run_command(command::kNote);
  const PointD on = client(40, 50);
  app.pointer_pressed(on.x, on.y);
  EXPECT_TRUE(app.prompt());
}

TEST_F(ToolsFixture, MarkupCoversTheSelectionPageByPage) {
  open_ready();
  // Without a selection the markup commands are greyed, but their keys say why.
  const std::string hint(tr("먼저 글자를 끌어서 선택하세요", "Drag over some text to select it first"));
  for (char32_t letter : {U'H', U'U', U'K'}) {
    app.show_toast("earlier");
    const char16_t typed = char16_t(letter - U'A' + U'a');
    app.key_pressed(KeyInput{int(letter), 0, false, 0, std::u16string(1, typed)});
    EXPECT_EQ(app.toast(), std::optional<std::string>(hint)) << char(letter);
  }
  for (CommandId id : {command::kHighlight, command::kUnderline, command::kStrikethrough})
    EXPECT_FALSE(command_state(id, app.command_context()).enabled);
  EXPECT_TRUE(requests_of<AddAnnotation>().empty());
  for (uint32_t page : {0u, 1u}) {
    PageTextLoaded text{1, page, {U'a', U'b'}, {CharBox{10, 10, 5, 8}, CharBox{15, 10, 5, 8}}};
    deliver(text);
  }
  app.tabs()[0]->text.selection = TextSelection{true, TextPos{0, 1}, TextPos{1, 0}};
  app.key_pressed(KeyInput{'U', 0, false, 0, u"u"});
  auto marks = requests_of<AddAnnotation>();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].page, 0u);
  EXPECT_EQ(marks[1].page, 1u);
  EXPECT_EQ(marks[0].variant, 1);  // underline
  EXPECT_EQ(marks[0].color, (Rgb{229, 57, 53}));
  EXPECT_EQ(std::get<MarkupRects>(marks[0].payload).rects.size(), 1u);
  EXPECT_FALSE(app.tabs()[0]->text.selection.active);
}

TEST_F(ToolsFixture, UndoFollowsTheEnginesDepth) {
  open_ready();
  EXPECT_FALSE(command_state(command::kUndo, app.command_context()).enabled);
  deliver(DocumentChanged{1, true, 1, std::nullopt, 0});
  app.key_pressed(KeyInput{'Z', modifier::kControl, false, 0, {}});
  EXPECT_EQ(requests_of<Undo>().size(), 1u);
  EXPECT_EQ(app.window_title(), "a.pdf* - brisvel");
}

TEST_F(ToolsFixture, TheStrokeIsPreviewedWhileDragging) {
  open_ready();
  drag_rectangle_to(client(100, 100), client(200, 150));
  RecordingCanvas canvas;
  paint_frame(app, canvas, FrameSize{1000, 800, 1});
  const auto stroke = std::find_if(canvas.calls.begin(), canvas.calls.end(), [](const std::string& c) {
    return c.rfind("stroke (", 0) == 0 && c.find("#E53935 w1.5") != std::string::npos;
  });
  ASSERT_NE(stroke, canvas.calls.end());
  EXPECT_NE(std::find_if(stroke, canvas.calls.end(),
                         [](const std::string& c) { return c.find("4x4) #E53935@0.60") != std::string::npos; }),
            canvas.calls.end());
}

// Esc puts the tool down mid-stroke: the stroke is dropped, not sent at the
// release; the pointer's shape follows the gesture, not what lies under it.
TEST_F(ToolsFixture, LeavingTheToolDropsTheStrokeAndTheCursorFollowsTheGesture) {
  open_ready();
  const PointD a = client(100, 100), b = client(200, 200);
  EXPECT_EQ(app.cursor_at(a.x, a.y), Cursor::Arrow);
  app.run_command(command::kEllipse);
  EXPECT_EQ(app.cursor_at(a.x, a.y), Cursor::Cross);
  app.pointer_pressed(a.x, a.y);
  app.pointer_moved(b.x, b.y);
  // Over the toolbar the stroke still owns the pointer.
  EXPECT_EQ(app.cursor_at(10, 50), Cursor::Cross);
  app.key_pressed(KeyInput{key::kEscape, 0, false, 0, {}});
  EXPECT_FALSE(app.gesture());
  EXPECT_EQ(app.cursor_at(a.x, a.y), Cursor::Arrow);
  app.pointer_released(b.x, b.y);
  EXPECT_TRUE(requests_of<AddAnnotation>().empty());

  // A double click under a tool selects no word.
  deliver(PageTextLoaded{1, 0, {U'a', U'b'}, {CharBox{100, 100, 5, 8}, CharBox{105, 100, 5, 8}}});
  app.run_command(command::kPen);
  const PointD word = client(102, 104);
  app.pointer_double_clicked(word.x, word.y);
  EXPECT_FALSE(app.tabs()[0]->text.selection.active);
}

}  // namespace
}  // namespace brisvel
