/*
 * Presents an opened regular file to PDFium as an FPDF_FILEACCESS. open_reader checks the path's
 * type and length. FileReader answers PDFium's get_block callbacks from a four-slot chunk cache,
 * or with direct pread calls for large requests. open_file_document loads the document through
 * that reader and retries once with a long password cut to 127 bytes. Failures return as OpenError
 * values carrying a UI-language message, a password flag and a diagnostic cause.
 */
#include "engine/pdfium/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/diagnostics.h"
#include "i18n/tr.h"
#include "unicode/unicode.h"

namespace brisvel::pdfium {
namespace {

std::string system_error_text(int error) {
  char buffer[256] = {};
  // The GNU strerror_r may return a static string instead of filling the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  // A null return falls back to the buffer the call may have filled.
  return text ? text : buffer;
}

}  // namespace

// A length equal to kMaxFileLength still passes; one byte more is refused.
bool check_len(uint64_t length) { return length <= kMaxFileLength; }

std::string open_failure_message(unsigned long code, bool empty_file) {
  // The codes of fpdfview.h's FPDF_ERR_* constants.
  std::string_view reason;
  if (empty_file) {
    reason = tr("빈 파일입니다", "the file is empty");
  } else {
    switch (code) {
      case 0:  // null document but no error recorded
      case 1: reason = tr("알 수 없는 오류", "unknown error"); break;
      case 2:
        reason = tr("파일이 없거나 열 수 없습니다", "file not found or could not be opened");
        break;
      case 3: reason = tr("PDF가 아니거나 손상된 파일입니다", "not a PDF or damaged"); break;
      case 4: reason = tr("암호가 필요하거나 틀렸습니다", "password required or incorrect"); break;
      case 5:
        reason = tr("지원하지 않는 보안 처리기입니다", "unsupported security handler");
        break;
      case 6:
        reason = tr("쪽이 없거나 내용에 오류가 있습니다", "page not found or content error");
        break;
      default: break;  // a code this build does not know: the number alone
    }
  }
  // The code always leads the message, so a code the switch does not know, such as 7, gives just
  // "PDFium error 7" with no reason appended.
  std::string message = "PDFium error " + std::to_string(code);
  if (!reason.empty()) message.append(": ").append(reason);
  return message;
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    // The descriptor already held is closed before the other's is taken over. The other is left at
    // -1 so that its destructor closes nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

FileReader::FileReader(UniqueFd fd, uint64_t length) : fd_(std::move(fd)), length_(length) {
  // Callers pass a length that check_len accepted, so it fits m_FileLen even where unsigned long
  // is 32 bits.
  access_.m_FileLen = static_cast<unsigned long>(length);
  access_.m_GetBlock = &FileReader::get_block;
  access_.m_Param = this;
}

// Loops because pread may return fewer bytes than asked. EINTR retries, while an error or a
// zero-byte read (end of file) fails the whole request with 0.
int FileReader::read_direct(uint64_t position, unsigned char* buffer, uint64_t size) const {
  uint64_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_.get(), buffer + done, size - done,
                              static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    done += static_cast<uint64_t>(n);
  }
  return 1;
}

const FileReader::Chunk* FileReader::chunk_at(uint64_t start) {
  // On a miss the slot with the smallest last_use is reused. Never-used slots have last_use 0, so
  // they are filled first.
  Chunk* oldest = &chunks_[0];
  for (Chunk& chunk : chunks_) {
    if (chunk.start == start) {
      chunk.last_use = ++uses_;
      return &chunk;
    }
    if (chunk.last_use < oldest->last_use) oldest = &chunk;
  }
  // A chunk buffer is allocated on its first use and then kept for the reader's life.
  if (!oldest->data) oldest->data = std::make_unique<unsigned char[]>(kChunkBytes);
  // A file that shrank since it was opened ends the chunk early; reads past
  // that end fail as they would straight from the file.
  uint64_t bytes = 0;
  // Clamped to the stated length. With length_ 100000 and start 65536, want is 34464. A start at
  // or past length_ gives 0, and the chunk then holds no bytes.
  const uint64_t want = std::min(kChunkBytes, length_ - std::min(length_, start));
  while (bytes < want) {
    const ssize_t n = ::pread(fd_.get(), oldest->data.get() + bytes, want - bytes,
                              static_cast<off_t>(start + bytes));
    if (n < 0 && errno == EINTR) continue;
    // An error or an early end leaves a short chunk; its bytes field records how much of it is
    // valid.
    if (n <= 0) break;
    bytes += static_cast<uint64_t>(n);
  }
  oldest->start = start;
  oldest->bytes = bytes;
  oldest->last_use = ++uses_;
  return oldest;
}

int FileReader::read_block(uint64_t position, unsigned char* buffer, uint64_t size) {
  // A request larger than one chunk skips the cache and reads straight from the file.
  if (size > kChunkBytes) return read_direct(position, buffer, size);
  uint64_t done = 0;
  while (done < size) {
    const uint64_t at = position + done;
    // Chunks start on kChunkBytes boundaries: position 70000 maps to the chunk at 65536, at offset
    // 4464. A request that crosses a boundary continues in the next chunk on the next pass of the
    // loop.
    const Chunk* chunk = chunk_at(at / kChunkBytes * kChunkBytes);
    const uint64_t offset = at - chunk->start;
    // A position past the chunk's valid bytes (end of file or a short read) fails the whole
    // request.
    if (offset >= chunk->bytes) return 0;
    const uint64_t n = std::min(size - done, chunk->bytes - offset);
    std::memcpy(buffer + done, chunk->data.get() + offset, n);
    done += n;
  }
  return 1;
}

int FileReader::get_block(void* param, unsigned long position, unsigned char* buffer,
                          unsigned long size) {
  // m_Param was set to this in the constructor. The unsigned long position and size widen to
  // uint64_t.
  return static_cast<FileReader*>(param)->read_block(position, buffer, size);
}

std::variant<std::unique_ptr<FileReader>, OpenError> open_reader(
    const std::filesystem::path& path) {
  // O_NONBLOCK so that opening a FIFO with no writer returns instead of waiting.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0)
    return OpenError{system_error_text(errno), false, "open: " + errno_cause(errno)};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0)
    return OpenError{system_error_text(errno), false, "fstat: " + errno_cause(errno)};
  // A folder gets the system's is-a-directory text and no cause.
  if (S_ISDIR(st.st_mode)) return OpenError{system_error_text(EISDIR)};
  if (!S_ISREG(st.st_mode))
    return OpenError{std::string(tr("일반 파일이 아닙니다", "Not a regular file")), false,
                     "not a regular file"};
  // A negative st_size counts as 0, so the file then opens as empty and gets the empty-file
  // message.
  const uint64_t length = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  if (!check_len(length))
    return OpenError{kTooLargeMessage, false, std::to_string(length) + " bytes"};
  return std::make_unique<FileReader>(std::move(fd), length);
}

