// The sending side of the hand-over, in plain POSIX: it runs before any Qt
// application object exists.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace brisvel {

// Connecting, sending and the reply together may take this long.
inline constexpr std::chrono::milliseconds kReplyLimit{5000};

enum class Delivery {
  NoListener,  // nobody listens (yet): worth trying again shortly
  Accepted,    // the instance answered 1
  Refused,     // any other answer, a timeout, an error, or a stranger's socket
};

// One frame over a fresh connection to the socket at `socket_path`.
Delivery send_hand_over(const std::string& socket_path, std::uint32_t code,
                        std::string_view payload, std::chrono::milliseconds limit = kReplyLimit);

}  // namespace brisvel
