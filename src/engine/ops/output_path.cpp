/*
 * Names numbered output files, refuses targets that are open documents, and writes files through a
 * temporary name that files::write_atomically puts in place. same_file compares paths lexically
 * first and by device and inode second; guard_output_path applies it to every open path and
 * refuses whenever it cannot tell. write_through_temporary turns a WriteFailure or an exception
 * into a Failure whose message is the translated "could not save" text and whose cause names the
 * step. PdfFileWriter sits between PDFium's save callback and a WriteStep, gathering small blocks
 * and keeping the first failure.
 */
#include "engine/ops/output_path.h"

#include <algorithm>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <system_error>

#include "i18n/tr.h"

namespace brisvel {

// Total 42 gives width 3, total 1234 gives 4.
int page_number_width(uint32_t total) {
  return std::max(3, static_cast<int>(std::to_string(total).size()));
}

std::string numbered_name(std::string_view stem, uint32_t number, uint32_t total,
                          std::string_view extension) {
  std::string digits = std::to_string(number);
  const auto width = static_cast<size_t>(page_number_width(total));
  // Number 7 of 42 becomes "007"; a number already as wide as the width, or wider, is kept as it
  // is.
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return std::string(stem) + "-" + digits + "." + std::string(extension);
}
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPartSuffix = ".pdf.part";

files::TemporaryName part_name(const fs::path& target,
                              std::string_view part_suffix = kPartSuffix) {
  // The stem of the file name alone: "report.pdf" in any folder gives "report", paired with the
  // suffix.
  return {target.filename().stem().string(), std::string(part_suffix)};
}

// Without a WriteFailure the cause stays empty. The system's text joins the message only for
// WithSystemError at the Create or Rename step with a nonzero errno; the cause always names the
// step, plus errno when it is set.
Failure failure(ErrorDetail detail, const std::optional<files::WriteFailure>& failed) {
  std::string text(tr("파일을 저장하지 못했습니다", "Could not save the file"));
  if (!failed) return {text, {}};
  const bool system_step =
      failed->stage == files::WriteStage::Create || failed->stage == files::WriteStage::Rename;
  if (detail == ErrorDetail::WithSystemError && system_step && failed->error != 0)
    text += ": " + std::system_category().message(failed->error);
  Cause cause = files::stage_name(failed->stage);
  if (failed->error != 0) cause += ": " + errno_cause(failed->error);
  return {std::move(text), std::move(cause)};
}

// Absolute and lexically normal, without a trailing "/"; the path as given
// when the working folder cannot be read.
fs::path comparable(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) absolute = path;
  fs::path normal = absolute.lexically_normal();
  // "/a/b/" normalises to "/a/b/" with an empty file name and becomes "/a/b"; "/" has no relative
  // path and stays.
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

struct FileIdentity {
  dev_t device;
  ino_t inode;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Follows links, so a link and the file it leads to have one identity.
std::optional<FileIdentity> identity(const fs::path& path) {
  struct stat status{};
  // A path that does not exist, or cannot be reached, has no identity.
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

}  // namespace

fs::path temporary_path(const fs::path& target) {
  return files::temporary_path(target, part_name(target));
}

bool same_file(const fs::path& a, const fs::path& b) {
  if (comparable(a) == comparable(b)) return true;
  const std::optional<FileIdentity> file = identity(b);
  // A missing `b` gives nullopt and false; a missing `a` gives nullopt, which differs from any
  // found identity.
  return file && identity(a) == file;
}

std::optional<Message> guard_output_path(std::span<const fs::path> open_paths,
                                         const fs::path& target) {
  const Message refused(tr("열려 있는 문서에는 저장할 수 없습니다. 다른 이름을 고르세요.",
                           "Cannot save over a document that is open. Choose another name."));
  try {
    for (const fs::path& open : open_paths)
      if (same_file(open, target)) return refused;
    return std::nullopt;
  } catch (...) {
    // Writing is only safe when the answer is known.
    return refused;
  }
}

std::optional<Failure> write_through_temporary(const fs::path& target,
                                               const std::function<bool(int fd)>& fill,
                                               ErrorDetail detail,
                                               std::string_view part_suffix) {
  try {
    const files::AtomicWrite how{target, part_name(target, part_suffix), 0644, true};
    if (auto failed = files::write_atomically(how, fill)) return failure(detail, failed);
    return std::nullopt;
  } catch (...) {
    // The exception path has no WriteFailure, so the message carries no system text and the cause
    // is the exception's.
    Failure failed = failure(ErrorDetail::Plain, std::nullopt);
    failed.cause = exception_cause(std::current_exception());
    return failed;
  }
}

std::optional<Failure> write_bytes_to_path(const fs::path& target, std::span<const uint8_t> bytes,
                                           const WriteStep& write) {
  return write_through_temporary(
      target, [&](int fd) { return write(fd, bytes); }, ErrorDetail::Plain);
}

// Returns 1 to PDFium for a taken block and 0 to stop the save; the cast holds because `base` is
// the first member of this standard-layout object.
int PdfFileWriter::write_block(FPDF_FILEWRITE* self, const void* data, unsigned long size) {
  auto* writer = reinterpret_cast<PdfFileWriter*>(self);
  if (!writer->ok) return 0;
  if (size == 0) return 1;
  const std::span<const uint8_t> block(static_cast<const uint8_t*>(data), size);
  // A block of 8192 bytes or more first flushes what is gathered, so the file keeps PDFium's byte
  // order.
  if (size >= kBufferSize) {
    if (!writer->flush()) return 0;
    return writer->emit(block) ? 1 : 0;
  }
  // With 8000 bytes used, a 500-byte block does not fit in the 192 left, so the buffer is flushed
  // and the block goes at offset 0.
  if (size > kBufferSize - writer->used && !writer->flush()) return 0;
  std::memcpy(writer->buffer.data() + writer->used, data, size);
  writer->used += size;
  return 1;
}

bool PdfFileWriter::flush() {
  if (ok && used > 0) {
    // `used` is cleared even when the write fails; `ok` is then false and every later block is
    // refused anyway.
    emit({buffer.data(), used});
    used = 0;
  }
  return ok;
}

bool PdfFileWriter::emit(std::span<const uint8_t> data) {
  try {
    if (!(*write)(fd, data)) ok = false;
  } catch (...) {
    ok = false;  // an exception must not unwind through PDFium's frames
  }
  return ok;
}

}  // namespace brisvel
