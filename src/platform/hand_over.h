// Deciding, in a second process, whether the running instance takes over.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/hand_over_client.h"

namespace brisvel {

// The first instance may hold the lock before it listens: keep knocking this
// often, for this long from the start.
inline constexpr std::chrono::milliseconds kRetryInterval{30};
inline constexpr std::chrono::milliseconds kSearchWindow{5000};

class HandOverClock {
 public:
  virtual ~HandOverClock() = default;
  virtual std::chrono::steady_clock::time_point now() = 0;
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

class SteadyHandOverClock final : public HandOverClock {
 public:
  std::chrono::steady_clock::time_point now() override;
  void sleep_for(std::chrono::milliseconds duration) override;
};

// Delivers one frame and reports what became of it.
using HandOverConnector = std::function<Delivery(std::uint32_t code, std::string_view payload)>;

struct HandOverOutcome {
  bool handed_over = false;  // everything was accepted: this process may exit
  // The first `accepted` files were taken; the rest are this process's to open
  // if it goes on as an instance of its own.
  std::size_t accepted = 0;
};

// Sends each file in order (or, without files, the request to come to the
// front). Stops at the first refusal; while nobody listens, tries again every
// kRetryInterval until kSearchWindow has passed since the call began.
HandOverOutcome hand_over_all(std::span<const std::string> files,
                              const HandOverConnector& connector, HandOverClock& clock);

// The above over the socket in `folder` with the real clock.
HandOverOutcome hand_over_to_instance(std::span<const std::string> files,
                                      const std::string& folder);

}  // namespace brisvel
