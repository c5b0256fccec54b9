// Stamping from the window: the position pop-up and the stamp prompt, what
// Enter sends, the insert-image tool from its dialog to its drag, and the
// refusals on a restricted document.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/features/stamps/stamp_prompt.h"
#include "app/features/stamps/stamps_feature.h"
#include "app/paint.h"
#include "fake_host.h"
#include "gfx/recording_canvas.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

// The expected labels go through tr, so they match whichever language the build shows.
std::string text(std::string_view korean, std::string_view english) {
  return std::string(tr(korean, english));
}

struct StampsFixture : ::testing::Test, testing::AppHarness {
  StampsFixture() { app.set_client(1000, 800, 1); }
  void enter() { app.key_pressed(KeyInput{key::kReturn, 0, false, 0, {}}); }
  const StampsFeature& stamps() { return *app.feature<StampsFeature>(); }
};

TEST(StampPrompt, EachPositionSendsItsKindOfStamp) {
  struct Case {
    uint8_t position;
    Stamp stamp;
  };
  // Positions 0 to 5 give page numbers carrying that position, 6 gives a header, and 7 and 9 give
  // a watermark.
  const Case cases[] = {
      {0, PageNumbers{"t", 0}}, {4, PageNumbers{"t", 4}}, {5, PageNumbers{"t", 5}},
      {6, Header{"t"}},         {7, Watermark{"t"}},      {9, Watermark{"t"}},
  };
  for (const Case& c : cases) {
    const AddText sent = stamp_request(PromptStampText{3, c.position, "t"});
    EXPECT_EQ(sent.doc, 3u);
    ASSERT_EQ(sent.stamp.index(), c.stamp.index()) << int(c.position);
    if (auto* numbers = std::get_if<PageNumbers>(&sent.stamp)) {
      EXPECT_EQ(numbers->position, std::get<PageNumbers>(c.stamp).position);
    }
  }
  const MenuModel menu = stamp_position_menu();
  ASSERT_EQ(menu.items.size(), 6u);
  // Menu commands are numbered 1 to 6, one above the position they stand for.
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(menu.items[i].command, i + 1);
  EXPECT_EQ(menu.items[0].label, text("아래 가운데", "Bottom centre"));
  EXPECT_EQ(menu.items[5].label, text("위 오른쪽", "Top right"));
}

TEST_F(StampsFixture, PageNumbersAskThePositionThenTheFormat) {
  open_ready("/d/a.pdf", 3);
  pushed();
  // Command 3 maps to position 2, as checked below.
  host.menu_answers = {CommandId(3)};  // bottom right
  app.run_command(command::kPageNumbers);
  ASSERT_EQ(host.menus.size(), 1u);
  ASSERT_TRUE(app.prompt());
  // The format prompt opens prefilled with "{n} / {N}"; Enter sends it as it is.
  EXPECT_EQ(app.prompt()->input, U"{n} / {N}");
  enter();
  const auto sent = requests_of<AddText>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].doc, app.tabs()[0]->doc_id);
  const auto& numbers = std::get<PageNumbers>(sent[0].stamp);
  EXPECT_EQ(numbers.position, 2);
  EXPECT_EQ(numbers.format, "{n} / {N}");
  // Once the request is sent, the toast shows the working message.
  EXPECT_EQ(app.toast(), std::optional<std::string>(text("작업 중…", "Working…")));

  // The pop-up dismissed: no prompt.
  host.menu_answers = {std::nullopt};
  app.run_command(command::kPageNumbers);
  EXPECT_FALSE(app.prompt());
}

TEST_F(StampsFixture, HeaderAndWatermarkSendTrimmedTextAndBlankSendsNothing) {
  open_ready("/d/a.pdf", 3);
  pushed();
  app.run_command(command::kWatermark);
  ASSERT_TRUE(app.prompt());
  // Text that is only spaces closes the prompt without a request.
  app.text_typed(u"   ");
  enter();
  EXPECT_FALSE(app.prompt());
  EXPECT_TRUE(requests_of<AddText>().empty());

  app.run_command(command::kHeader);
  // Surrounding spaces are trimmed; the inner space and the {n} placeholder are kept.
  app.text_typed(u"  Draft {n}  ");
  enter();
  const auto sent = requests_of<AddText>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::get<Header>(sent[0].stamp).text, "Draft {n}");
}

