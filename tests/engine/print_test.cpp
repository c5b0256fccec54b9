/*
 * Tests printing in two parts. First, place_on_paper's fitting arithmetic is checked on its own.
 * Then the print job runs through the engine against RecordingTarget, a PrintTarget that logs
 * begin, new_page, end and abort and summarises each band it receives. The fixture writes three
 * 100 x 150 pt pages, each with a black bar of a different height. print() hands over whatever
 * target target_ holds at the time of the call, so a test can swap in a fresh target between jobs.
 */
#include "engine/ops/print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "direct_engine.h"
#include "engine/ops/save.h"
#include "engine/pdfium/handles.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

using fixtures::FixtureDocument;
using fixtures::TempDir;
namespace fs = std::filesystem;

// ---- Placement --------------------------------------------------------------------------

TEST(PlaceOnPaper, FitsTruncatesAndCentres) {
  // Each case gives the printable area in pixels, the page in points, and the expected width,
  // height, x and y. For 2480 x 3508 and 595 x 842 the scale is min(2480/595, 3508/842) = 4.166,
  // so the height fills 3508 and the width is 2478, with x = (2480 - 2478) / 2 = 1. For 101 x 51
  // and 10 x 10 the scale is 5.1, giving 51 x 51 at x = (101 - 51) / 2 = 25.
  const struct {
    uint32_t area_w, area_h;
    float w, h;
    PrintPlacement expected;
  } cases[] = {
      // Truncation, not rounding: 2478.93 gives 2478 and so x = 1.
      {2480, 3508, 595, 842, {2478, 3508, 1, 0}},
      // Landscape on portrait paper is scaled down, never turned.
      {2480, 3508, 842, 595, {2480, 1752, 0, 878}},
      {4960, 7016, 842, 595, {4960, 3504, 0, 1756}},
      // A page without size gives nothing to draw, in the middle.
      {2480, 3508, 0, 0, {0, 0, 1240, 1754}},
      {101, 51, 10, 10, {51, 51, 25, 0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(place_on_paper(c.area_w, c.area_h, c.w, c.h), c.expected)
        << c.area_w << "x" << c.area_h << " " << c.w << "x" << c.h;
}

// ---- The job against a recording printer -------------------------------------------------

struct Band {
  int32_t x, y;
  uint32_t width, height;
  // any_dark is set when some pixel has all three channels below 128.
  bool any_dark;
  bool any_colour;  // a pixel whose blue, green and red differ
};

class RecordingTarget final : public PrintTarget {
 public:
  uint32_t area_w = 400, area_h = 600;
  bool begin_ok = true;
  bool grey = false;
  int fail_new_page_at = -1;  // the page number (from 2) whose new_page fails

  std::vector<std::string> calls;
  std::string document_name;
  std::vector<std::vector<Band>> pages;

  // A failed begin opens no page, so pages stays empty and the only record left is the call
  // itself.
  bool begin(const std::string& name) override {
    calls.push_back("begin");
    document_name = name;
    if (begin_ok) pages.emplace_back();
    return begin_ok;
  }
  uint32_t width_px() const override { return area_w; }
  uint32_t height_px() const override { return area_h; }
  bool grayscale() const override { return grey; }
  bool new_page() override {
    calls.push_back("new_page");
    // pages.size() counts the pages begun so far, so size + 1 is the number of the page this call
    // starts. With fail_new_page_at = 2, the first new_page fails.
    if (static_cast<int>(pages.size()) + 1 == fail_new_page_at) return false;
    pages.emplace_back();
    return true;
  }
  // Checks that the buffer holds exactly w x h pixels of four bytes each, then scans it. Bands are
  // not logged in calls; they are only appended to the current page.
  bool draw_band(int32_t x, int32_t y, uint32_t w, uint32_t h,
                 std::span<const uint8_t> bgrx) override {
    EXPECT_EQ(bgrx.size(), static_cast<size_t>(w) * h * 4);
    bool dark = false, colour = false;
    for (size_t i = 0; i + 2 < bgrx.size(); i += 4) {
      if (bgrx[i] < 128 && bgrx[i + 1] < 128 && bgrx[i + 2] < 128) dark = true;
      if (bgrx[i] != bgrx[i + 1] || bgrx[i + 1] != bgrx[i + 2]) colour = true;
    }
    pages.back().push_back({x, y, w, h, dark, colour});
    return true;
  }
  bool end() override {
    calls.push_back("end");
    return true;
  }
  void abort() override { calls.push_back("abort"); }
};

std::string could_not_print() { return std::string(tr("인쇄하지 못했습니다", "Could not print")); }

class Print : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three pages 100 x 150 pt, each with a black bar whose height tells it apart.
    FixtureDocument doc;
    // The bars are 10, 20 and 30 pt tall, drawn up from the bottom edge.
    for (int i = 1; i <= 3; ++i)
      doc.pages.push_back({100, 150, 0, fixtures::filled_rect(0, 0, 100, 10.0f * i, 0, 0, 0)});
    fixtures::write_file(dir_ / "bars.pdf", fixtures::make_pdf(doc));
  }

  void open(DocId doc, const fs::path& path, std::optional<std::string> password = {}) {
    EXPECT_EQ(e_.only<DocumentOpened>(OpenDocument{path, password, doc}).doc, doc);
  }

  ToolFinished print(DocId doc, std::vector<uint32_t> pages) {
    return e_.only<ToolFinished>(
        RunTool{PrintDocument{doc, std::move(pages), dir_ / "bars.pdf", target_}, 9});
  }

  static bool sent(const ToolFinished& finished) {
    const auto* files = std::get_if<std::vector<fs::path>>(&finished.result);
    // A successful print job returns an empty list of written files.
    return files && files->empty();
  }
  static std::string message(const ToolFinished& finished) {
    const auto* text = std::get_if<Message>(&finished.result);
    return text ? *text : std::string("(success)");
  }

  // Rows of the page that hold black, counted over its bands.
  static uint32_t dark_band_rows(const std::vector<Band>& bands) {
    uint32_t rows = 0;
    for (const Band& band : bands)
      if (band.any_dark) rows += band.height;
    return rows;
  }

  TempDir dir_;
  testing::DirectEngine e_;
  std::shared_ptr<RecordingTarget> target_ = std::make_shared<RecordingTarget>();
};

TEST_F(Print, PagesInListOrderDuplicatesAgainFittedAndCentred) {
  open(1, dir_ / "bars.pdf");
  // Indices are zero-based, so this prints page 3, then page 1 twice. Three pages mean two
  // new_page calls after begin.
  const ToolFinished finished = print(1, {2, 0, 0});
  EXPECT_TRUE(sent(finished)) << message(finished);
  EXPECT_EQ(target_->document_name, (dir_ / "bars.pdf").string());
  EXPECT_EQ(target_->calls,
            (std::vector<std::string>{"begin", "new_page", "new_page", "end"}));
  ASSERT_EQ(target_->pages.size(), 3u);
  // 100 x 150 pt into 400 x 600 px: k = 4, the page fills the area exactly.
  for (const auto& bands : target_->pages) {
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands.front().x, 0);
    EXPECT_EQ(bands.front().y, 0);
    EXPECT_EQ(bands.front().width, 400u);
  }
  // Page 3's bar reaches into the first band, page 1's stays in the last.
  EXPECT_EQ(dark_band_rows(target_->pages[0]), 600u);
  EXPECT_EQ(dark_band_rows(target_->pages[1]), 88u);
  EXPECT_EQ(dark_band_rows(target_->pages[2]), 88u);
}

