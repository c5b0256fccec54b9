#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/ops/context.h"
#include "engine/ops/pages_copy.h"
#include "engine/ops/save.h"
#include "engine/pdfium/handles.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

constexpr int kFlattenForPrint = 1;

Failure could_not_save(Cause cause) {
  return {std::string(tr("파일을 저장하지 못했습니다", "Could not save the file")),
          std::move(cause)};
}

// Annotations and form fields become page content, so the copy shows them
// inside the scaled page instead of losing them with the old page.
void flatten_every_page(const pdfium::PdfiumLibrary& lib, FPDF_DOCUMENT document) {
  const int count = lib.FPDF_GetPageCount(document);
  for (int i = 0; i < count; ++i) {
    pdfium::PageHandle page(&lib, lib.FPDF_LoadPage(document, i));
    if (page) lib.FPDFPage_Flatten(page.get(), kFlattenForPrint);
  }
}

// Page `index` of `source` as a form object scaled by the smaller factor and
// centred on a new page of `target`.
std::optional<Failure> place_page(const pdfium::PdfiumLibrary& lib, FPDF_DOCUMENT target,
                                  FPDF_DOCUMENT source, int index, float width, float height) {
  FS_SIZEF size{};
  if (!lib.FPDF_GetPageSizeByIndexF(source, index, &size) || !(size.width > 0) ||
      !(size.height > 0))
    return could_not_save("page " + std::to_string(index) + " has no usable size");
  pdfium::XObjectHandle xobject(&lib, lib.FPDF_NewXObjectFromPage(target, source, index));
  pdfium::PageHandle page(&lib, lib.FPDFPage_New(target, index, width, height));
  if (!xobject || !page) return could_not_save("page " + std::to_string(index) + " not made");
  pdfium::PageObjectHandle form(&lib, lib.FPDF_NewFormObjectFromXObject(xobject.get()));
  if (!form) return could_not_save("FPDF_NewFormObjectFromXObject refused");
  const double s = std::min(width / size.width, height / size.height);
  lib.FPDFPageObj_Transform(form.get(), s, 0, 0, s, (width - s * size.width) * 0.5,
                            (height - s * size.height) * 0.5);
  lib.FPDFPage_InsertObject(page.get(), form.release());  // the page owns it now
  if (!lib.FPDFPage_GenerateContent(page.get()))
    return could_not_save("FPDFPage_GenerateContent refused");
  return std::nullopt;
}

ToolOutcome resize(OpContext& context, const ResizePages& job) {
  if (auto refused = guard_output_path(context, job.output))
    return Failure{std::move(*refused), "the target is an open document"};
  DocumentEntry* entry = context.document(job.doc);
  if (!entry) return could_not_save("no open document " + std::to_string(job.doc));
  if (!may_assemble(entry->permissions()))
    return restricted_by_password("page organisation is not permitted");
  // Refused before any work for an encrypted document: the copy is rebuilt
  // from its pages and would lose the password.
  BytesOrFailure bytes = unencrypted_document_bytes(context, job.doc);
  if (auto* failure = std::get_if<Failure>(&bytes)) return std::move(*failure);
  const Bytes& held = std::get<Bytes>(bytes);  // PDFium reads from it until the source closes
  const pdfium::PdfiumLibrary& lib = context.lib();
  pdfium::DocumentHandle source(&lib, lib.FPDF_LoadMemDocument64(held.data(), held.size(), nullptr));
  if (!source) return could_not_save("the current bytes do not load");
  flatten_every_page(lib, source.get());
  pdfium::DocumentHandle target(&lib, lib.FPDF_CreateNewDocument());
  if (!target) return could_not_save("FPDF_CreateNewDocument refused");
  const int count = lib.FPDF_GetPageCount(source.get());
  for (int i = 0; i < count; ++i)
    if (auto failed = place_page(lib, target.get(), source.get(), i, job.width, job.height))
      return std::move(*failed);
  if (auto failed =
          save_document_to_path(lib, target.get(), job.output, pdfium::kSaveNoIncremental))
    return std::move(*failed);
  return std::vector<fs::path>{job.output};
}

}  // namespace

ToolOutcome handle(OpContext& context, const ResizePages& job) {
  try {
    return resize(context, job);
  } catch (...) {
    return could_not_save(exception_cause(std::current_exception()));
  }
}

}  // namespace brisvel
