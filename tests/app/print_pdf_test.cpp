// Printing through a real Qt printer into a PDF file, so the whole path from
// the job to the device is checked without a printer: pages, their order, and
// where each lands on the paper, measured on the printed output.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/shell/qt_print_target.h"
#include "engine/ops/print.h"
#include "engine/pdfium/handles.h"
#include "engine/render.h"
#include "engine/direct_engine.h"
#include "fixtures/pdf_writer.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

using fixtures::FixtureDocument;
using fixtures::TempDir;
namespace fs = std::filesystem;

// Builds a high-resolution Qt printer that writes a PDF to `output` on A4 portrait, with unequal
// left, top, right and bottom margins of 10, 20, 30 and 40 points. If the printable area were
// taken from the wrong side, the measured boxes would shift.
std::unique_ptr<QPrinter> pdf_printer(const fs::path& output) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString(output.string()));
  printer->setPageSize(QPageSize(QPageSize::A4));
  printer->setPageOrientation(QPageLayout::Portrait);
  printer->setPageMargins(QMarginsF(10, 20, 30, 40), QPageLayout::Point);
  return printer;
}

// A rectangle in PDF points with y growing downwards, as the pixels are scanned; all zero stands
// for a page with no dark pixel.
struct BoxPt {
  double x = 0, y = 0, w = 0, h = 0;
};

// The dark part of each page of `pdf` in points, rendered at four pixels per point.
std::vector<BoxPt> dark_boxes(const pdfium::PdfiumLibrary& lib, const std::string& pdf,
                              std::vector<FS_SIZEF>& sizes) {
  std::vector<BoxPt> boxes;
  // Parses the printed bytes from memory; a file that cannot be read gives no boxes, which the
  // count assertion in the test then catches.
  pdfium::DocumentHandle document(&lib, lib.FPDF_LoadMemDocument64(pdf.data(), pdf.size(), nullptr));
  if (!document) return boxes;
  for (int i = 0; i < lib.FPDF_GetPageCount(document.get()); ++i) {
    FS_SIZEF size{};
    lib.FPDF_GetPageSizeByIndexF(document.get(), i, &size);
    sizes.push_back(size);
    pdfium::PageHandle page(&lib, lib.FPDF_LoadPage(document.get(), i));
    constexpr double kScale = 4;
    // An A4 page of about 595.3 by 841.9 points becomes 2381 by 3367 pixels, because the cast
    // drops the fraction.
    const auto w = static_cast<uint32_t>(size.width * kScale),
               h = static_cast<uint32_t>(size.height * kScale);
    // A failed render drops every box, so the test fails on the count instead of comparing partial
    // results.
    auto pixels = render_page_area(lib, page.get(), nullptr, {w, h, 0, 0, int(w), int(h)}, 0);
    if (!pixels) return {};
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const uint8_t* p = &(*pixels)[(static_cast<size_t>(y) * w + x) * 4];
        // A pixel counts as dark when each of its first three bytes is below 128, so the black
        // fixture pages qualify and white paper does not.
        if (p[0] < 128 && p[1] < 128 && p[2] < 128) {
          left = std::min(left, int(x));
          right = std::max(right, int(x));
          top = std::min(top, int(y));
          bottom = std::max(bottom, int(y));
        }
      }
    // Pixel bounds are inclusive, hence the +1: columns 40 to 839 give 800 pixels, which is 200
    // points at four pixels per point.
    boxes.push_back(right < 0 ? BoxPt{}
                              : BoxPt{left / kScale, top / kScale, (right - left + 1) / kScale,
                                      (bottom - top + 1) / kScale});
  }
  return boxes;
}

class PrintToPdf : public ::testing::Test {
 protected:
  // Writes two all-black pages, then opens the file in the direct engine as document 1 and expects
  // a DocumentOpened reply; the print jobs below refer to that document.
  void SetUp() override {
    // Page 1 landscape, page 2 portrait, each entirely black.
    FixtureDocument doc;
    doc.pages.push_back({300, 200, 0, fixtures::filled_rect(0, 0, 300, 200, 0, 0, 0)});
    doc.pages.push_back({200, 300, 0, fixtures::filled_rect(0, 0, 200, 300, 0, 0, 0)});
    fixtures::write_file(dir_ / "shapes.pdf", fixtures::make_pdf(doc));
    e_.only<DocumentOpened>(OpenDocument{dir_ / "shapes.pdf", std::nullopt, 1});
  }

