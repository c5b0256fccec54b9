// Page changes in place: moving a page and cropping, with their undo.
#include "engine/ops/pages_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "i18n/tr.h"
#include "pages_fixture.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;
using fixtures::FixtureDocument;
using fixtures::TempDir;

// Returns the string tr picks from the pair, so expected notices match the language the tests run
// in.
std::string text(std::string_view korean, std::string_view english) {
  return std::string(tr(korean, english));
}

TEST(PagesPure, CropRectanglesAreHeldToThePage) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const PageSize page{300, 400};
  struct Case {
    const char* name;
    RectF rect;
    std::optional<CropCorners> expected;
  } cases[] = {
      {"inside", {10, 20, 100, 50}, CropCorners{10, 20, 110, 70}},
      {"partly outside is held to the edges", {-20, 350, 400, 100}, CropCorners{0, 350, 300, 400}},
      {"a start past the page is held one point inside", {350, 0, 10, 10}, std::nullopt},
      {"1.5 points wide is skipped", {10, 10, 1.5f, 100}, std::nullopt},
      {"2 points wide is kept", {10, 10, 2, 100}, CropCorners{10, 10, 12, 110}},
      {"NaN x is taken as its bound", {kNan, 10, 50, 50}, CropCorners{0, 10, 300, 60}},
      {"NaN height is taken as its bound", {10, 10, 50, kNan}, CropCorners{10, 10, 60, 400}},
      {"infinite size reaches the page edge", {10, 10, kInf, kInf}, CropCorners{10, 10, 300, 400}},
      {"minus infinity leaves nothing", {-kInf, 10, 50, 50}, std::nullopt},
      {"negative size leaves nothing", {100, 100, -50, 50}, std::nullopt},
  };
  // Corners are x0, y0, x1, y1, so {10, 20, 100, 50} gives 10..110 by 20..70. Each corner is held
  // to the page, with NaN taking the bound of its side. A result less than two points wide is
  // dropped: a start of 350 is held to 299, leaving 299..300, one point. Minus infinity sends both
  // x corners to 0, leaving no width.
  for (const Case& c : cases) EXPECT_EQ(clamp_crop(c.rect, page), c.expected) << c.name;
}

class PagesEdit : public ::testing::Test {
 protected:
  // Opens a.pdf as kDoc without loading a page or reporting rotations. It then drives
  // read_size_batch until the background has no sizes pending, at most ten turns, and expects a
  // single PageSizesChanged showing that P2 carries a quarter turn.
  void SetUp() override {
    fixtures::write_file(dir_ / "a.pdf", fixtures::make_pdf(testing::three_marked_pages()));
    const DocumentOpened opened =
        e_.only<DocumentOpened>(OpenDocument{dir_ / "a.pdf", std::nullopt, kDoc});
    // The first page is not kept waiting for the others: their rotations
    // follow from the background, one page a turn.
    EXPECT_TRUE(opened.rotations.empty());
    EXPECT_EQ(e_.engine->document(kDoc)->loaded_pages(), 0u);
    std::vector<EngineEvent> later;
    for (int turn = 0; turn < 10 && e_.engine->background().sizes_pending; ++turn) {
      e_.engine->read_size_batch();
      for (auto& event : e_.events()) later.push_back(std::move(event));
    }
    ASSERT_EQ(later.size(), 1u);
    const auto* report = std::get_if<PageSizesChanged>(&later[0]);
    ASSERT_TRUE(report && report->rotations);
    EXPECT_EQ(*report->rotations, (std::vector<uint8_t>{0, 1, 0}));
    lib_ = testing::pdfium_for_tests();
  }

  std::vector<std::u32string> texts() { return testing::open_page_texts(e_, kDoc, 3); }
  int annotations_on(uint32_t page) {
    FPDF_PAGE loaded = e_.engine->page(kDoc, page);
    // -1 tells an unloadable page apart from a page with no annotations.
    return loaded ? lib_->FPDFPage_GetAnnotCount(loaded) : -1;
  }
  std::vector<float> crop_box(uint32_t page) {
    std::vector<float> box(4);
    FPDF_PAGE loaded = e_.engine->page(kDoc, page);
    // Empty when the page does not load, or when FPDFPage_GetCropBox finds no /CropBox of the
    // page's own.
    if (!loaded || !lib_->FPDFPage_GetCropBox(loaded, &box[0], &box[1], &box[2], &box[3]))
      return {};
    return box;
  }

  static constexpr DocId kDoc = 1;
  TempDir dir_;
  testing::DirectEngine e_;
  std::shared_ptr<const pdfium::PdfiumLibrary> lib_;
};

TEST_F(PagesEdit, UndoAfterAMoveRemovesTheAnnotationFromItsPage) {
  AddAnnotation highlight{kDoc, 2, AnnotationKind::Markup, 0, Rgb{255, 255, 0},
                          MarkupRects{{RectF{100, 100, 50, 20}}}};
  ASSERT_EQ(e_.only<DocumentChanged>(highlight).undo_depth, 1u);
  // Moving P1 from first to last gives P2, P3, P1. The move adds no undo step, since the depth
  // stays at the 1 from the highlight.
  const DocumentChanged moved = e_.only<DocumentChanged>(MovePage{kDoc, 0, 2});
  EXPECT_TRUE(moved.changed);
  EXPECT_EQ(moved.undo_depth, 1u);
  ASSERT_TRUE(moved.page_sizes);
  // P2 is displayed wide; P3 is wide itself.
  EXPECT_EQ(*moved.page_sizes,
            (std::vector<PageSize>{{400, 300}, {500, 250}, {300, 400}}));
  EXPECT_EQ(moved.rotations, (std::vector<uint8_t>{1, 0, 0}));  // P2 keeps its quarter turn
  EXPECT_EQ(texts(), (std::vector<std::u32string>{U"P2", U"P3", U"P1"}));
  EXPECT_EQ(annotations_on(1), 1);  // P3 took its highlight along

  EXPECT_EQ(e_.only<DocumentChanged>(Undo{kDoc}).undo_depth, 0u);
  // Undoing the highlight finds it on page 1, where it now is, and removes it, so no page is left
  // with an annotation.
  for (uint32_t page = 0; page < 3; ++page) EXPECT_EQ(annotations_on(page), 0) << page;
}