TEST_F(StampsFixture, TheImageToolPlacesTheChosenFileOnce) {
  open_ready("/d/a.pdf", 3);
  pushed();
  // Cancelled dialog: no tool.
  app.run_command(command::kInsertImage);
  EXPECT_FALSE(stamps().pending_image());
  EXPECT_EQ(app.command_context().tool_command, 0u);

  host.open_answers = {{fs::path("/pics/sign.png")}};
  app.run_command(command::kInsertImage);
  EXPECT_EQ(app.command_context().tool_command, command::kInsertImage);
  // A slip smaller than 8 points each way sends nothing, and the tool goes.
  drag({on_page(100, 100), on_page(105, 150)});
  EXPECT_TRUE(requests_of<InsertImage>().empty());
  EXPECT_FALSE(stamps().pending_image());

  host.open_answers = {{fs::path("/pics/sign.png")}};
  app.run_command(command::kInsertImage);
  // Dragged up and to the left, the drag still gives a rectangle at x 100, y 200 that is 200 wide
  // and 50 tall.
  drag({on_page(300, 250), on_page(100, 200)});  // dragged up-left
  const auto sent = requests_of<InsertImage>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].image, fs::path("/pics/sign.png"));
  EXPECT_EQ(sent[0].page, 0u);
  EXPECT_NEAR(sent[0].rect.x, 100, 1);
  EXPECT_NEAR(sent[0].rect.y, 200, 1);
  EXPECT_NEAR(sent[0].rect.w, 200, 1);
  EXPECT_NEAR(sent[0].rect.h, 50, 1);
  EXPECT_EQ(app.command_context().tool_command, 0u);
  // One image per choice: a second drag is no insertion.
  drag({on_page(100, 100), on_page(300, 300)});
  EXPECT_TRUE(requests_of<InsertImage>().empty());
}

TEST_F(StampsFixture, TheImageRectangleIsOutlinedAndEscDropsTheTool) {
  open_ready("/d/a.pdf", 3);
  host.open_answers = {{fs::path("/pics/sign.png")}};
  app.run_command(command::kInsertImage);
  const PointD a = on_page(100, 100), b = on_page(300, 250);
  app.pointer_pressed(a.x, a.y);
  app.pointer_moved(b.x, b.y);
  RecordingCanvas canvas;
  // The canvas records draw calls as strings. Exactly one call should carry the red 1.5-wide
  // outline of the rectangle being dragged.
  paint_frame(app, canvas, FrameSize{1000, 800, 1});
  const auto outlines = std::count_if(canvas.calls.begin(), canvas.calls.end(),
                                      [](const std::string& c) {
                                        return c.find("#E53935 w1.5") != std::string::npos;
                                      });
  EXPECT_EQ(outlines, 1);
  // Esc before the release drops the tool, so the release sends nothing.
  app.key_pressed(KeyInput{key::kEscape, 0, false, 0, {}});
  app.pointer_released(b.x, b.y);
  EXPECT_TRUE(requests_of<InsertImage>().empty());
  EXPECT_FALSE(stamps().pending_image());
}

TEST_F(StampsFixture, ARestrictedDocumentIsToldAndAsksNothing) {
  // Every permission bit is set except 0x8.
  open_ready("/d/a.pdf", 3, 0xFFFFFFFF & ~0x8u);
  const auto restricted = text("이 문서는 암호로 이 작업이 제한되어 있습니다",
                               "This document is restricted from this action by a password");
  for (CommandId id : {command::kPageNumbers, command::kHeader, command::kWatermark,
                       command::kInsertImage}) {
    app.run_command(id);
    EXPECT_EQ(app.toast(), restricted) << id;
    EXPECT_FALSE(app.prompt()) << id;
  }
  // No position pop-up was ever shown.
  EXPECT_TRUE(host.menus.empty());
  EXPECT_FALSE(stamps().pending_image());
}

}  // namespace
}  // namespace brisvel
