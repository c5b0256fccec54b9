#include "engine/ops/save.h"

#include <string>
#include <utility>

#include "engine/ops/context.h"
#include "engine/ops/font_embedding.h"
#include "engine/pdfium/file_write.h"
#include "engine/pdfium/incremental_xref.h"
#include "engine/qpdf/outline_writer.h"
#include "engine/qpdf/qpdf.h"
#include "engine/qpdf/redaction.h"
#include "i18n/tr.h"

namespace brisvel {
Message could_not_save_message() {
  return std::string(tr("파일을 저장하지 못했습니다", "Could not save the file"));
}

namespace {

namespace fs = std::filesystem;

Failure could_not_save(Cause cause = {}) { return {could_not_save_message(), std::move(cause)}; }

// For the catch-all of each entry point: the exception in flight as the cause.
Failure could_not_save_now() { return could_not_save(exception_cause(std::current_exception())); }

bool encrypted(const pdfium::PdfiumLibrary& lib, FPDF_DOCUMENT document) {
  return lib.FPDF_GetSecurityHandlerRevision(document) >= 0;
}

// Whether a full rewrite should pack its objects into object streams again:
// the file as opened had them. An encrypted document is left to PDFium, as qpdf
// cannot rewrite it without its key.
bool keeps_object_streams(const pdfium::PdfiumLibrary& lib, DocumentEntry& entry) {
  if (encrypted(lib, entry.document())) return false;
  std::optional<bool>& known = entry.had_object_streams();
  if (!known) known = qpdf::uses_object_streams(entry.path());
  return *known;
}

Failure no_such_document(DocId doc) {
  return could_not_save("no open document " + std::to_string(doc));
}

// Bookmarks the side panel edited go into the bytes at object level: PDFium
// is never asked to change them. An encrypted document cannot be rewritten
// without its key, so its edited bookmarks cannot be saved.
// `bytes` are still encrypted unless they come from a save without the
// password: qpdf cannot rewrite them then.
BytesOrFailure write_edited_outline(const pdfium::PdfiumLibrary& lib, const DocumentEntry& entry,
                                    Bytes bytes, FPDF_DWORD flags) {
  const auto& outline = entry.edited_outline();
  if (!outline) return bytes;
  if (encrypted(lib, entry.document()) && flags != pdfium::kSaveRemoveSecurity)
    return password_protected();
  return qpdf::write_outline(bytes, *outline, could_not_save_message());
}

}  // namespace

std::optional<Message> guard_output_path(const OpContext& context, const fs::path& target) {
  try {
    const std::vector<fs::path> open = context.open_paths();
    return guard_output_path(std::span<const fs::path>(open), target);
  } catch (...) {
    return could_not_save_message();
  }
}

BytesOrFailure saved_bytes(const pdfium::PdfiumLibrary& lib, FPDF_DOCUMENT document,
                           FPDF_DWORD flags) {
  try {
    pdfium::MemoryWriter writer;
    if (!lib.FPDF_SaveAsCopy(document, &writer.base, flags))
      return could_not_save("FPDF_SaveAsCopy refused; " + pdfium_cause(lib.FPDF_GetLastError()));
    return std::move(writer.bytes);
  } catch (...) {
    return could_not_save_now();
  }
}

BytesOrFailure current_document_bytes(OpContext& context, DocId doc, PendingRewrites rewrites,
                                      FPDF_DWORD flags) {
  try {
    DocumentEntry* entry = context.document(doc);
    if (!entry) return no_such_document(doc);
    BytesOrFailure bytes = save_with_font_subset(context, *entry, flags);
    if (rewrites.has_redactions || !entry->redacted_pages().empty())
      if (auto* saved = std::get_if<Bytes>(&bytes))
        bytes = qpdf::rewrite_redacted(*saved, entry->redacted_pages(), could_not_save_message());
    if (auto* saved = std::get_if<Bytes>(&bytes))
      bytes = write_edited_outline(context.lib(), *entry, std::move(*saved), flags);
    return bytes;
  } catch (...) {
    return could_not_save_now();
  }
}

BytesOrFailure unencrypted_document_bytes(OpContext& context, DocId doc,
                                          PendingRewrites rewrites) {
  try {
    DocumentEntry* entry = context.document(doc);
    if (!entry) return no_such_document(doc);
    if (encrypted(context.lib(), entry->document())) return password_protected();
    return current_document_bytes(context, doc, rewrites);
  } catch (...) {
    return could_not_save_now();
  }
}

BytesOrFailure rewrite_reachable_objects(std::span<const uint8_t> bytes) {
  try {
    return qpdf::rewrite_reachable_objects(bytes, could_not_save_message());
  } catch (...) {
    return could_not_save_now();
  }
}

std::optional<Failure> save_document_to_path(const pdfium::PdfiumLibrary& lib,
                                             FPDF_DOCUMENT document, const fs::path& path,
                                             FPDF_DWORD flags, const WriteStep& write) {
  try {
    unsigned long pdfium_error = 0;
    std::optional<Failure> failed = write_through_temporary(
        path,
        [&](int fd) {
          PdfFileWriter writer(fd, write);
          const bool saved = lib.FPDF_SaveAsCopy(document, &writer.base, flags) != 0;
          if (!saved) pdfium_error = lib.FPDF_GetLastError();
          return writer.flush() && saved;
        },
        ErrorDetail::WithSystemError);
    // PDFium's refusal says more than the write step that reported it.
    if (failed && pdfium_error != 0) failed->cause += "; " + pdfium_cause(pdfium_error);
    return failed;
  } catch (...) {
    return could_not_save_now();
  }
}

ToolOutcome run_save_as(OpContext& context, const SaveAs& job, PendingRewrites rewrites) {
  try {
    if (auto refused = guard_output_path(context, job.path))
      return Failure{std::move(*refused), "the target is an open document"};
    DocumentEntry* entry = context.document(job.doc);
    if (!entry) return no_such_document(job.doc);
    const pdfium::PdfiumLibrary& lib = context.lib();
    FPDF_DOCUMENT document = entry->document();
    std::optional<Failure> failed;
    rewrites.has_redactions = rewrites.has_redactions || !entry->redacted_pages().empty();
    // Edited bookmarks are written at object level, which a signed file's
    // incremental update cannot carry: they take the full rewrite.
    const bool edited_outline = entry->edited_outline().has_value();
    if (!rewrites.has_redactions && !edited_outline && lib.FPDF_GetSignatureCount(document) > 0) {
      // A full rewrite moves every byte and breaks each signature's digest;
      // an incremental update appends the changes and leaves every signed
      // byte range as it was.
      BytesOrFailure bytes = saved_bytes(lib, document, pdfium::kSaveIncremental);
      if (auto* failure = std::get_if<Failure>(&bytes)) return std::move(*failure);
      pdfium::complete_incremental_xref_stream(std::get<Bytes>(bytes));
      failed = write_bytes_to_path(job.path, std::get<Bytes>(bytes));
    } else if (const bool packed_streams = !rewrites.has_redactions &&
                                           keeps_object_streams(lib, *entry);
               packed_streams || rewrites.has_redactions || edited_outline ||
               needs_font_subset(*entry)) {
      BytesOrFailure bytes = current_document_bytes(context, job.doc, rewrites);
      if (auto* failure = std::get_if<Failure>(&bytes)) return std::move(*failure);
      if (packed_streams) {
        // PDFium writes every object on its own; a file that came with object
        // streams would come out several times larger. When qpdf cannot pack
        // it, the larger file is still a correct one.
        auto packed = qpdf::write_with_object_streams(std::get<Bytes>(bytes),
                                                      could_not_save_message());
        if (auto* smaller = std::get_if<Bytes>(&packed)) bytes = std::move(*smaller);
      }
      failed = write_bytes_to_path(job.path, std::get<Bytes>(bytes));
    } else {
      // Nothing to rework at object level: PDFium's output goes straight to
      // the file without being held in memory.
      failed = save_document_to_path(lib, document, job.path, pdfium::kSaveNoIncremental);
    }
    if (failed) return std::move(*failed);
    return std::vector<fs::path>{job.path};
  } catch (...) {
    return could_not_save_now();
  }
}

ToolOutcome handle(OpContext& context, const SaveAs& job) { return run_save_as(context, job); }

}  // namespace brisvel
