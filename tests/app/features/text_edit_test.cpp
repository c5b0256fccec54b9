// The live text box: its private undo, paste, caret moves, the frame and panel
// geometry, and the edit from the window with a fake engine.
#include <gtest/gtest.h>

#include <functional>

#include "app/app.h"
#include "app/paint.h"
#include "gfx/recording_canvas.h"
#include "app/features/text_edit/text_edit_buffer.h"
#include "app/features/text_edit/text_edit_feature.h"
#include "app/features/text_edit/text_edit_panel.h"
#include "fake_host.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

// Stops one display point apart on the line y = 10 (paragraph after paragraph
// further down), one per caret position of `text`.
std::vector<CaretStop> stops_for(std::u32string_view text) {
  std::vector<CaretStop> stops;
  float x = 0, y = 10;
  for (size_t i = 0; i <= text.size(); ++i) {
    stops.push_back({x, y, x, y - 8});
    if (i < text.size() && text[i] == U'\n') {
      x = 0, y += 12;
    } else {
      x += 1;
    }
  }
  return stops;
}

TextEditState state(SessionId session, std::u32string_view text, PointF click = {}) {
  (void)click;
  TextEditState s;
  s.session = session;
  s.text = to_utf8(text);
  s.size = 12;
  s.color = {20, 20, 20};
  s.stops = stops_for(text);
  return s;
}

TextEditBuffer ready_buffer(std::u32string_view text = U"", PointF click = {}) {
  TextEditBuffer buffer(1, 7, 0, click);
  buffer.apply_state(state(7, text));
  return buffer;
}

void type(TextEditBuffer& b, std::u32string_view text) {
  for (char32_t c : text) b.insert(std::u32string(1, c));
}

