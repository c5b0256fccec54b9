/*
 * Writes a smaller copy of an open document to another path. It refuses a target that is an open
 * document, or a document that may not be modified, then takes the document's unencrypted bytes
 * and shrinks them with qpdf. The result is measured against the file's size on disk, and the copy
 * is written only when worth_writing accepts it. After a successful write it leaves a size report
 * as a deferred notice and returns the written path. Any exception becomes a failure with the
 * generic message.
 */
#include "engine/ops/make_smaller.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/ops/context.h"
#include "engine/ops/save.h"
#include "engine/qpdf/shrink.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

// Binary units: 1 KB is 1024 bytes and 1 MB is 1,048,576 bytes.
constexpr uint64_t kKilobyte = 1024;
constexpr uint64_t kMegabyte = 1024 * 1024;

Message could_not_shrink_message() {
  return std::string(tr("이 문서는 줄이지 못했습니다", "Could not make this document smaller"));
}

// The size of the document's file, or of its bytes when the file cannot be
// asked (moved or deleted since it was opened).
uint64_t original_size(const fs::path& path, size_t bytes_length) {
  std::error_code error;
  // The error_code overload reports a missing file without throwing.
  const uintmax_t size = fs::file_size(path, error);
  return error ? bytes_length : static_cast<uint64_t>(size);
}

}  // namespace

std::string format_size(uint64_t bytes) {
  // Sizes below 1 MB are rounded up to whole KB, so 1 byte shows as 1 KB and 0 as 0 KB.
  if (bytes < kMegabyte) return std::to_string((bytes + kKilobyte - 1) / kKilobyte) + " KB";
  // Rounded to the nearest tenth: 1,572,864 bytes gives (15,728,640 + 524,288) / 1,048,576 = 15,
  // shown as "1.5 MB".
  const uint64_t tenths = (bytes * 10 + kMegabyte / 2) / kMegabyte;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

std::string size_report(uint64_t original, uint64_t new_length) {
  return std::string(tr("용량을 줄였습니다", "Made smaller")) + ": " + format_size(original) +
         " \u2192 " + format_size(new_length);
}

ToolOutcome handle(OpContext& context, const MakeSmaller& job) {
  try {
    if (auto refused = guard_output_path(context, job.output))
      return Failure{std::move(*refused), "the target is an open document"};
    DocumentEntry* entry = context.document(job.doc);
    if (!entry || !may_modify(entry->permissions()))
      return restricted_by_password("document " + std::to_string(job.doc) +
                                    " is not open or may not be modified");
    BytesOrFailure current = unencrypted_document_bytes(context, job.doc);
    if (auto* failure = std::get_if<Failure>(&current)) return std::move(*failure);
    const Bytes& bytes = std::get<Bytes>(current);
    // The saving is judged against the file on disk where possible, which is what the user sees as
    // the document's size.
    const uint64_t original = original_size(entry->path(), bytes.size());
    auto shrunk = qpdf::shrink_document(bytes, could_not_shrink_message());
    if (auto* failure = std::get_if<Failure>(&shrunk)) return std::move(*failure);
    const Bytes& smaller = std::get<qpdf::Shrunk>(shrunk).pdf;
    if (!worth_writing(smaller.size(), original))
      return Failure{std::string(tr("더 줄일 것이 없습니다. 이미 충분히 작은 문서입니다.",
                                    "There is nothing more to save. This document is already "
                                    "small.")),
                     "the copy would be " + std::to_string(smaller.size()) + " of " +
                         std::to_string(original) + " bytes"};
    if (auto failed = write_bytes_to_path(job.output, smaller)) return std::move(*failed);
    // The notice is set only after the write has succeeded.
    context.set_deferred_notice(Notice{size_report(original, smaller.size())});
    return std::vector<fs::path>{job.output};
  } catch (...) {
    return Failure{could_not_shrink_message(), exception_cause(std::current_exception())};
  }
}

}  // namespace brisvel
