/*
 * Sends one hand-over frame over a Unix stream socket without waiting past a deadline.
 * send_hand_over builds the address, connects a non-blocking socket, checks the peer's user, sends
 * the frame with send_all and waits for the one-byte reply. Every wait goes through wait_for
 * against the same deadline, computed once at entry. Fd closes the socket on every return path.
 */
#include "platform/hand_over_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/hand_over_frame.h"

namespace brisvel {
namespace {

using Clock = std::chrono::steady_clock;

// Owns a descriptor and closes it when destroyed; copying is deleted so it is never closed twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Waits for `events` until `deadline`; false on timeout or error.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The remaining time is truncated to whole milliseconds, so less than 1 ms left counts as
    // timed out.
    if (left <= 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left));
    // A signal interrupting poll restarts it with the time recomputed, so the deadline still
    // holds.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // revents may report only an error or a hang-up, which gives false.
    return (entry.revents & events) != 0;
  }
}

// The socket's other end must belong to us: the folder may be shared (/tmp).
bool peer_is_us(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // SO_PEERCRED gives the credentials the kernel recorded for the other end; any failure to read
  // them counts as a stranger.
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

bool send_all(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end the
    // process.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent >= 0) {
      // A partial send drops what went out and loops for the rest.
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!wait_for(fd, POLLOUT, deadline)) return false;
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

Delivery send_hand_over(const std::string& socket_path, std::uint32_t code,
                        std::string_view payload, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for the terminating NUL, which the zeroed address supplies.
  if (socket_path.empty() || socket_path.size() >= sizeof address.sun_path) {
    return Delivery::Refused;
  }
  std::memcpy(address.sun_path, socket_path.data(), socket_path.size());

  Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket.get() < 0) return Delivery::Refused;
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    switch (errno) {
      case ENOENT:
      case ECONNREFUSED:
      case EAGAIN:  // the listener's queue is full: it is busy, not gone
        return Delivery::NoListener;
      // A non-blocking connect may finish later: writability marks its end, and SO_ERROR tells
      // whether it succeeded.
      case EINPROGRESS: {
        int error = 0;
        socklen_t size = sizeof error;
        if (!wait_for(socket.get(), POLLOUT, deadline) ||
            ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
          return Delivery::Refused;
        }
        break;
      }
      default:
        return Delivery::Refused;
    }
  }
  if (!peer_is_us(socket.get())) return Delivery::Refused;
  if (!send_all(socket.get(), encode_frame(code, payload), deadline)) return Delivery::Refused;

  for (;;) {
    if (!wait_for(socket.get(), POLLIN, deadline)) return Delivery::Refused;
    std::uint8_t reply = 0;
    const ssize_t got = ::recv(socket.get(), &reply, 1, 0);
    // recv returning 0, when the instance hangs up without answering, falls through to Refused.
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return got == 1 && reply == kAccepted ? Delivery::Accepted : Delivery::Refused;
  }
}

}  // namespace brisvel
