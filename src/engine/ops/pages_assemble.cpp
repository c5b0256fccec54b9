/*
 * Builds a new PDF from the pages of open documents and files and saves it to a chosen path.
 * assemble checks the target, opens each item's source through Sources, appends its pages, copies
 * viewer preferences from the first source, applies the quarter turns and saves the whole file.
 * Splitting divides an open document into spans and runs assemble once per span. Sources owns the
 * files it opens until the job ends, and both handlers turn any exception into a Failure.
 */
#include "engine/ops/pages_copy.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "engine/ops/context.h"
#include "engine/ops/output_path.h"
#include "engine/ops/save.h"
#include "engine/pdfium/file_access.h"
#include "engine/pdfium/handles.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

Failure could_not_save(Cause cause) {
  return {std::string(tr("파일을 저장하지 못했습니다", "Could not save the file")),
          std::move(cause)};
}
Failure could_not_copy(Cause cause) {
  return {std::string(tr("쪽을 가져오지 못했습니다", "Could not copy the pages")),
          std::move(cause)};
}
// A message about one file on disk names it first.
Failure about_file(const fs::path& path, Failure failure) {
  failure.message = path.string() + ": " + failure.message;
  return failure;
}

// A source's pages for one item: its document and how many pages it has now.
struct OpenSource {
  FPDF_DOCUMENT document = nullptr;
  uint32_t page_count = 0;
};

// Opens the sources of one job and keeps the files among them open until the
// job ends, so a document is never closed while pages are taken from it.
class Sources {
 public:
  explicit Sources(OpContext& context) : context_(context) {}

  // A FromDocument source uses the open entry's document; a FromFile source is opened with no
  // password, and a password-protected file is refused with its own reason.
  std::variant<OpenSource, Failure> open(const PageSource& source) {
    if (const auto* from = std::get_if<FromDocument>(&source)) {
      DocumentEntry* entry = context_.document(from->doc);
      if (!entry) return could_not_save("no open document " + std::to_string(from->doc));
      if (!may_assemble(entry->permissions()))
        return restricted_by_password("page organisation is not permitted");
      return OpenSource{entry->document(), entry->page_count()};
    }
    const fs::path& path = std::get<FromFile>(source).path;
    const pdfium::PdfiumLibrary& lib = context_.lib();
    auto opened = pdfium::open_file_document(lib, path, std::nullopt);
    if (auto* error = std::get_if<pdfium::OpenError>(&opened)) {
      const std::string reason =
          error->needs_password
              ? std::string(tr("암호가 걸린 문서입니다", "the document is password-protected"))
              : error->message;
      return Failure{path.string() + ": " + reason, error->cause};
    }
    // The file is kept even when the permission check below refuses it, so it closes only with
    // Sources.
    files_.push_back(std::get<pdfium::FileDocument>(std::move(opened)));
    FPDF_DOCUMENT document = files_.back().document.get();
    if (!may_assemble(static_cast<Permissions>(lib.FPDF_GetDocPermissions(document))))
      return about_file(path, restricted_by_password("page organisation is not permitted"));
    // A negative page count from PDFium reads as 0.
    return OpenSource{document, static_cast<uint32_t>(std::max(0, lib.FPDF_GetPageCount(document)))};
  }

 private:
  OpContext& context_;
  std::vector<pdfium::FileDocument> files_;
};

// Imports one item's pages at the end of `target`. The page list is checked
// against the source as it is now: a tab may have lost pages since the prompt.
std::optional<Failure> import_item(const pdfium::PdfiumLibrary& lib, FPDF_DOCUMENT target,
                                   const OpenSource& source, const AssembleItem& item) {
  // Pages are inserted at the current end, so items follow each other in order.
  const int at = lib.FPDF_GetPageCount(target);
  // The first index out of range is reported: pages {0, 5} of a 3-page source give "page 5 of 3".
  const auto beyond = std::find_if(item.pages.begin(), item.pages.end(),
                                   [&](uint32_t page) { return page >= source.page_count; });
  if (beyond != item.pages.end())
    return could_not_copy("page " + std::to_string(*beyond) + " of " +
                          std::to_string(source.page_count));
  if (source.page_count == 0) return could_not_copy("the source has no pages");
  bool imported = false;
  // An empty page list means the whole source; PDFium's import with a null range takes every page.
  if (item.pages.empty()) {
    imported = lib.FPDF_ImportPages(target, source.document, nullptr, at) != 0;
  } else {
    std::vector<int> pages(item.pages.begin(), item.pages.end());
    imported = lib.FPDF_ImportPagesByIndex(target, source.document, pages.data(),
                                           static_cast<unsigned long>(pages.size()), at) != 0;
  }
  if (!imported) return could_not_copy("FPDF_ImportPages refused");
  return std::nullopt;
}

