// One brisvel per user: the first process holds a lock and listens on a
// socket beside it; later ones hand their files over and exit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brisvel {

inline constexpr std::string_view kLockFileName = "RadovaDUVMain.lock";
inline constexpr std::string_view kSocketName = "RadovaDUV.Main";

// Where the lock and the socket live: $XDG_RUNTIME_DIR, or else
// /tmp/brisvel-<uid>, created 0700 and trusted only when it is our own real
// folder. None when neither can be used.
std::optional<std::string> instance_folder();

class InstanceLock {
 public:
  enum class State {
    Acquired,       // this process is the instance
    HeldElsewhere,  // another process is
    Unavailable,    // no lock could be taken; behave as if no other instance ran
  };

  // Tries once, without waiting. The lock lasts as long as this object and is
  // released by the kernel if the process dies, so a crash leaves nothing stale.
  static InstanceLock acquire(const std::string& folder);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  State state() const { return state_; }

 private:
  InstanceLock(State state, int fd) : state_(state), fd_(fd) {}
  State state_;
  int fd_;
};

}  // namespace brisvel