TEST(TextEditBuffer, UndoStepsFollowTypingRuns) {
  using Script = std::function<void(TextEditBuffer&)>;
  struct Case {
    const char* name;
    Script script;
    std::vector<std::u32string> after_each_undo;
  };
  const std::vector<Case> cases = {
      {"a run of typing is one step, also across caret moves",
       [](TextEditBuffer& b) {
         type(b, U"abc");
         b.key(key::kLeft, false, false, {});
         type(b, U"d");
       },
       {U""}},
      {"Enter starts a new step of its own",
       [](TextEditBuffer& b) {
         type(b, U"ab");
         b.key(key::kReturn, false, false, {});
         type(b, U"c");
       },
       {U"ab\n", U"ab", U""}},
      {"a pasted letter coalesces with typing",
       [](TextEditBuffer& b) {
         type(b, U"a");
         b.key('V', true, false, u"x");
         type(b, U"b");
       },
       {U""}},
      {"Backspace and Delete are steps",
       [](TextEditBuffer& b) {
         type(b, U"abc");
         b.key(key::kBackspace, false, false, {});
         b.key(key::kHome, false, false, {});
         b.key(key::kDelete, false, false, {});
       },
       {U"ab", U"abc", U""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextEditBuffer b = ready_buffer();
    c.script(b);
    for (const std::u32string& expected : c.after_each_undo) {
      ASSERT_TRUE(b.undo());
      EXPECT_EQ(b.text(), expected);
    }
    EXPECT_FALSE(b.undo());
  }
}

TEST(TextEditBuffer, StyleStepsAndTheHistoryLimit) {
  TextEditBuffer b = ready_buffer();
  b.set_size(4);
  b.set_size(b.size() - 1);  // stays 4, still a step
  EXPECT_FLOAT_EQ(b.size(), 4);
  EXPECT_EQ(b.undo_depth(), 2u);
  b.set_size(500);
  EXPECT_FLOAT_EQ(b.size(), kMaxEditSize);

  TextEditBuffer many = ready_buffer();
  for (int i = 0; i < 301; ++i) many.set_color(Rgb{uint8_t(i), 0, 0});
  int undone = 0;
  while (many.undo()) ++undone;
  EXPECT_EQ(undone, 300);
  EXPECT_EQ(many.color(), (Rgb{0, 0, 0}));  // the state after the first change
  ASSERT_TRUE(many.redo());
  many.set_color(Rgb{1, 2, 3});
  EXPECT_FALSE(many.redo());
}

TEST(TextEditBuffer, PasteAndTheLimits) {
  EXPECT_EQ(normalise_paste(u"x\r\ny\rz"), U"x\ny\nz");
  TextEditBuffer b = ready_buffer(U"ab");
  b.set_caret(1);
  b.paste(u"x\r\ny\u0007\rz");
  EXPECT_EQ(b.text(), U"ax\ny\nzb");
  EXPECT_EQ(b.caret(), 6u);
  TextEditBuffer full = ready_buffer();
  full.paste(std::u16string(6000, u'q'));
  EXPECT_EQ(full.text().size(), kMaxEditChars);
  // Every change goes to the engine whole.
  ASSERT_FALSE(full.outbox.empty());
  EXPECT_EQ(std::get<TextEditInput>(full.outbox.back()).text, std::string(kMaxEditChars, 'q'));

  TextEditBuffer waiting(1, 7, 0, {});
  waiting.insert(U"ignored");
  waiting.key(key::kReturn, false, false, {});
  EXPECT_TRUE(waiting.outbox.empty());
  EXPECT_EQ(waiting.text(), U"");
}

TEST(TextEditBuffer, CaretFromTheFirstStateAndVerticalMoves) {
  // The click lands nearest to position 3; later states keep the caret.
  TextEditBuffer b = ready_buffer(U"long line here\nshort\nanother long line", PointF{3.2f, 6});
  EXPECT_EQ(b.caret(), 3u);
  EXPECT_FALSE(b.apply_state(state(6, U"other session")));
  // Down from x 3 of the first line: position 3 of "short".
  b.key(key::kDown, false, false, {});
  EXPECT_EQ(b.caret(), 15u + 3u);
  // Up from the end of a long line lands on the shorter line's end.
  b.key(key::kEnd, true, false, {});
  b.key(key::kUp, false, false, {});
  EXPECT_EQ(b.caret(), 20u);
  // Up again from x 5: position 5 of the first line.
  b.key(key::kUp, false, false, {});
  EXPECT_EQ(b.caret(), 5u);
  b.key(key::kUp, false, false, {});
  EXPECT_EQ(b.caret(), 5u);  // nothing above the first line
  // Stops that no longer match the text fall back to the same column.
  TextEditState stale = state(7, U"ab");
  b.apply_state(stale);
  b.key(key::kHome, true, false, {});
  b.key(key::kRight, false, false, {});
  b.key(key::kDown, false, false, {});
  EXPECT_EQ(b.caret(), 16u);
}

TEST(TextEditBuffer, PressesWeighRowsThreeTimes) {
  const std::vector<CaretStop> stops = {{0, 10, 0, 0}, {10, 10, 10, 0}, {0, 30, 0, 20}};
  // Midpoints (0, 5), (10, 5) and (0, 25); equal distances go to the earliest.
  EXPECT_EQ(nearest_stop(stops, 5, 5), 0u);
  // From (10, 16) the stop straight above is nearer, until rows weigh thrice.
  EXPECT_EQ(nearest_stop(stops, 10, 16), 1u);
  EXPECT_EQ(nearest_stop(stops, 10, 16, 3), 2u);
  EXPECT_EQ(nearest_stop({}, 1, 1), std::nullopt);
}

TEST(TextEditPanel, Layout) {
  const double s = 1;
  // Room above: the panel sits 44 above the box.
  StylePanel above = layout_style_panel(Box{100, 200, 50, 20}, 60, 1000, s);
  EXPECT_TRUE(above.above);
  EXPECT_EQ(above.rect, (Box{100, 156, 568, 36}));
  ASSERT_EQ(above.items.size(), 15u);
  EXPECT_EQ(above.items.front().rect, (Box{106, 160, 170, 28}));
  EXPECT_EQ(above.items.back().rect.x + above.items.back().rect.w, 100 + 562);
  // Too near the chrome: below the box; kept inside the window.
  StylePanel below = layout_style_panel(Box{900, 100, 50, 20}, 60, 1000, s);
  EXPECT_FALSE(below.above);
  EXPECT_EQ(below.rect.y, 128);
  EXPECT_EQ(below.rect.x, 1000 - 568 - 4);
  EXPECT_EQ(layout_style_panel(Box{900, 300, 5, 5}, 60, 300, s).rect.x, 4);
  const PanelItem* swatch = panel_item_at(above, 106 + 270 + 24 * 2 + 1, 170);
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(swatch->kind, PanelItemKind::Swatch);
  EXPECT_EQ(swatch->swatch, 2);

  const std::vector<CaretStop> stops = {{10, 20, 10, 10}, {12, 20, 12, 10}};
  const auto box = text_box_rect(stops, 100, 50, 2, s);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->rect, (Box{116, 66, 48, 28}));  // at least 40 wide inside
  EXPECT_EQ(text_box_rect({}, 0, 0, 1, s), std::nullopt);

  EXPECT_EQ(size_label(10.5f), "11");
  EXPECT_EQ(size_label(9.5f), "10");
  EXPECT_EQ(size_label(12.0f), "12");
}

struct TextEditFixture : ::testing::Test, testing::AppHarness {
  TextEditFixture() { app.set_client(1000, 800, 1); }
  const TextEditFeature& feature() { return *app.feature<TextEditFeature>(); }
  void key(int code, uint32_t modifiers = 0, std::u16string text = {}) {
    app.key_pressed(KeyInput{code, modifiers, false, 0, std::move(text)});
  }
  // Opens a document, takes a tool and clicks on the page: the BeginTextEdit sent.
  BeginTextEdit begin(CommandId tool = command::kEditText, PointF at = {100, 100}) {
    if (app.tabs().empty()) open_ready("/d/a.pdf", 2);
    pushed();
    if (feature().tool() == TextEditFeature::Tool::None) app.run_command(tool);
    const PointD p = on_page(at.x, at.y);
    app.pointer_pressed(p.x, p.y);
    app.pointer_released(p.x, p.y);
    auto begun = requests_of<BeginTextEdit>();
    EXPECT_EQ(begun.size(), 1u);
    return begun.empty() ? BeginTextEdit{} : begun.back();
  }
};

TEST_F(TextEditFixture, TypingKeysAndCompositionReachTheBox) {
  const BeginTextEdit begun = begin(command::kAddText);
  EXPECT_TRUE(begun.add_text);
  // Nothing is taken before the engine's first state.
  key('A', 0, u"a");
  EXPECT_TRUE(requests_of<TextEditInput>().empty());
  EXPECT_TRUE(feature().busy());
  deliver(state(begun.session, U""));
  EXPECT_FALSE(feature().busy());
  key('A', 0, u"a");
  key('B', 0, u"b");
  // Waits for the engine's answers to both keys.
  EXPECT_TRUE(feature().busy());
  deliver(state(begun.session, U"a"));
  EXPECT_TRUE(feature().busy());
  deliver(state(begun.session, U"ab"));
  EXPECT_FALSE(feature().busy());
  app.composition_changed(u"\u314e", 1);
  EXPECT_EQ(feature().composition(), u"\u314e");
  // The composition never reaches the engine; its result does.
  app.text_typed(u"\ud55c");
  EXPECT_EQ(feature().composition(), u"");
  const auto inputs = requests_of<TextEditInput>();
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_EQ(inputs.back().text, "ab\xed\x95\x9c");
  EXPECT_EQ(inputs.back().doc, begun.doc);

  host.clipboard = u"x\r\ny";
  key('V', modifier::kControl);
  EXPECT_EQ(requests_of<TextEditInput>().back().text, "ab\xed\x95\x9cx\ny");
  key(key::kEscape);
  const auto ended = requests_of<EndTextEdit>();
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].commit, 0);
  EXPECT_EQ(feature().edit(), nullptr);
}

