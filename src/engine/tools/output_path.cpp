#include "engine/tools/output_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "i18n/tr.h"

namespace brisvel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPartSuffix = ".pdf.part";
// The longest file name the common Linux file systems accept, in bytes.
constexpr size_t kNameMax = 255;
constexpr int kUniqueAttempts = 16;

Message failure(ErrorDetail detail, int error) {
  std::string text(tr("파일을 저장하지 못했습니다", "Could not save the file"));
  if (detail == ErrorDetail::WithSystemError && error != 0)
    text += ": " + std::system_category().message(error);
  return text;
}

// Absolute and lexically normal, without a trailing "/"; the path as given
// when the working folder cannot be read.
fs::path comparable(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) absolute = path;
  fs::path normal = absolute.lexically_normal();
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
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

// "report.pdf.part" → "report.3f9a2c1b.pdf.part", shortened so that the name
// still fits when the plain one was too long.
std::string unique_name(const std::string& part_name, uint32_t random) {
  std::string stem = part_name.substr(0, part_name.size() - kPartSuffix.size());
  char tag[10];
  std::snprintf(tag, sizeof tag, ".%08x", static_cast<unsigned>(random));
  const size_t room = kNameMax - kPartSuffix.size() - (sizeof tag - 1);
  if (stem.size() > room) {
    size_t cut = room;
    // Never cut a UTF-8 sequence in two.
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem + tag + std::string(kPartSuffix);
}

int create_exclusive(const fs::path& path) {
  // 0644 before the umask: a new document is readable by others, as the
  // files a user saves usually are.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// A temporary file this save created, and only that one: whatever held the
// name before (a file, a symbolic link) is never opened, truncated or removed.
class Temporary {
 public:
  Temporary() = default;
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());  // a failed removal is ignored
  }

  // errno of the failure, 0 on success.
  int create(const fs::path& target) {
    const fs::path first = temporary_path(target);
    fd_ = create_exclusive(first);
    if (fd_ >= 0) {
      path_ = first;
      return 0;
    }
    if (errno != EEXIST && errno != ENAMETOOLONG) return errno;
    std::random_device random;
    const std::string part_name = first.filename().string();
    int error = errno;
    for (int attempt = 0; attempt < kUniqueAttempts; ++attempt) {
      const fs::path candidate = first.parent_path() / unique_name(part_name, random());
      fd_ = create_exclusive(candidate);
      if (fd_ >= 0) {
        path_ = candidate;
        return 0;
      }
      error = errno;
      if (error != EEXIST) break;
    }
    return error;
  }

  int fd() const { return fd_; }
  const fs::path& path() const { return path_; }

  // Closes the file; false when the close reports a late write error.
  bool close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
  }
  // The file now lives under the target's name and is no longer ours to remove.
  void release() { path_.clear(); }

 private:
  int fd_ = -1;
  fs::path path_;
};

// Makes the rename itself survive a crash; a failure only loses that guarantee.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

fs::path temporary_path(const fs::path& target) {
  fs::path name = target.filename();
  name.replace_extension(kPartSuffix.substr(1));
  return target.parent_path() / name;
}

std::optional<Message> guard_output_path(std::span<const fs::path> open_paths,
                                         const fs::path& target) {
  const Message refused(tr("열려 있는 문서에는 저장할 수 없습니다. 다른 이름을 고르세요.",
                           "Cannot save over a document that is open. Choose another name."));
  try {
    const fs::path wanted = comparable(target);
    const std::optional<FileIdentity> wanted_file = identity(target);
    for (const fs::path& open : open_paths) {
      if (comparable(open) == wanted) return refused;
      if (wanted_file && identity(open) == wanted_file) return refused;
    }
    return std::nullopt;
  } catch (...) {
    // Writing is only safe when the answer is known.
    return refused;
  }
}

bool write_all(int fd, std::span<const uint8_t> data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;  // the system accepted nothing and would do so for ever
      return false;
    }
    data = data.subspan(static_cast<size_t>(written));
  }
  return true;
}

std::optional<Message> write_through_temporary(const fs::path& target,
                                               const std::function<bool(int fd)>& fill,
                                               ErrorDetail detail) {
  try {
    if (!target.has_filename()) return failure(ErrorDetail::Plain, 0);
    Temporary temporary;
    if (const int error = temporary.create(target); error != 0) return failure(detail, error);

    // Replacing a private file must not make its content readable by others.
    struct stat replaced{};
    if (::stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
        ::fchmod(temporary.fd(), replaced.st_mode & 0777) != 0)
      return failure(ErrorDetail::Plain, 0);

    bool ok = fill(temporary.fd());
    // Without the flush a crash soon after the rename can leave an empty target.
    ok = ok && ::fsync(temporary.fd()) == 0;
    ok = temporary.close() && ok;
    if (!ok) return failure(ErrorDetail::Plain, 0);

    if (::rename(temporary.path().c_str(), target.c_str()) != 0) return failure(detail, errno);
    temporary.release();
    const fs::path folder = target.parent_path();
    sync_folder(folder.empty() ? fs::path(".") : folder);
    return std::nullopt;
  } catch (...) {
    return failure(ErrorDetail::Plain, 0);
  }
}

std::optional<Message> write_bytes_to_path(const fs::path& target, std::span<const uint8_t> bytes,
                                           const WriteStep& write) {
  try {
    return write_through_temporary(
        target, [&](int fd) { return write(fd, bytes); }, ErrorDetail::Plain);
  } catch (...) {
    return failure(ErrorDetail::Plain, 0);
  }
}

int PdfFileWriter::write_block(FPDF_FILEWRITE* self, const void* data, unsigned long size) {
  auto* writer = reinterpret_cast<PdfFileWriter*>(self);
  if (!writer->ok) return 0;
  if (size == 0) return 1;
  const std::span<const uint8_t> block(static_cast<const uint8_t*>(data), size);
  if (size >= kBufferSize) {
    if (!writer->flush()) return 0;
    return writer->emit(block) ? 1 : 0;
  }
  if (size > kBufferSize - writer->used && !writer->flush()) return 0;
  std::memcpy(writer->buffer.data() + writer->used, data, size);
  writer->used += size;
  return 1;
}

bool PdfFileWriter::flush() {
  if (ok && used > 0) {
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