const char* password_argument(const std::optional<std::string>& password) {
  // c_str() would end the password at the NUL, so a truncated password is never passed; null is
  // passed instead.
  if (!password || password->find('\0') != std::string::npos) return nullptr;
  return password->c_str();
}

std::variant<FileDocument, OpenError> open_file_document(
    const PdfiumLibrary& lib, const std::filesystem::path& path,
    const std::optional<std::string>& password) {
  auto opened = open_reader(path);
  if (auto* error = std::get_if<OpenError>(&opened)) return std::move(*error);
  FileDocument result;
  // The reader lives on the heap, so moving the unique_ptr into result leaves the FPDF_FILEACCESS
  // that PDFium reads through at the same address.
  result.reader = std::move(std::get<std::unique_ptr<FileReader>>(opened));
  FPDF_DOCUMENT document =
      lib.FPDF_LoadCustomDocument(result.reader->access(), password_argument(password));
  // AES-256 handlers (revisions 5 and 6) count only the first 127 bytes of the
  // password, and PDFium does not cut it: a writer that cut it made a file that
  // opens only with the cut password, one that did not only with the whole.
  if (!document && lib.FPDF_GetLastError() == kErrPassword && password &&
      password->size() > kMaxAesPasswordBytes) {
    // utf8_prefix keeps at most 127 bytes without splitting a code point, so the cut password is
    // still valid UTF-8.
    const std::string cut(utf8_prefix(*password, kMaxAesPasswordBytes));
    document = lib.FPDF_LoadCustomDocument(result.reader->access(), password_argument(cut));
  }
  if (!document) {
    // Read again after any retry, so the message and the password flag describe the last attempt.
    const unsigned long code = lib.FPDF_GetLastError();
    // needs_password is true only for the password code. An empty file replaces the reason text
    // but not the code shown.
    return OpenError{open_failure_message(code, result.reader->length() == 0),
                     code == kErrPassword, pdfium_cause(code)};
  }
  result.document = DocumentHandle(&lib, document);
  return result;
}

}  // namespace brisvel::pdfium