TEST_F(Print, BandsCoverThePageAndNeverExceedTheBandHeight) {
  open(1, dir_ / "bars.pdf");
  target_->area_w = 500;
  target_->area_h = 1500;
  // The 200 pages cycle through indices 0, 1 and 2.
  std::vector<uint32_t> pages(200);
  for (uint32_t i = 0; i < pages.size(); ++i) pages[i] = i % 3;
  ASSERT_TRUE(sent(print(1, pages)));
  ASSERT_EQ(target_->pages.size(), 200u);
  // 100 x 150 pt into 500 x 1500: k = 5, a 500 x 750 page 375 px down.
  for (const auto& bands : target_->pages) {
    EXPECT_EQ(bands.size(), 2u);
    // The bands must follow one another with no gap or overlap, from the page's top at 375 to its
    // bottom at 1125.
    uint32_t next_y = 375;
    for (const Band& band : bands) {
      EXPECT_LE(band.height, kPrintBandRows);
      EXPECT_EQ(band.y, static_cast<int32_t>(next_y));
      EXPECT_EQ(band.x, 0);
      next_y += band.height;
    }
    EXPECT_EQ(next_y, 375u + 750u);
  }
}

TEST_F(Print, AGreyPrinterGetsGreyPixels) {
  FixtureDocument doc;
  doc.pages.push_back({100, 150, 0, fixtures::filled_rect(0, 0, 100, 150, 1, 0, 0)});
  fixtures::write_file(dir_ / "red.pdf", fixtures::make_pdf(doc));
  open(1, dir_ / "red.pdf");
  ASSERT_TRUE(sent(print(1, {0})));
  ASSERT_FALSE(target_->pages[0].empty());
  // On a colour target, the all-red page shows colour.
  EXPECT_TRUE(target_->pages[0][0].any_colour);

  // A fresh target for the grey run; print() picks it up from target_.
  target_ = std::make_shared<RecordingTarget>();
  target_->grey = true;
  ASSERT_TRUE(sent(print(1, {0})));
  for (const Band& band : target_->pages.at(0)) EXPECT_FALSE(band.any_colour);
}

