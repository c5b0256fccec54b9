// Redaction: the page becomes a picture with the area blacked out, nothing of
// what it held reaches the saved file, the other pages stay as they were, and
// a failure leaves the page untouched.
#include <gtest/gtest.h>

#include "direct_engine.h"
#include "engine/ops/redact.h"
#include "engine/ops/save.h"
#include "fixtures/command.h"
#include "fixtures/pdf_writer.h"
#include "forms_fixture.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

TEST(RedactPicture, TwoHundredPixelsPerInchAtMostFiveThousandOnTheLongerSide) {
  // Each side is points * 200 / 72 rounded, and both shrink together when the longer side would
  // pass 5000. A4 gives 2338.6, so 2339, and 1654. The poster's 3000 points would need 8333, so
  // that side is held at 5000 and the other at 2000 / 3000 of it, 3333. A tiny page still gets 1 x
  // 1.
  const struct {
    double w, h;
    uint32_t width, height;
  } cases[] = {
      {595.276, 841.89, 1654, 2339},  // A4
      {2000, 3000, 3333, 5000},       // a poster
      {0.1, 0.1, 1, 1},               // never empty
  };
  for (const auto& c : cases) {
    const RedactPicture picture = redact_picture(c.w, c.h);
    EXPECT_EQ(picture.width, c.width) << c.w;
    EXPECT_EQ(picture.height, c.height) << c.h;
  }
}

TEST(RedactPixelBox, OnePixelWiderOnEverySideAndClampedToThePicture) {
  // The cases show the leading 2 acting as pixels per page unit; the picture is 100 by 50 pixels.
  const RedactPicture picture{2, 100, 50};
  // Edges are scaled by 2, floored and ceiled outward, widened by a pixel, then clamped, with
  // exclusive ends. For example, 10..15 becomes 20..30 and then 19..31; 10.2..15.2 becomes
  // 20.4..30.4 and then 19..32; and 45 + 10 reaches 110 and is clamped to 100.
  const struct {
    RectF rect;
    PixelBox box;
  } cases[] = {
      {{10, 10, 5, 5}, {19, 19, 31, 31}},
      {{10.2f, 10.2f, 5, 5}, {19, 19, 32, 32}},    // partly covered pixels are covered
      {{0, 0, 5, 5}, {0, 0, 11, 11}},              // at the top-left edge
      {{45, 20, 10, 10}, {89, 39, 100, 50}},       // past the bottom-right edge
      {{-10, -10, 300, 300}, {0, 0, 100, 50}},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_pixel_box(c.rect, picture), c.box) << c.rect.x;
}

TEST(BlackOut, OnlyTheBoxTurnsBlackAndEveryPixelBecomesOpaque) {
  const RedactPicture picture{1, 4, 3};
  // A 4 by 3 picture at 4 bytes per pixel, with every byte 0x80 so any change shows.
  Pixels pixels(4 * 3 * 4, 0x80);
  // The box's ends are exclusive: x 1 to 3 and y 1 to 2 cover only pixels 1 and 2 of row 1.
  black_out(pixels, picture, PixelBox{1, 1, 3, 2});
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 4; ++x) {
      const uint8_t* p = pixels.data() + (y * 4 + x) * 4;
      const bool inside = y == 1 && (x == 1 || x == 2);
      EXPECT_EQ(p[0], inside ? 0 : 0x80) << x << "," << y;
      // Alpha becomes 0xFF outside the box too, so the whole picture turns opaque.
      EXPECT_EQ(p[3], 0xFF);
    }
}

class Redaction : public ::testing::Test {
 protected:
  // Each test starts with secret.pdf open as document 1.
  void SetUp() override {
    fixtures::write_file(dir_ / "secret.pdf", testing::secret_pdf());
    e_.only<DocumentOpened>(OpenDocument{dir_ / "secret.pdf", std::nullopt, 1});
  }
  const pdfium::PdfiumLibrary& lib() { return e_.engine->lib(); }
  // pdftotext numbers pages from 1, so index page is passed as page + 1 for both the first and
  // last page, which extracts that page alone.
  std::string text_of(const fs::path& file, int page) {
    const std::string p = std::to_string(page + 1);
    return fixtures::run_command("pdftotext -f " + p + " -l " + p + " '" + file.string() +
                                 "' -")
        .output;
  }
  // Saves document 1 through SaveAs and fails the test on a Failure outcome; the path is returned
  // either way.
  fs::path save(const char* name) {
    const fs::path out = dir_ / name;
    const ToolOutcome outcome = run_save_as(*e_.engine, SaveAs{1, out});
    EXPECT_FALSE(std::holds_alternative<Failure>(outcome));
    return out;
  }

  fixtures::TempDir dir_;
  testing::DirectEngine e_;
};

