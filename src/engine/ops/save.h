// Saving documents: the bytes a save writes, the streamed save of a PDFium
// document, and the "Save as" job. Every tool that writes a PDF goes through
// these, on the engine thread. Failures are returned as values that carry the
// message the user sees and its cause; nothing here throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "engine/diagnostics.h"
#include "engine/ops/output_path.h"
#include "engine/ops/tool_outcome.h"
#include "engine/pdfium/pdfium_library.h"

namespace brisvel {

class OpContext;

using BytesOrFailure = std::variant<Bytes, Failure>;

// Object-level edits a save still has to write into PDFium's output.
struct PendingRewrites {
  // Content was redacted: objects it leaves unreachable must not reach the file.
  bool has_redactions = false;
};

// "Could not save the file", the message of every failed write.
Message could_not_save_message();

// guard_output_path against every document the engine has open.
std::optional<Message> guard_output_path(const OpContext& context,
                                         const std::filesystem::path& target);

// PDFium's save of `document` into memory with the given flags
// (pdfium::kSaveNoIncremental, or pdfium::kSaveRemoveSecurity for a copy
// without the password).
BytesOrFailure saved_bytes(const pdfium::PdfiumLibrary& lib, FPDF_DOCUMENT document,
                           FPDF_DWORD flags);

// The complete file a save of `doc` would write now: a full rewrite, then the
// object-level passes. The open document is not changed. With
// pdfium::kSaveRemoveSecurity the rewrite drops the password, and the passes
// then work on plain bytes like any other.
BytesOrFailure current_document_bytes(OpContext& context, DocId doc,
                                      PendingRewrites rewrites = {},
                                      FPDF_DWORD flags = pdfium::kSaveNoIncremental);

// The same, refused for an encrypted document: tools that rework a document
// at object level must not quietly drop its password.
BytesOrFailure unencrypted_document_bytes(OpContext& context, DocId doc,
                                          PendingRewrites rewrites = {});

// Writes `bytes` again with only the objects reachable from the trailer, with
// a classic cross-reference table and no object streams. Refuses encrypted
// input, which cannot be rewritten without its key.
BytesOrFailure rewrite_reachable_objects(std::span<const uint8_t> bytes);

// Streams PDFium's save of `document` into a temporary file beside `path` and
// renames it over `path`.
std::optional<Failure> save_document_to_path(const pdfium::PdfiumLibrary& lib,
                                             FPDF_DOCUMENT document,
                                             const std::filesystem::path& path, FPDF_DWORD flags,
                                             const WriteStep& write = write_all);

// The "Save as" job.
ToolOutcome run_save_as(OpContext& context, const SaveAs& job, PendingRewrites rewrites = {});
// The "Save as" job.
ToolOutcome handle(OpContext& context, const SaveAs& job);

}  // namespace brisvel