TEST_F(PagesEdit, AMoveOutsideTheDocumentChangesNothing) {
  const std::string could_not_move = text("쪽을 옮기지 못했습니다", "Could not move the page");
  // From 3, to 3, and 9 to 9 all fall outside pages 0 to 2.
  for (const MovePage& move : {MovePage{kDoc, 3, 0}, MovePage{kDoc, 0, 3}, MovePage{kDoc, 9, 9}})
    EXPECT_EQ(e_.only<Notice>(move).text, could_not_move) << move.from << " " << move.to;
  EXPECT_EQ(texts(), (std::vector<std::u32string>{U"P1", U"P2", U"P3"}));
}

TEST_F(PagesEdit, CropThenUndoRestoresTheBoxThePageShowed) {
  const DocumentChanged cropped =
      e_.only<DocumentChanged>(CropPages{kDoc, 0, RectF{10, 20, 100, 50}, false});
  EXPECT_EQ(cropped.undo_depth, 1u);
  ASSERT_TRUE(cropped.page_sizes);
  // In page space y0 = 400 - 20 - 50 = 330 and y1 = 400 - 20 = 380, so the stored box is 10, 330,
  // 110, 380 and the reported size is 100 by 50.
  EXPECT_EQ((*cropped.page_sizes)[0], (PageSize{100, 50}));
  EXPECT_EQ((*cropped.page_sizes)[2], (PageSize{500, 250}));  // only this page
  // Display y runs down from the top of the 400-point page.
  EXPECT_EQ(crop_box(0), (std::vector<float>{10, 330, 110, 380}));

  const DocumentChanged undone = e_.only<DocumentChanged>(Undo{kDoc});
  EXPECT_EQ(undone.undo_depth, 0u);
  EXPECT_EQ((*undone.page_sizes)[0], (PageSize{300, 400}));
  // The page had no /CropBox: its media box is written back.
  EXPECT_EQ(crop_box(0), (std::vector<float>{0, 0, 300, 400}));
}

TEST_F(PagesEdit, CropEveryPageHoldsTheRectangleToEachPage) {
  const DocumentChanged cropped =
      e_.only<DocumentChanged>(CropPages{kDoc, 0, RectF{250, 0, 1000, 100}, true});
  ASSERT_TRUE(cropped.page_sizes);
  // The rectangle starts 250 across on each page and is held to each page's displayed width: 300
  // leaves 50, P2 turned to 400 wide leaves 150, and 500 leaves 250.
  EXPECT_EQ(*cropped.page_sizes,
            (std::vector<PageSize>{{50, 100}, {150, 100}, {250, 100}}));
  EXPECT_EQ(cropped.undo_depth, 1u);  // one step for every page
  e_.only<DocumentChanged>(Undo{kDoc});
  // Undo writes back the stored media boxes, unturned, so P2's box is 300 by 400 though it
  // displays as 400 by 300.
  EXPECT_EQ(crop_box(1), (std::vector<float>{0, 0, 300, 400}));
  EXPECT_EQ(crop_box(2), (std::vector<float>{0, 0, 500, 250}));
}

TEST_F(PagesEdit, CropThatLeavesNoPageReportsIt) {
  const std::string could_not_change =
      text("문서를 고치지 못했습니다", "Could not change the document");
  // The 1.5-point width is dropped on every page, so nothing is cropped, and page 3 does not
  // exist. Both give the same notice and leave no undo step.
  EXPECT_EQ(e_.only<Notice>(CropPages{kDoc, 0, RectF{10, 10, 1.5f, 100}, true}).text,
            could_not_change);
  EXPECT_EQ(e_.only<Notice>(CropPages{kDoc, 3, RectF{10, 10, 100, 100}, false}).text,
            could_not_change);
  EXPECT_EQ(e_.engine->undo_stacks().depth(kDoc), 0u);
  EXPECT_EQ(crop_box(0), std::vector<float>{});  // still no /CropBox of its own
}

TEST_F(PagesEdit, ARestrictedDocumentRefusesMoveAndCrop) {
  testing::write_restricted(dir_ / "a.pdf", dir_ / "restricted.pdf", "u", "o");
  e_.only<DocumentOpened>(OpenDocument{dir_ / "restricted.pdf", std::string("u"), 2});
  const std::string restricted = text("이 문서는 암호로 이 작업이 제한되어 있습니다",
                                      "This document is restricted from this action by a password");
  // A restricted document refuses both changes in place with the same notice, and its pages keep
  // their order.
  EXPECT_EQ(e_.only<Notice>(MovePage{2, 0, 1}).text, restricted);
  EXPECT_EQ(e_.only<Notice>(CropPages{2, 0, RectF{10, 10, 100, 100}, false}).text, restricted);
  EXPECT_EQ(testing::open_page_texts(e_, 2, 3),
            (std::vector<std::u32string>{U"P1", U"P2", U"P3"}));
}

}  // namespace
}  // namespace brisvel
