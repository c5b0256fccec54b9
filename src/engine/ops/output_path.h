// Where tools may write, and how a document file is put in place through
// files::write_atomically: the target is either its old self or the complete
// new file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/diagnostics.h"
#include "engine/pdfium/pdfium_api.h"
#include "files/atomic_write.h"

namespace brisvel {

// "report.pdf" is written as "report.pdf.part", "scan" as "scan.pdf.part" and
// "a.b.txt" as "a.b.pdf.part", in the target's folder so the rename stays on
// one file system. The extension comes from the file name alone: ".hidden"
// has none.
std::filesystem::path temporary_path(const std::filesystem::path& target);

// Zeros a number of `total` numbered files is padded to: max(3, digits of
// `total`), so the names sort in number order.
int page_number_width(uint32_t total);
// Number `number` (1-based) of `total`: "report-007.pdf", "report-0004.png".
std::string numbered_name(std::string_view stem, uint32_t number, uint32_t total,
                          std::string_view extension);

// Whether two paths name one file: the same absolute, lexically normal path
// (letter case matters), or, when both exist, the same file reached through a
// symbolic or hard link.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// Refuses a target that is one of the open documents: the same absolute,
// lexically normal path (letter case matters), or the same file reached
// through a symbolic or hard link. Nothing is returned when the target is free.
std::optional<Message> guard_output_path(std::span<const std::filesystem::path> open_paths,
                                         const std::filesystem::path& target);

// Writes all of `data` to `fd`; false (errno set) when the system refuses.
// Tests replace it to make a write fail part-way.
using WriteStep = std::function<bool(int fd, std::span<const uint8_t> data)>;
using files::write_all;

// Whether failures to create or rename the temporary file carry the system's
// description after the message.
enum class ErrorDetail { Plain, WithSystemError };

// Creates the temporary file for `target`, lets `fill` write into it and, when
// `fill` returns true, puts it in place (files::write_atomically). A new file
// is readable by others, as the files a user saves usually are; a replaced one
// keeps its permission bits. The failure's cause names the step and errno.
// The temporary file's name ends in `part_suffix` instead of the file's own
// extension: "report.txt" is written as "report.txt.part" with ".txt.part".
std::optional<Failure> write_through_temporary(const std::filesystem::path& target,
                                               const std::function<bool(int fd)>& fill,
                                               ErrorDetail detail,
                                               std::string_view part_suffix = ".pdf.part");

// Puts finished bytes at `target` through a temporary file.
std::optional<Failure> write_bytes_to_path(const std::filesystem::path& target,
                                           std::span<const uint8_t> bytes,
                                           const WriteStep& write = write_all);

// PDFium's file-write callback in front of an open file: blocks that fit are
// gathered in an 8 KiB buffer, larger ones go straight through. The first
// failure sticks: every later block is refused, so PDFium stops.
struct PdfFileWriter {
  static constexpr size_t kBufferSize = 8192;

  PdfFileWriter(int fd, const WriteStep& write) : fd(fd), write(&write) {}
  PdfFileWriter(const PdfFileWriter&) = delete;
  PdfFileWriter& operator=(const PdfFileWriter&) = delete;

  // Writes what the buffer still holds; false when that or an earlier write failed.
  bool flush();

  // PDFium hands this pointer back to the callback, so it must come first in a
  // standard-layout object.
  FPDF_FILEWRITE base{1, &PdfFileWriter::write_block};
  int fd;
  const WriteStep* write;
  bool ok = true;
  size_t used = 0;
  std::array<uint8_t, kBufferSize> buffer{};

  static int write_block(FPDF_FILEWRITE* self, const void* data, unsigned long size);

 private:
  bool emit(std::span<const uint8_t> data);
};
static_assert(std::is_standard_layout_v<PdfFileWriter>);

}  // namespace brisvel
