// Saving documents: the bytes a save writes, the streamed save of a PDFium
// document, and the "Save as" job. Every tool that writes a PDF goes through
// these, on the engine thread. Failures are returned as the message the user
// sees; nothing here throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "engine/pdfium/pdfium_library.h"
#include "engine/protocol.h"
#include "engine/tools/output_path.h"

namespace brisvel {

class Engine;

using Bytes = std::vector<uint8_t>;
using BytesOrMessage = std::variant<Bytes, Message>;

// Object-level edits a save still has to write into PDFium's output.
struct PendingRewrites {
  // Content was redacted: objects it leaves unreachable must not reach the file.
  bool has_redactions = false;
};

// guard_output_path against every document the engine has open.
std::optional<Message> guard_output_path(const Engine& engine,
                                         const std::filesystem::path& target);

// PDFium's save of `document` into memory with the given flags
// (pdfium::kSaveNoIncremental, or pdfium::kSaveRemoveSecurity for a copy
// without the password).
BytesOrMessage saved_bytes(const pdfium::PdfiumLibrary& lib, FPDF_DOCUMENT document,
                           FPDF_DWORD flags);

// The complete file a save of `doc` would write now: a full rewrite, then the
// object-level passes. The open document is not changed.
BytesOrMessage current_document_bytes(Engine& engine, DocId doc, PendingRewrites rewrites = {});

// The same, refused for an encrypted document: tools that rework a document
// at object level must not quietly drop its password.
BytesOrMessage unencrypted_document_bytes(Engine& engine, DocId doc,
                                          PendingRewrites rewrites = {});

// Writes `bytes` again with only the objects reachable from the trailer, with
// a classic cross-reference table and no object streams. Refuses encrypted
// input, which cannot be rewritten without its key.
BytesOrMessage rewrite_reachable_objects(std::span<const uint8_t> bytes);

// Streams PDFium's save of `document` into a temporary file beside `path` and
// renames it over `path`.
std::optional<Message> save_document_to_path(const pdfium::PdfiumLibrary& lib,
                                             FPDF_DOCUMENT document,
                                             const std::filesystem::path& path, FPDF_DWORD flags,
                                             const WriteStep& write = write_all);

// The "Save as" job: the saved path, or the message.
ToolResult run_save_as(Engine& engine, const SaveAs& job, PendingRewrites rewrites = {});

}  // namespace brisvel