TEST_F(Redaction, NothingOfTheRedactedPageReachesTheSavedFile) {
  // The file saved before redaction supplies the second page's text for comparison.
  const fs::path before = save("before.pdf");
  e_.engine->handle(Redact{1, 0, RectF{10, 30, 150, 30}});
  const auto events = e_.events();
  ASSERT_EQ(events.size(), 1u);
  const auto& changed = std::get<DocumentChanged>(events[0]);
  EXPECT_EQ(changed.page, 0u);
  // Redaction leaves no undo step behind.
  EXPECT_EQ(changed.undo_depth, 0u);

  const fs::path after = save("after.pdf");
  EXPECT_EQ(text_of(after, 0).find("SECRET"), std::string::npos) << text_of(after, 0);
  const std::string everything = testing::uncompressed(after);
  // None of the page's text, thumbnail, private data or the field named secretfield may remain
  // anywhere in the file.
  for (const char* marker : {"SECRET", "/Thumb", "/PieceInfo", "secretfield"})
    EXPECT_EQ(everything.find(marker), std::string::npos) << marker;
  // The page is one picture and nothing else.
  EXPECT_EQ(fixtures::count_of(everything, "/Subtype /Image"), 1u);
  // Only the field named kept survives, with its value intact.
  EXPECT_EQ(testing::field_values(after), (std::map<std::string, std::string>{{"kept", "KEEPVALUE"}}));
  // The other page is as it was.
  EXPECT_EQ(text_of(after, 1), text_of(before, 1));
  EXPECT_NE(text_of(after, 1).find("KEEP TEXT"), std::string::npos);
  // The kept value is still drawn as a Tj string in the saved content.
  EXPECT_NE(everything.find("(KEEPVALUE) Tj"), std::string::npos);
}

TEST_F(Redaction, ThePageHoldsOnlyThePictureAndUndoIsGone) {
  e_.engine->handle(AddAnnotation{1, 1, AnnotationKind::Shape, 0, Rgb{255, 0, 0},
                                  Shape{RectF{10, 10, 50, 50}, 1.5f}});
  // The annotation adds one undo step, which the redaction then takes away.
  ASSERT_EQ(e_.engine->undo_stacks().depth(1), 1u);
  e_.events();
  e_.engine->handle(Redact{1, 0, RectF{10, 30, 150, 30}});
  e_.events();
  EXPECT_EQ(e_.engine->undo_stacks().depth(1), 0u);
  FPDF_PAGE page = e_.engine->page(1, 0);
  ASSERT_NE(page, nullptr);
  // The picture is the only page object left, and the annotations are gone with the rest.
  EXPECT_EQ(lib().FPDFPage_CountObjects(page), 1);
  EXPECT_EQ(lib().FPDFPage_GetAnnotCount(page), 0);
  const PageTextLoaded text = e_.only<PageTextLoaded>(LoadPageText{1, 0});
  EXPECT_TRUE(text.chars.empty());
}

TEST_F(Redaction, TheRedactedPageIsFollowedThroughAPageMove) {
  e_.engine->handle(Redact{1, 0, RectF{10, 30, 150, 30}});
  // Page 0 moves to index 1 after redaction, so the saved file must find the redacted page at its
  // new position.
  e_.engine->handle(MovePage{1, 0, 1});
  e_.events();
  const fs::path after = save("moved.pdf");
  // The redacted page is second now; the first still shows its text.
  EXPECT_NE(text_of(after, 0).find("KEEP TEXT"), std::string::npos);
  const std::string everything = testing::uncompressed(after);
  EXPECT_EQ(everything.find("SECRET"), std::string::npos);
  EXPECT_EQ(everything.find("/Thumb"), std::string::npos);
}

// PDFium refuses to write the page's content: the page keeps everything it had.
TEST(RedactionFailure, ThePageIsLeftAsItWas) {
  // A copy of the test library whose FPDFPage_GenerateContent always reports failure, so the
  // redaction cannot write the page.
  auto failing = std::make_shared<pdfium::PdfiumLibrary>(*testing::pdfium_for_tests());
  failing->FPDFPage_GenerateContent = [](FPDF_PAGE) -> FPDF_BOOL { return 0; };
  auto channel = std::make_shared<EventChannel>();
  // The wake callback does nothing; events are read by draining the channel.
  EventSink sink{channel, [] {}};
  Engine engine(failing, sink);
  fixtures::TempDir dir;
  fixtures::write_file(dir / "secret.pdf", testing::secret_pdf());
  engine.handle(OpenDocument{dir / "secret.pdf", std::nullopt, 1});
  FPDF_PAGE page = engine.page(1, 0);
  ASSERT_NE(page, nullptr);
  const int objects = failing->FPDFPage_CountObjects(page);
  ASSERT_EQ(failing->FPDFPage_GetAnnotCount(page), 2);
  // The opening events are drained so the next drain holds only the redaction's.
  channel->drain();

  engine.handle(Redact{1, 0, RectF{10, 30, 150, 30}});
  const auto events = channel->drain();
  // The failure comes back as a single Notice, and the page keeps its object and annotation
  // counts.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<Notice>(events[0]));
  page = engine.page(1, 0);
  EXPECT_EQ(failing->FPDFPage_CountObjects(page), objects);
  EXPECT_EQ(failing->FPDFPage_GetAnnotCount(page), 2);
  // redacted_pages stays empty, so the failed attempt is not remembered.
  EXPECT_TRUE(engine.document(1)->redacted_pages().empty());
  // Saved as it was: the text is still there.
  const fs::path out = dir / "out.pdf";
  ASSERT_FALSE(std::holds_alternative<Failure>(run_save_as(engine, SaveAs{1, out})));
  EXPECT_NE(fixtures::run_command("pdftotext '" + out.string() + "' -").output.find("SECRET TEXT"),
            std::string::npos);
}

}  // namespace
}  // namespace brisvel
