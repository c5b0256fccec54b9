// Saving with the default font cut down against PDFium's plain save, on the
// same generated 100-page document with one Korean line a page.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/ops/line_object.h"
#include "engine/ops/save.h"
#include "fixtures/pdf_writer.h"

using namespace brisvel;
using Clock = std::chrono::steady_clock;

namespace {

// Fills a 100-page blank document with one Korean line a page, each built by make_line_object and
// required to use the default font. It then times PDFium's non-incremental save against
// current_document_bytes, the latter printed as the subset save. Each save is the fastest of three
// runs. The output gives both times, their ratio and the ratio of the sizes written.
constexpr int kPages = 100;
constexpr int kRuns = 3;

std::string blank_document() {
  fixtures::FixtureDocument doc;
  for (int p = 0; p < kPages; ++p) doc.pages.push_back({612, 792, 0, ""});
  return fixtures::make_pdf(doc);
}

// The fastest of a few runs of `save`, in seconds, and the size it wrote.
template <typename Save>
std::pair<double, size_t> fastest(Save&& save) {
  // best starts high so the first run always replaces it; size keeps the last written size and
  // stays 0 when no run returns Bytes.
  double best = 1e9;
  size_t size = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    BytesOrFailure bytes = save();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    if (auto* written = std::get_if<Bytes>(&bytes)) size = written->size();
  }
  return {best, size};
}

}  // namespace

int main() {
  auto loaded = pdfium::load_pdfium(pdfium::program_dir());
  if (auto* message = std::get_if<std::string>(&loaded)) {
    std::fprintf(stderr, "%s\n", message->c_str());
    return 1;
  }
  auto channel = std::make_shared<EventChannel>();
  EventSink sink(channel, [] {});
  Engine engine(std::get<std::shared_ptr<const pdfium::PdfiumLibrary>>(loaded), sink);
  const pdfium::PdfiumLibrary& lib = engine.lib();

  fixtures::TempDir dir;
  fixtures::write_file(dir / "pages.pdf", blank_document());
  engine.handle(OpenDocument{dir / "pages.pdf", std::nullopt, 1});
  if (!engine.document(1)) {
    std::fprintf(stderr, "font_bench: the document did not open\n");
    return 1;
  }
  for (int p = 0; p < kPages; ++p) {
    auto line = make_line_object(
        engine, 1,
        LineRequest{std::nullopt, "가나다라 마바사 " + std::to_string(p + 1) + "쪽", 14});
    FPDF_PAGE page = engine.page(1, static_cast<uint32_t>(p));
    // A page without a default-font line, or with no page handle, ends the program with 1, so
    // figures are only printed for a fully filled document.
    if (!line || line->font != fonts::LineFont::DefaultFont || !page) {
      std::fprintf(stderr, "font_bench: no default font line on page %d\n", p + 1);
      return 1;
    }
    // An identity matrix with offset (72, 720) places the line one inch from the left and 72
    // points below the top of the 792-point page.
    lib.FPDFPageObj_Transform(line->object.get(), 1, 0, 0, 1, 72, 720);
    // release hands the object to the page, so the unique owner no longer frees it.
    lib.FPDFPage_InsertObject(page, line->object.release());
    // The inserted object only reaches the page's content stream once it is regenerated, before
    // either save reads it.
    lib.FPDFPage_GenerateContent(page);
  }

  FPDF_DOCUMENT document = engine.document(1)->document();
  const auto [plain_s, plain_size] =
      fastest([&] { return saved_bytes(lib, document, pdfium::kSaveNoIncremental); });
  const auto [subset_s, subset_size] = fastest([&] { return current_document_bytes(engine, 1); });

  std::printf("font_plain_save_ms: %.1f\n", plain_s * 1000);
  std::printf("font_subset_save_ms: %.1f\n", subset_s * 1000);
  // Below 1 means the subset save was faster, and the size ratio below 1 means it wrote fewer
  // bytes.
  std::printf("font_subset_ratio: %.3f\n", subset_s / plain_s);
  std::printf("font_subset_size_ratio: %.4f\n", double(subset_size) / double(plain_size));
  return 0;
}