void apply_turns(const pdfium::PdfiumLibrary& lib, FPDF_DOCUMENT target,
                 const std::vector<PageTurn>& turns) {
  for (const PageTurn& turn : turns) {
    // `turn.page` indexes the new document, and the page handle closes at the end of each turn.
    pdfium::PageHandle page(&lib, lib.FPDF_LoadPage(target, static_cast<int>(turn.page)));
    if (!page) continue;  // a page the new document lacks: nothing to turn
    lib.FPDFPage_SetRotation(
        page.get(), turned_rotation(lib.FPDFPage_GetRotation(page.get()), turn.quarter_turns));
  }
}

ToolOutcome assemble(OpContext& context, const AssemblePages& job) {
  if (auto refused = guard_output_path(context, job.output))
    return Failure{std::move(*refused), "the target is an open document"};
  // Writing over an input file would replace a file whose pages are being read.
  for (const AssembleItem& item : job.items)
    if (const auto* file = std::get_if<FromFile>(&item.source); file && same_file(file->path, job.output))
      return Failure{std::string(tr("원본과 같은 파일에는 저장할 수 없습니다. 다른 이름을 고르세요.",
                                    "Cannot save over the original. Choose another name.")),
                     "an input file is the output"};
  const pdfium::PdfiumLibrary& lib = context.lib();
  // Declared before the target, so the target closes first: it may still
  // refer to the sources' objects until it is gone.
  Sources sources(context);
  pdfium::DocumentHandle target(&lib, lib.FPDF_CreateNewDocument());
  if (!target) return could_not_save("FPDF_CreateNewDocument refused");
  bool first = true;
  for (const AssembleItem& item : job.items) {
    auto source = sources.open(item.source);
    if (auto* failure = std::get_if<Failure>(&source)) return std::move(*failure);
    const OpenSource& opened = std::get<OpenSource>(source);
    if (auto failure = import_item(lib, target.get(), opened, item)) {
      if (const auto* file = std::get_if<FromFile>(&item.source))
        return about_file(file->path, std::move(*failure));
      return std::move(*failure);
    }
    // Preferences come only from the first item's source, after its pages are in.
    if (first) lib.FPDF_CopyViewerPreferences(target.get(), opened.document);
    first = false;
  }
  // Only a job without items reaches here with no page, since a source with no pages is refused
  // above.
  if (lib.FPDF_GetPageCount(target.get()) < 1)
    return Failure{std::string(tr("남는 쪽이 없습니다", "No pages would be left")),
                   "the new document has no page"};
  apply_turns(lib, target.get(), job.turns);
  // The whole document is written anew, not as an update to an older file.
  if (auto failed =
          save_document_to_path(lib, target.get(), job.output, pdfium::kSaveNoIncremental))
    return std::move(*failed);
  return std::vector<fs::path>{job.output};
}

}  // namespace

// A per-file count of 0 acts as 1. Count 10 with per 4 gives [0,4), [4,8), [8,10); count 0 gives
// none.
std::vector<PageSpan> split_parts(uint32_t count, uint32_t per) {
  per = std::max<uint32_t>(per, 1);
  std::vector<PageSpan> parts;
  for (uint32_t first = 0; first < count; first += std::min(per, count - first))
    parts.push_back(PageSpan{first, first + std::min(per, count - first)});
  return parts;
}

ToolOutcome handle(OpContext& context, const AssemblePages& job) {
  try {
    return assemble(context, job);
  } catch (...) {
    return could_not_save(exception_cause(std::current_exception()));
  }
}

ToolOutcome handle(OpContext& context, const SplitDocument& job) {
  try {
    DocumentEntry* entry = context.document(job.doc);
    if (!entry) return could_not_save("no open document " + std::to_string(job.doc));
    const std::vector<PageSpan> parts = split_parts(entry->page_count(), job.pages_per_file);
    std::vector<fs::path> paths;
    // Every name is built with the part count as total: 3 parts give stem-001.pdf to stem-003.pdf.
    for (uint32_t i = 0; i < parts.size(); ++i)
      paths.push_back(job.folder /
                      numbered_name(job.stem, i + 1, static_cast<uint32_t>(parts.size()), "pdf"));
    for (const fs::path& path : paths) {
      std::error_code error;
      // Every name is checked before any part is written; symlink_status lets a dangling link
      // count as an existing name.
      if (fs::exists(fs::symlink_status(path, error)))
        return Failure{std::string(tr("같은 이름의 파일이 이미 있습니다. 다른 폴더를 고르세요",
                                      "A file with this name already exists. Choose another "
                                      "folder")) +
                           ": " + path.filename().string(),
                       "a part's file exists"};
    }
    for (size_t i = 0; i < parts.size(); ++i) {
      AssemblePages part;
      // Each part lists its pages explicitly, so import_item checks them against the document's
      // page count now.
      AssembleItem item{FromDocument{job.doc}, {}};
      for (uint32_t page = parts[i].first; page < parts[i].end; ++page) item.pages.push_back(page);
      part.items.push_back(std::move(item));
      part.output = paths[i];
      ToolOutcome written = assemble(context, part);
      // The first failing part ends the job; parts already written stay on disk.
      if (std::holds_alternative<Failure>(written)) return written;
    }
    return paths;
  } catch (...) {
    return could_not_save(exception_cause(std::current_exception()));
  }
}

}  // namespace brisvel
