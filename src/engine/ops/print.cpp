#include "engine/ops/print.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/ops/context.h"
#include "engine/ops/save.h"
#include "engine/pdfium/handles.h"
#include "engine/render.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

constexpr int kPrintFlags = pdfium::kRenderAnnotations | pdfium::kRenderPrinting;

Failure restricted(DocId doc) {
  return restricted_by_password("document " + std::to_string(doc) +
                                " is not open or may not be printed");
}

Failure could_not_print(Cause cause) {
  return {std::string(tr("인쇄하지 못했습니다", "Could not print")), std::move(cause)};
}

uint32_t truncated(double value) {
  if (!(value > 0)) return 0;
  return static_cast<uint32_t>(std::min(value, 2147483647.0));
}

// The document as it prints: the pages' form fields merged into their
// content. The bytes stay alive for as long as PDFium reads them.
struct FlattenedCopy {
  Bytes bytes;
  pdfium::DocumentHandle document;
};

// A form document's printing copy. A failure to write the copy ends the job;
// a copy that does not load leaves none, and the open document prints as it is.
std::variant<std::optional<FlattenedCopy>, Failure> flattened_copy(OpContext& context, DocId doc,
                                                                   DocumentEntry& entry) {
  if (!entry.has_form()) return std::optional<FlattenedCopy>();
  const pdfium::PdfiumLibrary& lib = context.lib();
  // An encrypted document is copied without its security, so the copy loads
  // without the password the user typed.
  BytesOrFailure bytes = lib.FPDF_GetSecurityHandlerRevision(entry.document()) < 0
                             ? current_document_bytes(context, doc)
                             : saved_bytes(lib, entry.document(), pdfium::kSaveRemoveSecurity);
  if (auto* failure = std::get_if<Failure>(&bytes)) return std::move(*failure);
  FlattenedCopy copy{std::get<Bytes>(std::move(bytes)), {}};
  copy.document = pdfium::DocumentHandle(
      &lib, lib.FPDF_LoadMemDocument64(copy.bytes.data(), copy.bytes.size(), nullptr));
  if (!copy.document) return std::optional<FlattenedCopy>();
  return std::optional<FlattenedCopy>(std::move(copy));
}

// Page `index` of the copy with its fields merged in; the page is loaded
// again after flattening, as PDFium's flattened page object keeps the old
// annotations until then.
pdfium::PageHandle flattened_page(const pdfium::PdfiumLibrary& lib, FPDF_DOCUMENT copy,
                                  uint32_t index) {
  pdfium::PageHandle page(&lib, lib.FPDF_LoadPage(copy, static_cast<int>(index)));
  if (!page) return page;
  lib.FPDFPage_Flatten(page.get(), pdfium::kFlattenPrint);
  page.reset();
  return pdfium::PageHandle(&lib, lib.FPDF_LoadPage(copy, static_cast<int>(index)));
}

// One page into the open page of the target, a band at a time.
bool print_page(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page, PrintTarget& target,
                const PrintPlacement& at) {
  const int flags = kPrintFlags | (target.grayscale() ? pdfium::kRenderGrayscale : 0);
  for (uint32_t top = 0; top < at.height; top += kPrintBandRows) {
    const uint32_t rows = std::min(kPrintBandRows, at.height - top);
    const PageArea band{at.width,
                        rows,
                        0,
                        -static_cast<int>(top),
                        static_cast<int>(at.width),
                        static_cast<int>(at.height)};
    auto pixels = render_page_area(lib, page, nullptr, band, flags);
    if (!pixels) return false;
    if (!target.draw_band(at.x, at.y + static_cast<int32_t>(top), at.width, rows, *pixels))
      return false;
  }
  return true;
}

}  // namespace

PrintPlacement place_on_paper(uint32_t area_width, uint32_t area_height, float page_width,
                              float page_height) {
  const double w = page_width, h = page_height;
  const double k = std::min(area_width / std::max(w, 1.0), area_height / std::max(h, 1.0));
  PrintPlacement at;
  at.width = truncated(w * k);
  at.height = truncated(h * k);
  at.x = static_cast<int32_t>((static_cast<int64_t>(area_width) - at.width) / 2);
  at.y = static_cast<int32_t>((static_cast<int64_t>(area_height) - at.height) / 2);
  return at;
}

ToolOutcome handle(OpContext& context, const PrintDocument& job) {
  DocumentEntry* entry = context.document(job.doc);
  if (!entry || !(entry->permissions() & permission::kPrint)) return restricted(job.doc);
  // Nothing chosen prints nothing. Starting the printer would already put a
  // blank sheet out, as its first page opens with the job.
  if (job.pages.empty()) return std::vector<std::filesystem::path>{};
  if (!job.target) return could_not_print("no printer was handed over");
  PrintTarget& target = *job.target;
  try {
    if (!target.begin(job.path.string())) return could_not_print("the printer did not start");
    const pdfium::PdfiumLibrary& lib = context.lib();
    auto copy = flattened_copy(context, job.doc, *entry);
    if (auto* failure = std::get_if<Failure>(&copy)) {
      target.abort();
      return std::move(*failure);
    }
    const auto& flattened = std::get<std::optional<FlattenedCopy>>(copy);
    const uint32_t area_width = target.width_px(), area_height = target.height_px();
    uint32_t printed = 0;
    for (uint32_t index : job.pages) {
      FS_SIZEF size{595, 842};
      if (!lib.FPDF_GetPageSizeByIndexF(entry->document(), static_cast<int>(index), &size))
        size = {595, 842};
      pdfium::PageHandle own_page;
      FPDF_PAGE page = nullptr;
      if (flattened) {
        own_page = flattened_page(lib, flattened->document.get(), index);
        page = own_page.get();
      } else {
        page = context.page(job.doc, index);
      }
      if (!page) continue;  // left out; the job goes on
      if (printed > 0 && !target.new_page()) {
        target.abort();
        return could_not_print("the printer refused page " + std::to_string(printed + 1));
      }
      const PrintPlacement at = place_on_paper(area_width, area_height, size.width, size.height);
      if (!print_page(lib, page, target, at)) {
        target.abort();
        return could_not_print("page " + std::to_string(index) + " could not be drawn");
      }
      ++printed;
    }
    // Pages were asked for and none came out: an empty job is no success.
    if (printed == 0) {
      target.abort();
      return could_not_print("no listed page could be loaded");
    }
    if (!target.end()) return could_not_print("the printer did not finish the job");
    return std::vector<std::filesystem::path>{};
  } catch (...) {
    target.abort();
    return could_not_print(exception_cause(std::current_exception()));
  }
}

}  // namespace brisvel
