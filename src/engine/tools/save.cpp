#include "engine/tools/save.h"

// qpdf's own recommendation: its pointer type is a plain shared_ptr.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/pdfium/file_write.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

Message could_not_save() {
  return std::string(tr("파일을 저장하지 못했습니다", "Could not save the file"));
}

Message password_protected() {
  return std::string(
      tr("암호가 걸린 문서입니다. 먼저 '암호 풀기'로 암호 없는 사본을 만드세요.",
         "This document is password-protected. First make a copy without the password using "
         "Remove password."));
}

bool encrypted(const pdfium::PdfiumLibrary& lib, FPDF_DOCUMENT document) {
  return lib.FPDF_GetSecurityHandlerRevision(document) >= 0;
}

// Hook for the embedded default font: no text is written with it yet, so
// there is no subset to cut and the bytes pass unchanged.
BytesOrMessage subset_default_font(Bytes bytes) { return bytes; }

// Hook for edited bookmarks: they cannot be edited yet, so the bytes pass
// unchanged.
BytesOrMessage write_edited_outline(Bytes bytes) { return bytes; }

}  // namespace

std::optional<Message> guard_output_path(const Engine& engine, const fs::path& target) {
  try {
    const std::vector<fs::path> open = engine.open_paths();
    return guard_output_path(std::span<const fs::path>(open), target);
  } catch (...) {
    return could_not_save();
  }
}

BytesOrMessage saved_bytes(const pdfium::PdfiumLibrary& lib, FPDF_DOCUMENT document,
                           FPDF_DWORD flags) {
  try {
    pdfium::MemoryWriter writer;
    if (!lib.FPDF_SaveAsCopy(document, &writer.base, flags)) return could_not_save();
    return std::move(writer.bytes);
  } catch (...) {
    return could_not_save();
  }
}

BytesOrMessage current_document_bytes(Engine& engine, DocId doc, PendingRewrites rewrites) {
  try {
    DocumentEntry* entry = engine.document(doc);
    if (!entry) return could_not_save();
    BytesOrMessage bytes = saved_bytes(engine.lib(), entry->document(), pdfium::kSaveNoIncremental);
    if (auto* saved = std::get_if<Bytes>(&bytes)) bytes = subset_default_font(std::move(*saved));
    if (rewrites.has_redactions)
      if (auto* saved = std::get_if<Bytes>(&bytes)) bytes = rewrite_reachable_objects(*saved);
    if (auto* saved = std::get_if<Bytes>(&bytes)) bytes = write_edited_outline(std::move(*saved));
    return bytes;
  } catch (...) {
    return could_not_save();
  }
}

BytesOrMessage unencrypted_document_bytes(Engine& engine, DocId doc, PendingRewrites rewrites) {
  try {
    DocumentEntry* entry = engine.document(doc);
    if (!entry) return could_not_save();
    if (encrypted(engine.lib(), entry->document())) return password_protected();
    return current_document_bytes(engine, doc, rewrites);
  } catch (...) {
    return could_not_save();
  }
}

BytesOrMessage rewrite_reachable_objects(std::span<const uint8_t> bytes) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Encrypted or not, a file whose trailer names an encryption dictionary
    // would be written with content the key no longer covers.
    if (pdf.isEncrypted() || pdf.getTrailer().getKey("/Encrypt").isDictionary())
      return could_not_save();
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // Without object streams qpdf writes a classic cross-reference table.
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setLinearization(false);
    // Only objects reachable from the trailer are written: what the redaction
    // cut loose does not reach the file.
    writer.setPreserveUnreferencedObjects(false);
    // Saving the same document twice gives the same file.
    writer.setDeterministicID(true);
    writer.write();
    const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
    const uint8_t* begin = written->getBuffer();
    return Bytes(begin, begin + written->getSize());
  } catch (...) {
    // qpdf reports unreadable input and write failures by throwing.
    return could_not_save();
  }
}

std::optional<Message> save_document_to_path(const pdfium::PdfiumLibrary& lib,
                                             FPDF_DOCUMENT document, const fs::path& path,
                                             FPDF_DWORD flags, const WriteStep& write) {
  try {
    return write_through_temporary(
        path,
        [&](int fd) {
          PdfFileWriter writer(fd, write);
          const bool saved = lib.FPDF_SaveAsCopy(document, &writer.base, flags) != 0;
          return writer.flush() && saved;
        },
        ErrorDetail::WithSystemError);
  } catch (...) {
    return could_not_save();
  }
}

ToolResult run_save_as(Engine& engine, const SaveAs& job, PendingRewrites rewrites) {
  try {
    if (auto refused = guard_output_path(engine, job.path)) return *refused;
    DocumentEntry* entry = engine.document(job.doc);
    if (!entry) return could_not_save();
    std::optional<Message> failed;
    if (!rewrites.has_redactions) {
      // Nothing to rework at object level: PDFium's output goes straight to
      // the file without being held in memory.
      failed = save_document_to_path(engine.lib(), entry->document(), job.path,
                                     pdfium::kSaveNoIncremental);
    } else {
      BytesOrMessage bytes = current_document_bytes(engine, job.doc, rewrites);
      if (auto* message = std::get_if<Message>(&bytes)) return std::move(*message);
      failed = write_bytes_to_path(job.path, std::get<Bytes>(bytes));
    }
    if (failed) return std::move(*failed);
    return std::vector<fs::path>{job.path};
  } catch (...) {
    return could_not_save();
  }
}

}  // namespace brisvel