  // Prints the given zero-based page indices of document 1 through a fresh PDF printer aimed at
  // output_, and returns the engine's ToolFinished reply.
  ToolFinished print(std::vector<uint32_t> pages) {
    auto target = std::make_shared<QtPrintTarget>(pdf_printer(output_));
    return e_.only<ToolFinished>(
        RunTool{PrintDocument{1, std::move(pages), dir_ / "shapes.pdf", std::move(target)}, 3});
  }

  TempDir dir_;
  fs::path output_ = dir_ / "printed.pdf";
  testing::DirectEngine e_;
};

TEST_F(PrintToPdf, EveryListedPageInOrderFittedIntoThePrintableAreaAndCentred) {
  // Index 1 is the portrait page and index 0 the landscape one, listed twice, so the output must
  // hold three pages in that order.
  const ToolFinished finished = print({1, 0, 0});
  ASSERT_TRUE(std::holds_alternative<std::vector<fs::path>>(finished.result)) << finished.cause;

  // Where the pages should land: the printable area at the capped 300 dpi.
  auto twin = pdf_printer(dir_ / "unused.pdf");
  // A second printer with the same layout, set to the capped resolution, gives the printable area
  // in both pixels and points without printing anything.
  twin->setResolution(kMaxPrintDpi);
  const QRect area_px = twin->pageLayout().paintRectPixels(kMaxPrintDpi);
  const QRectF area_pt = twin->pageLayout().paintRect(QPageLayout::Point);
  const auto expected = [&](float w, float h) {
    const PrintPlacement at = place_on_paper(area_px.width(), area_px.height(), w, h);
    // One device pixel at 300 dpi is 72 / 300 = 0.24 points, so the placement is scaled to points
    // and offset by the printable area's origin.
    const double pt = 72.0 / kMaxPrintDpi;
    return BoxPt{area_pt.x() + at.x * pt, area_pt.y() + at.y * pt, at.width * pt,
                 at.height * pt};
  };

  std::vector<FS_SIZEF> sizes;
  const std::vector<BoxPt> boxes =
      dark_boxes(e_.engine->lib(), fixtures::read_file(output_), sizes);
  ASSERT_EQ(boxes.size(), 3u);
  const BoxPt portrait = expected(200, 300), landscape = expected(300, 200);
  const BoxPt wanted[] = {portrait, landscape, landscape};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(sizes[i].width, 595.3, 0.5);  // the chosen paper
    EXPECT_NEAR(sizes[i].height, 841.9, 0.5);
    EXPECT_NEAR(boxes[i].x, wanted[i].x, 1.0);
    EXPECT_NEAR(boxes[i].y, wanted[i].y, 1.0);
    EXPECT_NEAR(boxes[i].w, wanted[i].w, 1.0);
    EXPECT_NEAR(boxes[i].h, wanted[i].h, 1.0);
  }
  // The landscape page is not turned: it is wider than high, centred vertically.
  EXPECT_GT(boxes[1].w, boxes[1].h);
  EXPECT_NEAR(boxes[1].y + boxes[1].h / 2, area_pt.y() + area_pt.height() / 2, 1.0);
}

// An empty page list still finishes with a path-list result rather than a Message, and the printer
// never creates its output file.
TEST_F(PrintToPdf, AnEmptyListStartsNoJobAndWritesNoFile) {
  const ToolFinished finished = print({});
  EXPECT_TRUE(std::holds_alternative<std::vector<fs::path>>(finished.result));
  EXPECT_FALSE(fs::exists(output_));
}

// A page with empty content in a document whose pages list themselves is opened as document 2 and
// printed twice. No page can be loaded, so the job must end in the translated "Could not print"
// message.
TEST_F(PrintToPdf, NoLoadablePageIsCouldNotPrint) {
  FixtureDocument doc;
  doc.pages.push_back({100, 100, 0, ""});
  doc.pages_list_themselves = true;
  fixtures::write_file(dir_ / "broken.pdf", fixtures::make_pdf(doc));
  e_.only<DocumentOpened>(OpenDocument{dir_ / "broken.pdf", std::nullopt, 2});
  auto target = std::make_shared<QtPrintTarget>(pdf_printer(output_));
  const ToolFinished finished =
      e_.only<ToolFinished>(RunTool{PrintDocument{2, {1, 1}, dir_ / "broken.pdf", target}, 4});
  ASSERT_TRUE(std::holds_alternative<Message>(finished.result));
  EXPECT_EQ(std::get<Message>(finished.result),
            std::string(tr("인쇄하지 못했습니다", "Could not print")));
}

}  // namespace
}  // namespace brisvel

// Sets Qt's platform to offscreen unless one is already set (setenv's last argument is 0). It then
// builds the QGuiApplication before any test constructs a QPrinter.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
