/*
 * Exercises the engine's document session through the DirectEngine harness: opening plain,
 * encrypted, form and empty files, closing and reopening by doc id, rendering pages and tiles,
 * refusing items it cannot draw, previews, batched page sizes and reloading from bytes. SetUp
 * writes the fixture PDFs into a temporary directory before each test. Each test then sends
 * requests to e_.engine and reads what it emitted from e_.events(). The render helper expects at
 * most one event per item, so an empty result means the engine stayed silent. Pixels are four
 * bytes each, in b, g, r, x order.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "direct_engine.h"
#include "engine/render.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

using fixtures::FixtureDocument;
using fixtures::FixturePage;
using fixtures::TempDir;
namespace fs = std::filesystem;

// Counts this process's open descriptors by listing /proc/self/fd. Tests compare a count taken
// before opening with one taken after closing, to see that the file handle was released. The
// iterator's own descriptor is present in both counts, so it cancels out.
size_t open_fd_count() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"),
                                           fs::directory_iterator{}));
}

struct Pixel {
  uint8_t b, g, r, x;
};
// Rows are `width` pixels with no padding, and y counts from the top. For example, with width 200,
// (10, 290) starts at byte (290*200+10)*4 = 232040. The size_t cast keeps y*width from overflowing
// 32 bits.
Pixel pixel_at(const Pixels& pixels, uint32_t width, uint32_t x, uint32_t y) {
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}
// Red allows some tolerance because smoothing may shift channels, while white must match exactly.
bool is_red(Pixel p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool is_white(Pixel p) { return p.r == 255 && p.g == 255 && p.b == 255; }

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    // Page 0: 200 x 300 with a red square in its bottom-left corner; page 1 the
    // same page turned a quarter clockwise.
    const std::string red_square = fixtures::filled_rect(0, 0, 50, 50, 1, 0, 0);
    FixtureDocument doc;
    doc.pages.push_back({200, 300, 0, red_square + fixtures::text_at(20, 200, 24, "Hello")});
    doc.pages.push_back({200, 300, 90, red_square});
    fixtures::write_file(dir_ / "text.pdf", fixtures::make_pdf(doc));
    // Writes an encrypted copy with a user and an owner password. The ASSERT stops the test here
    // if qpdf could not produce it.
    ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "text.pdf", dir_ / "enc_user.pdf", "u", "o"));

    FixtureDocument form;
    form.pages.push_back({200, 300, 0, ""});
    // The field rectangle is in PDF units with y measured upward. On a 300-high page, y 200..240
    // is 60..100 from the top, which is what DrawsFormFields checks.
    form.text_field_rect = {20, 200, 180, 240};
    fixtures::write_file(dir_ / "form.pdf", fixtures::make_pdf(form));
    // A document with no pages, used to check that opening reports an empty size list rather than
    // failing.
    fixtures::write_file(dir_ / "nopages.pdf", fixtures::make_pdf(FixtureDocument{}));

    FixtureDocument letter;
    letter.pages.push_back({612, 792, 0, ""});
    // A 612 x 792 page, used by the preview test to check scaling to a fixed height.
    fixtures::write_file(dir_ / "letter.pdf", fixtures::make_pdf(letter));
  }

  DocumentOpened open(DocId doc, const std::string& name,
                      std::optional<std::string> password = std::nullopt) {
    return e_.only<DocumentOpened>(OpenDocument{dir_ / name, password, doc});
  }

  // Returns nullopt when the engine emitted nothing for the item. Otherwise it returns the single
  // event, and std::get throws if that event is not a PageRendered.
  std::optional<PageRendered> render(const RenderItem& item) {
    e_.engine->render(item);
    auto events = e_.events();
    if (events.empty()) return std::nullopt;
    EXPECT_EQ(events.size(), 1u);
    return std::get<PageRendered>(std::move(events[0]));
  }

  TempDir dir_;
  testing::DirectEngine e_;
};

TEST_F(Session, OpensAndReportsPagesPermissionsAndForm) {
  DocumentOpened opened = open(1, "text.pdf");
  EXPECT_EQ(opened.doc, 1u);
  ASSERT_EQ(opened.page_sizes.size(), 2u);
  EXPECT_EQ(opened.page_sizes[0], (PageSize{200, 300}));
  // Page 1 carries a 90-degree /Rotate, so its width and height are swapped.
  EXPECT_EQ(opened.page_sizes[1], (PageSize{300, 200}));  // as displayed
  // An unencrypted document reports every permission bit set.
  EXPECT_EQ(opened.permissions, 0xFFFFFFFFu);
  EXPECT_FALSE(opened.has_form);
  EXPECT_TRUE(open(2, "form.pdf").has_form);
  EXPECT_TRUE(open(3, "nopages.pdf").page_sizes.empty());
}

TEST_F(Session, PasswordRoundTripOnTheSameDocId) {
  // The first try without a password and the try with a wrong one both fail with needs_password,
  // and the right password then opens under the same doc id 4.
  OpenFailed first = e_.only<OpenFailed>(OpenDocument{dir_ / "enc_user.pdf", std::nullopt, 4});
  EXPECT_TRUE(first.needs_password);
  EXPECT_EQ(first.doc, 4u);
  OpenFailed wrong = e_.only<OpenFailed>(OpenDocument{dir_ / "enc_user.pdf", "nope", 4});
  EXPECT_TRUE(wrong.needs_password);
  EXPECT_EQ(open(4, "enc_user.pdf", "u").page_sizes.size(), 2u);
  // The encrypted file reports a narrower mask than the all-ones of a plain document.
  EXPECT_EQ(e_.engine->document(4)->permissions(), 0xFFFFFFFCu);

  // A missing file fails without asking for a password.
  OpenFailed missing = e_.only<OpenFailed>(OpenDocument{dir_ / "none.pdf", std::nullopt, 5});
  EXPECT_FALSE(missing.needs_password);
}

TEST_F(Session, CloseReleasesEverythingAndUnknownDocsAreIgnored) {
  const size_t before = open_fd_count();
  open(1, "form.pdf");
  // A page is rendered first, so closing must release render state as well as the file.
  ASSERT_TRUE(render({1, 0, 200, 300, 0, 0, 200, 300, 0}));
  e_.engine->handle(CloseDocument{1});
  // Closing an id that was never opened emits nothing.
  e_.engine->handle(CloseDocument{99});
  EXPECT_TRUE(e_.events().empty());
  EXPECT_EQ(e_.engine->document(1), nullptr);
  EXPECT_EQ(open_fd_count(), before);
  // A render item for a closed document gets no answer at all.
  EXPECT_FALSE(render({1, 0, 200, 300, 0, 0, 200, 300, 0}));
  // Requests about a document that is gone do nothing (see dispatch_test).
  e_.engine->handle(Undo{1});
  e_.engine->handle(QueryAnnotationNote{1, 0, {10, 10}});
  e_.engine->handle(StartFind{{1}, "Hello", 1, 0});
  EXPECT_TRUE(e_.events().empty());
}

TEST_F(Session, ReopeningTheSameDocIdClosesTheOldEntry) {
  const size_t before = open_fd_count();
  open(1, "text.pdf");
  open(1, "form.pdf");
  EXPECT_TRUE(e_.engine->document(1)->has_form());
  e_.engine->handle(CloseDocument{1});
  // Only one close was sent, so getting back to the starting count proves the second open released
  // text.pdf's handle.
  EXPECT_EQ(open_fd_count(), before);
}

TEST_F(Session, RendersPixelsWhereThePageHasThem) {
  open(1, "text.pdf");
  auto full = render({1, 0, 200, 300, 0, 0, 200, 300, 7});
  ASSERT_TRUE(full);
  EXPECT_EQ(full->item.flag, 7);
  ASSERT_EQ(full->pixels.size(), 200u * 300 * 4);
  // Pixel (10, 290) lies near the bottom of the 300-high page, inside the 50 x 50 square drawn
  // from the bottom-left.
  EXPECT_TRUE(is_red(pixel_at(full->pixels, 200, 10, 290)));  // bottom-left
  EXPECT_TRUE(is_white(pixel_at(full->pixels, 200, 190, 10)));
  // Every fourth byte is 0xFF, so the bitmap is fully opaque.
  for (size_t i = 3; i < full->pixels.size(); i += 4) ASSERT_EQ(full->pixels[i], 0xFF);

  // A tile equals the same crop of the whole page. Glyph edges may be smoothed a
  // little differently in a tile, so channels may differ slightly; a wrong clip
  // sign or offset moves the red square and the text by whole pixels.
  auto tile = render({1, 0, 200, 300, 30, 60, 100, 240, 0});
  ASSERT_TRUE(tile);
  int worst = 0;
  for (uint32_t y = 0; y < 240; ++y)
    for (uint32_t x = 0; x < 100; ++x)
      for (int c = 0; c < 4; ++c)
        worst = std::max(worst, std::abs(int(tile->pixels[(y * 100 + x) * 4 + c]) -
                                         int(full->pixels[((y + 60) * 200 + x + 30) * 4 + c])));
  EXPECT_LE(worst, 32);
  // Tile pixel (10, 230) is full-page pixel (40, 290), inside the square. Tile pixel (25, 230)
  // below is (55, 290), just right of it.
  EXPECT_TRUE(is_red(pixel_at(tile->pixels, 100, 10, 230)));
  EXPECT_TRUE(is_white(pixel_at(tile->pixels, 100, 25, 230)));

  // The page's own /Rotate applies: the bottom-left square shows at the top-left.
  auto turned = render({1, 1, 300, 200, 0, 0, 300, 200, 0});
  ASSERT_TRUE(turned);
  // Turning the page clockwise moves the bottom-left corner to the top-left.
  EXPECT_TRUE(is_red(pixel_at(turned->pixels, 300, 10, 10)));
  EXPECT_TRUE(is_white(pixel_at(turned->pixels, 300, 10, 190)));
}

TEST_F(Session, AnswersItemsItCannotRenderWithNoPixels) {
  open(1, "text.pdf");
  // The cases are zero bitmap width, zero height, a width of 16385, a height of 16385, a huge clip
  // offset, and a page past the end. Each one gets an answer with empty pixels that echoes the
  // item unchanged.
  const RenderItem cases[] = {
      {1, 0, 200, 300, 0, 0, 0, 300, 0},
      {1, 0, 200, 300, 0, 0, 200, 0, 0},
      {1, 0, 20000, 300, 0, 0, 16385, 300, 0},
      {1, 0, 200, 20000, 0, 0, 200, 16385, 0},
      {1, 0, 200, 300, 0x80000000u, 0, 200, 300, 0},
      {1, 5, 200, 300, 0, 0, 200, 300, 0},  // no such page
  };
  for (const auto& item : cases) {
    auto answer = render(item);
    ASSERT_TRUE(answer) << item.bitmap_width;
    EXPECT_TRUE(answer->pixels.empty());
    EXPECT_EQ(answer->item, item);
  }
  // An item of a document closed since it was planned waits for nobody.
  EXPECT_FALSE(render({2, 0, 200, 300, 0, 0, 200, 300, 0}));
}

TEST_F(Session, PagesThatPdfiumRefusesAreAnsweredAsFailed) {
  // Page 1 is a /Template kid: counted, but FPDF_LoadPage refuses it.
  FixtureDocument with_template;
  with_template.pages.push_back({200, 300, 0, fixtures::filled_rect(0, 0, 50, 50, 1, 0, 0)});
  FixturePage template_kid{200, 300, 0, ""};
  template_kid.template_kid = true;
  with_template.pages.push_back(template_kid);
  fixtures::write_file(dir_ / "template.pdf", fixtures::make_pdf(with_template));
  // The only counted "page" is the /Pages node itself.
  FixtureDocument self_listing;
  self_listing.pages_list_themselves = true;
  fixtures::write_file(dir_ / "self.pdf", fixtures::make_pdf(self_listing));

  // The template kid is counted, so the document reports two page sizes.
  ASSERT_EQ(open(1, "template.pdf").page_sizes.size(), 2u);
  auto good = render({1, 0, 200, 300, 0, 0, 200, 300, 0});
  ASSERT_TRUE(good);
  EXPECT_EQ(good->pixels.size(), 200u * 300 * 4);
  // Flag 3 must come back unchanged in the failed answer.
  const RenderItem refused{1, 1, 200, 300, 0, 0, 200, 300, 3};
  auto failed = render(refused);
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->pixels.empty());
  EXPECT_EQ(failed->item, refused);

  // The self-listing document counts one page, but rendering that page fails.
  ASSERT_EQ(open(2, "self.pdf").page_sizes.size(), 1u);
  auto self = render({2, 0, 200, 300, 0, 0, 200, 300, 0});
  ASSERT_TRUE(self);
  EXPECT_TRUE(self->pixels.empty());
}

TEST_F(Session, DrawsFormFieldsWithTheirHighlight) {
  open(1, "form.pdf");
  auto page = render({1, 0, 200, 300, 0, 0, 200, 300, 0});
  ASSERT_TRUE(page);
  // Inside the field (x 20..180, y 60..100 from the top) the highlight tints white.
  EXPECT_FALSE(is_white(pixel_at(page->pixels, 200, 100, 80)));
  EXPECT_TRUE(is_white(pixel_at(page->pixels, 200, 100, 200)));
}

TEST_F(Session, PreviewsFirstPagesAndNeverHangs) {
  e_.engine->preview({dir_ / "letter.pdf", 3, 200});
  fixtures::write_file(dir_ / "img.png", "\x89PNG\r\n\x1a\n");
  // Opening a FIFO blocks until a writer appears, and the preview must still answer.
  ASSERT_EQ(mkfifo((dir_ / "fifo.pdf").c_str(), 0600), 0);
  e_.engine->preview({dir_ / "img.png", 4, 200});
  e_.engine->preview({dir_ / "fifo.pdf", 5, 200});
  auto events = e_.events();
  ASSERT_EQ(events.size(), 3u);
  const auto& letter = std::get<RecentPreview>(events[0]);
  EXPECT_EQ(letter.flag, 3);
  // The Letter page is scaled to height 200: 612 * 200 / 792 = 154.5, which is reported as 155.
  // Events arrive in request order.
  EXPECT_EQ(letter.width, 155u);
  EXPECT_EQ(letter.height, 200u);
  EXPECT_EQ(letter.pixels.size(), 155u * 200 * 4);
  // The PNG and the FIFO each get a preview of zero size with no pixels.
  for (int i : {1, 2}) {
    const auto& empty = std::get<RecentPreview>(events[i]);
    EXPECT_TRUE(empty.pixels.empty());
    EXPECT_EQ(empty.width, 0u);
    EXPECT_EQ(empty.height, 0u);
  }
}

TEST_F(Session, LongDocumentsGetTheirSizesInBatches) {
  FixtureDocument doc;
  // Widths cycle 100..106 with i % 7.
  for (int i = 0; i < 2000; ++i) doc.pages.push_back({100.0f + i % 7, 200, 0, ""});
  fixtures::write_file(dir_ / "long.pdf", fixtures::make_pdf(doc));
  DocumentOpened opened = open(1, "long.pdf");
  ASSERT_EQ(opened.page_sizes.size(), 2000u);
  // Page 300 is really 106 wide, but the opening report gives it page 0's size until its batch
  // arrives.
  EXPECT_EQ(opened.page_sizes[300], opened.page_sizes[0]);

  std::vector<PageSizesChanged> batches;
  // Batches are read until the background work reports no sizes pending.
  while (e_.engine->background().sizes_pending) {
    e_.engine->read_size_batch();
    for (auto& event : e_.events()) batches.push_back(std::get<PageSizesChanged>(std::move(event)));
  }
  // Every size first, then the rotations of the first pages, without sizes.
  ASSERT_EQ(batches.size(), 8u);
  const PageSizesChanged rotations = batches.back();
  batches.pop_back();
  ASSERT_TRUE(rotations.rotations);
  EXPECT_EQ(rotations.rotations->size(), kReportedRotations);
  EXPECT_TRUE(rotations.sizes.empty());
  for (size_t i = 0; i < batches.size(); ++i) {
    EXPECT_FALSE(batches[i].rotations);
    EXPECT_EQ(batches[i].first_page, 256u * (i + 1));
    EXPECT_EQ(batches[i].doc, 1u);
  }
  // The last batch covers pages 1792..1999, which is 208 sizes.
  EXPECT_EQ(batches.back().sizes.size(), 2000u - 1792u);
  // Batch 0 starts at page 256, so index 44 is page 300, whose width is 100 + 6.
  EXPECT_EQ(batches[0].sizes[44].w, 100.0f + 300 % 7);  // page 300
}

TEST_F(Session, ReloadKeepsTheDocumentWhenTheBytesAreBad) {
  open(1, "text.pdf");
  auto before = render({1, 0, 200, 300, 0, 0, 200, 300, 0});
  // Bytes that do not load return a failure with a message and a cause. The old document stays
  // open and renders the same pixels.
  auto failed = e_.engine->reload(1, {'n', 'o', 'p', 'e'});
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message, std::string(tr("파일을 저장하지 못했습니다", "Could not save the file")));
  // PDFium's reason stays with the failure for diagnostics.
  EXPECT_EQ(failed->cause, "the bytes do not load; PDFium error 3 (format)");
  auto after = render({1, 0, 200, 300, 0, 0, 200, 300, 0});
  ASSERT_TRUE(before && after);
  EXPECT_EQ(before->pixels, after->pixels);

  const std::string form = fixtures::read_file(dir_ / "form.pdf");
  // Good bytes return nothing and replace the entry in place, here with the one-page form
  // document.
  EXPECT_FALSE(e_.engine->reload(1, std::vector<uint8_t>(form.begin(), form.end())));
  DocumentEntry* entry = e_.engine->document(1);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->has_form());
  EXPECT_EQ(entry->page_count(), 1u);
  EXPECT_TRUE(render({1, 0, 200, 300, 0, 0, 200, 300, 0}));
  // Reloading doc 2, which is not open, returns a failure.
  EXPECT_TRUE(e_.engine->reload(2, std::vector<uint8_t>(form.begin(), form.end())));
}

}  // namespace
}  // namespace brisvel