TEST_F(Print, NothingListedPrintsNothingAndStartsNothing) {
  open(1, dir_ / "bars.pdf");
  // An empty page list succeeds without even calling begin.
  EXPECT_TRUE(sent(print(1, {})));
  EXPECT_TRUE(target_->calls.empty());
}

TEST_F(Print, DeviceFailuresAbortWithCouldNotPrint) {
  open(1, dir_ / "bars.pdf");
  target_->begin_ok = false;
  EXPECT_EQ(message(print(1, {0})), could_not_print());
  // A failed begin is not followed by abort.
  EXPECT_EQ(target_->calls, std::vector<std::string>{"begin"});

  target_ = std::make_shared<RecordingTarget>();
  target_->fail_new_page_at = 2;
  EXPECT_EQ(message(print(1, {0, 1, 2})), could_not_print());
  // The new_page that starts page 2 fails, abort follows, and end never comes.
  EXPECT_EQ(target_->calls, (std::vector<std::string>{"begin", "new_page", "abort"}));
}

TEST_F(Print, AnUnloadablePageIsLeftOutButNoPageAtAllIsAFailure) {
  FixtureDocument doc;
  doc.pages.push_back({100, 150, 0, ""});
  doc.pages_list_themselves = true;  // page 2 never loads
  fixtures::write_file(dir_ / "broken.pdf", fixtures::make_pdf(doc));
  open(1, dir_ / "broken.pdf");
  // Of indices 1, 0 and 1, both 1s are dropped, leaving only page 0, so no new_page is called.
  EXPECT_TRUE(sent(print(1, {1, 0, 1})));
  EXPECT_EQ(target_->pages.size(), 1u);
  EXPECT_EQ(target_->calls, (std::vector<std::string>{"begin", "end"}));

  target_ = std::make_shared<RecordingTarget>();
  // When every listed page fails to load, the job calls begin and then aborts.
  EXPECT_EQ(message(print(1, {1, 1})), could_not_print());
  EXPECT_EQ(target_->calls, (std::vector<std::string>{"begin", "abort"}));
}

