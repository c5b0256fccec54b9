// Reading PDF files for PDFium: positioned reads over an open regular file, and
// opening a file document with its user-facing failures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/pdfium/handles.h"

namespace brisvel::pdfium {

// The file length PDFium's file access could hold on the original platform.
// Kept as the designed limit; Linux' unsigned long would allow more.
inline constexpr uint64_t kMaxFileLength = 4294967295ULL;
bool check_len(uint64_t length);
inline constexpr const char* kTooLargeMessage = "4 GB 보다 큰 파일은 열 수 없습니다";

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// PDFium's file access over an open file. It must not move while a document
// reads through it, so it is always held by unique_ptr. Like the document it
// serves, it is used by one thread at a time.
class FileReader {
 public:
  FileReader(UniqueFd fd, uint64_t length);
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  FPDF_FILEACCESS* access() { return &access_; }
  uint64_t length() const { return length_; }
  // 1 when all `size` bytes at `position` were read, else 0 (also at end of file).
  int read_block(uint64_t position, unsigned char* buffer, uint64_t size);

  // PDFium's parser asks for a few hundred bytes at a time; small reads are
  // served from a few chunks of the file read whole, a system call per chunk
  // instead of one per request.
  static constexpr uint64_t kChunkBytes = 64 * 1024;
  static constexpr size_t kChunkCount = 4;

 private:
  struct Chunk {
    uint64_t start = UINT64_MAX;
    uint64_t bytes = 0;  // fewer than kChunkBytes at the end of the file
    uint64_t last_use = 0;
    std::unique_ptr<unsigned char[]> data;
  };
  static int get_block(void* param, unsigned long position, unsigned char* buffer,
                       unsigned long size);
  int read_direct(uint64_t position, unsigned char* buffer, uint64_t size) const;
  const Chunk* chunk_at(uint64_t start);

  UniqueFd fd_;
  uint64_t length_ = 0;
  FPDF_FILEACCESS access_{};
  Chunk chunks_[kChunkCount];
  uint64_t uses_ = 0;
};

struct FileDocument {
  // Declared before the document, so the document is closed before its file.
  std::unique_ptr<FileReader> reader;
  DocumentHandle document;
};

struct OpenError {
  std::string message;
  bool needs_password = false;
  std::string cause = {};  // for diagnostics; see engine/diagnostics.h
};

// "PDFium error N" with the reason in the UI language:
// "PDFium error 3: not a PDF or damaged". An empty file says so whatever the code.
std::string open_failure_message(unsigned long code, bool empty_file);

// Opens a regular file for reading. Anything else (a FIFO, a device, a folder)
// is refused: reading it could block the engine thread for ever.
std::variant<std::unique_ptr<FileReader>, OpenError> open_reader(const std::filesystem::path& path);

// The bytes of a UTF-8 password that AES-256 security handlers use.
inline constexpr size_t kMaxAesPasswordBytes = 127;

// A password with an embedded NUL is passed as no password at all.
const char* password_argument(const std::optional<std::string>& password);

// A password longer than kMaxAesPasswordBytes that PDFium refuses is tried
// again cut to that length on a code-point boundary.
std::variant<FileDocument, OpenError> open_file_document(const PdfiumLibrary& lib,
                                                         const std::filesystem::path& path,
                                                         const std::optional<std::string>& password);

}  // namespace brisvel::pdfium
