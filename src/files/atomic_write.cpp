#include "files/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

namespace brisvel::files {
namespace {

namespace fs = std::filesystem;

// The longest file name the common Linux file systems accept, in bytes.
constexpr size_t kNameMax = 255;
constexpr int kUniqueAttempts = 16;

std::string unique_name(const TemporaryName& name, uint32_t random) {
  std::string stem = name.stem;
  char tag[10];
  std::snprintf(tag, sizeof tag, ".%08x", static_cast<unsigned>(random));
  const size_t fixed = name.suffix.size() + (sizeof tag - 1);
  const size_t room = kNameMax > fixed ? kNameMax - fixed : 0;
  if (stem.size() > room) {
    size_t cut = room;
    // Never cut a UTF-8 sequence in two.
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem + tag + name.suffix;
}

int create_exclusive(const fs::path& path, mode_t mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

// A temporary file this write created, and only that one: whatever held the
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
  int create(const fs::path& target, const TemporaryName& name, mode_t mode) {
    const fs::path first = temporary_path(target, name);
    fd_ = create_exclusive(first, mode);
    if (fd_ >= 0) {
      path_ = first;
      return 0;
    }
    if (errno != EEXIST && errno != ENAMETOOLONG) return errno;
    std::random_device random;
    int error = errno;
    for (int attempt = 0; attempt < kUniqueAttempts; ++attempt) {
      const fs::path candidate = first.parent_path() / unique_name(name, random());
      fd_ = create_exclusive(candidate, mode);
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

const char* stage_name(WriteStage stage) {
  switch (stage) {
    case WriteStage::Name:
      return "name";
    case WriteStage::Create:
      return "create";
    case WriteStage::KeepMode:
      return "keep mode";
    case WriteStage::Fill:
      return "write";
    case WriteStage::Flush:
      return "flush";
    case WriteStage::Rename:
      return "rename";
  }
  return "write";
}

fs::path temporary_path(const fs::path& target, const TemporaryName& name) {
  return target.parent_path() / (name.stem + name.suffix);
}

std::optional<WriteFailure> write_atomically(const AtomicWrite& how,
                                             const std::function<bool(int fd)>& fill) {
  if (!how.target.has_filename()) return WriteFailure{WriteStage::Name, 0};
  Temporary temporary;
  if (const int error = temporary.create(how.target, how.temporary, how.mode); error != 0)
    return WriteFailure{WriteStage::Create, error};

  if (how.keep_replaced_mode) {
    struct stat replaced{};
    if (::stat(how.target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
        ::fchmod(temporary.fd(), replaced.st_mode & 0777) != 0)
      return WriteFailure{WriteStage::KeepMode, errno};
  }

  errno = 0;
  if (!fill(temporary.fd())) return WriteFailure{WriteStage::Fill, errno};
  // Without the flush a crash soon after the rename can leave an empty target.
  bool flushed = ::fsync(temporary.fd()) == 0;
  int error = flushed ? 0 : errno;
  if (!temporary.close() && flushed) {
    flushed = false;
    error = errno;
  }
  if (!flushed) return WriteFailure{WriteStage::Flush, error};

  if (::rename(temporary.path().c_str(), how.target.c_str()) != 0)
    return WriteFailure{WriteStage::Rename, errno};
  temporary.release();
  const fs::path folder = how.target.parent_path();
  sync_folder(folder.empty() ? fs::path(".") : folder);
  return std::nullopt;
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

}  // namespace brisvel::files