TEST_F(Print, NeedsThePrintPermission) {
  // --print=none takes away the print permission, and the refusal comes before the target is
  // touched.
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "bars.pdf", dir_ / "noprint.pdf", "u", "o",
                                          {"--print=none"}));
  open(1, dir_ / "noprint.pdf", "u");
  EXPECT_EQ(message(print(1, {0})),
            std::string(tr("이 문서는 암호로 이 작업이 제한되어 있습니다",
                           "This document is restricted from this action by a password")));
  EXPECT_TRUE(target_->calls.empty());
  EXPECT_EQ(message(print(2, {0})), message(print(1, {0})));  // not open at all
}

// A filled-in field must come out on paper: the job prints from a flattened copy.
TEST_F(Print, FilledFormFieldsPrint) {
  FixtureDocument form;
  form.pages.push_back({200, 300, 0, ""});
  // The field spans x 20 to 180 and y 200 to 240 in user space, so (60, 220) lies inside it.
  form.text_field_rect = {20, 200, 180, 240};
  fixtures::write_file(dir_ / "form.pdf", fixtures::make_pdf(form));
  // The form is opened with a password so the copy must also lose its security.
  ASSERT_TRUE(
      fixtures::encrypt_with_qpdf(dir_ / "form.pdf", dir_ / "form_locked.pdf", "u", "o"));
  open(1, dir_ / "form_locked.pdf", "u");
  DocumentEntry* entry = e_.engine->document(1);
  ASSERT_TRUE(entry && entry->form());
  const pdfium::PdfiumLibrary& lib = e_.engine->lib();
  FPDF_FORMHANDLE form_handle = entry->form()->handle.get();
  FPDF_PAGE page = e_.engine->page(1, 0);
  ASSERT_TRUE(page);
  // Click into the field (PDF user space) and type.
  lib.FORM_OnLButtonDown(form_handle, page, 0, 60, 220);
  lib.FORM_OnLButtonUp(form_handle, page, 0, 60, 220);
  for (char c : std::string("WWWWWWWW")) lib.FORM_OnChar(form_handle, page, c, 0);
  // Killing focus ends the edit, so the typed text is committed before printing.
  lib.FORM_ForceToKillFocus(form_handle);

  target_->area_w = 200;
  target_->area_h = 300;
  ASSERT_TRUE(sent(print(1, {0})));
  ASSERT_EQ(target_->pages.size(), 1u);
  // Dark rows show that some of the filled field reached paper, since the page has no content
  // stream of its own.
  EXPECT_GT(dark_band_rows(target_->pages[0]), 0u);
  // The open document is not flattened by printing.
  EXPECT_NE(entry->form(), nullptr);
  // FPDFPage_HasFormFieldAtPoint gives -1 where there is no field, so the field must still exist
  // on the open document.
  EXPECT_NE(lib.FPDFPage_HasFormFieldAtPoint(form_handle, e_.engine->page(1, 0), 60, 220), -1);
}

// Saving without security must give a file that opens without a password;
// a build that took the flag for something else would keep the encryption.
TEST_F(Print, ACopyWithoutSecurityOpensWithoutThePassword) {
  ASSERT_TRUE(fixtures::encrypt_with_qpdf(dir_ / "bars.pdf", dir_ / "locked.pdf", "u", "o"));
  open(1, dir_ / "locked.pdf", "u");
  const pdfium::PdfiumLibrary& lib = e_.engine->lib();
  // kSaveRemoveSecurity asks saved_bytes for a copy without encryption. The copy is then reloaded
  // from memory with no password.
  BytesOrFailure bytes =
      saved_bytes(lib, e_.engine->document(1)->document(), pdfium::kSaveRemoveSecurity);
  ASSERT_TRUE(std::holds_alternative<Bytes>(bytes));
  const Bytes& copy = std::get<Bytes>(bytes);
  pdfium::DocumentHandle reloaded(&lib, lib.FPDF_LoadMemDocument64(copy.data(), copy.size(),
                                                                   nullptr));
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(lib.FPDF_GetPageCount(reloaded.get()), 3);
  // A negative revision means PDFium found no security handler.
  EXPECT_LT(lib.FPDF_GetSecurityHandlerRevision(reloaded.get()), 0);
}

}  // namespace
}  // namespace brisvel