TEST_F(TextEditFixture, SessionsAreMatchedByTheirId) {
  const BeginTextEdit first = begin();
  deliver(state(first.session, U"old"));
  // A second click elsewhere commits the first edit before the next begins.
  const PointD far = on_page(400, 200);
  app.pointer_pressed(far.x, far.y);
  app.pointer_released(far.x, far.y);
  const auto sent = pushed();
  ASSERT_GE(sent.size(), 2u);
  ASSERT_TRUE(std::holds_alternative<EndTextEdit>(sent[0]));
  EXPECT_EQ(std::get<EndTextEdit>(sent[0]).commit, 1);
  ASSERT_TRUE(std::holds_alternative<BeginTextEdit>(sent[1]));
  const SessionId second = std::get<BeginTextEdit>(sent[1]).session;
  EXPECT_NE(second, first.session);
  // Answers of the first session change nothing now.
  deliver(state(first.session, U"stale"));
  ASSERT_NE(feature().edit(), nullptr);
  EXPECT_FALSE(feature().edit()->ready());
  deliver(TextEditClosed{first.session});
  EXPECT_NE(feature().edit(), nullptr);
  deliver(TextEditClosed{second});
  EXPECT_EQ(feature().edit(), nullptr);
}

TEST_F(TextEditFixture, UndoPastTheBoxCommitsAndUndoesTheMovedBlock) {
  for (bool drag : {false, true}) {
    SCOPED_TRACE(drag);
    const BeginTextEdit begun = begin();
    deliver(state(begun.session, U"word"));
    if (drag) {
      // Press inside the box (on its first stop) and drag it 40 pixels right.
      const auto box = feature().box();
      ASSERT_TRUE(box);
      const CaretSegment& s = box->stops[0];
      const double x = s.bottom_x, y = (s.bottom_y + s.top_y) / 2;
      this->drag({{x, y}, {x + 20, y}, {x + 40, y}});
      const auto moves = requests_of<TextEditCommand>();
      ASSERT_EQ(moves.size(), 1u);
      EXPECT_GT(moves[0].dx, 0);
      EXPECT_FLOAT_EQ(moves[0].dy, 0);
    }
    pushed();
    key('Z', modifier::kControl);
    const auto sent = pushed();
    ASSERT_EQ(sent.size(), drag ? 2u : 1u);
    EXPECT_EQ(std::get<EndTextEdit>(sent[0]).commit, 1);
    if (drag) {
      EXPECT_EQ(std::get<Undo>(sent[1]).doc, begun.doc);
    }
  }
}

