/*
 * Picks the folder for the single-instance lock and takes an exclusive, non-blocking flock on a
 * file there. The returned InstanceLock owns the descriptor, so moving the object transfers the
 * lock and destroying it releases the lock.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/folders.h"
#include "platform/xdg_dirs.h"

namespace brisvel {

std::optional<std::string> instance_folder() {
  if (auto runtime = runtime_folder()) return runtime;
  // The fallback name carries the effective uid, so each user gets a separate folder under /tmp.
  const std::string fallback = "/tmp/brisvel-" + std::to_string(::geteuid());
  if (ensure_private_folder(fallback, ::geteuid())) return fallback;
  return std::nullopt;
}

InstanceLock InstanceLock::acquire(const std::string& folder) {
  const std::string path = folder + "/" + std::string(kLockFileName);
  // Close-on-exec: a child such as the update installer must not inherit the
  // lock and keep it after we exit.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return InstanceLock(State::Unavailable, -1);
  int result;
  // flock is retried only when a signal interrupted it; any other failure ends the loop with errno
  // still holding its cause.
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return InstanceLock(State::Acquired, fd);
  // Only EWOULDBLOCK means another process holds the lock. Every other error, like a failed open,
  // reports Unavailable and keeps no descriptor.
  const State state = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
  ::close(fd);
  return InstanceLock(state, -1);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : state_(other.state_), fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    state_ = other.state_;
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace brisvel