TEST_F(TextEditFixture, PanelAndCommandsChangeTheStyle) {
  const BeginTextEdit begun = begin(command::kEditText, {100, 300});
  TextEditState first = state(begun.session, U"text");
  first.font_names = {"Times", "Courier"};
  deliver(first);
  // The panel is laid out in the window as painted.
  RecordingCanvas canvas;
  paint_frame(app, canvas, FrameSize{1000, 800, 1});
  const auto box = feature().box();
  ASSERT_TRUE(box);
  const StylePanel panel = feature().panel(box->rect);
  const PanelItem& red = panel.items[4 + 2];
  app.pointer_pressed(red.rect.x + 2, red.rect.y + 2);
  app.pointer_released(red.rect.x + 2, red.rect.y + 2);
  EXPECT_EQ(requests_of<TextEditInput>().back().color, kSwatchColours[2]);

  host.menu_answers = {CommandId(3)};
  app.run_command(command::kFontMenu);
  ASSERT_EQ(host.menus.size(), 1u);
  ASSERT_EQ(host.menus[0].items.size(), 3u);
  EXPECT_TRUE(host.menus[0].items[0].checked);
  EXPECT_EQ(requests_of<TextEditInput>().back().font_name, std::optional<std::string>("Courier"));

  host.colour_answers = {Rgb{1, 2, 3}};
  app.run_command(command::kColourDialog);
  EXPECT_EQ(requests_of<TextEditInput>().back().color, (Rgb{1, 2, 3}));
  // Any other command keeps the edit and ends it first.
  app.run_command(command::kZoomIn);
  EXPECT_EQ(requests_of<EndTextEdit>().size(), 1u);
  EXPECT_EQ(feature().edit(), nullptr);
}

}  // namespace
}  // namespace brisvel
