/*
 * Hands this process's files to an already running instance. hand_over_all computes one deadline
 * at the start and runs deliver once per file, or once for come-to-front when there are no files.
 * deliver retries while the connector reports no listener. hand_over_to_instance binds the
 * connector to send_hand_over on the instance's socket and uses the real clock.
 */
#include "platform/hand_over.h"

#include <algorithm>
#include <thread>

#include "platform/hand_over_frame.h"
#include "platform/instance_lock.h"

namespace brisvel {
namespace {

using std::chrono::milliseconds;

// One request, knocking again while nobody listens and time is left.
Delivery deliver(std::uint32_t code, std::string_view payload, const HandOverConnector& connector,
                 HandOverClock& clock, std::chrono::steady_clock::time_point give_up) {
  for (;;) {
    const Delivery delivery = connector(code, payload);
    if (delivery != Delivery::NoListener) return delivery;
    const auto now = clock.now();
    if (now >= give_up) return Delivery::NoListener;
    // Sleeps the shorter of the retry interval and the time left, rounded up: with 10 ms left it
    // sleeps 10 ms, not 30.
    clock.sleep_for(std::min(kRetryInterval,
                             std::chrono::ceil<milliseconds>(give_up - now)));
    // Checked again after sleeping, so no knock is made once the window has passed.
    if (clock.now() >= give_up) return Delivery::NoListener;
  }
}

}  // namespace

std::chrono::steady_clock::time_point SteadyHandOverClock::now() {
  return std::chrono::steady_clock::now();
}

void SteadyHandOverClock::sleep_for(milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

HandOverOutcome hand_over_all(std::span<const std::string> files,
                              const HandOverConnector& connector, HandOverClock& clock) {
  // One deadline for the whole call: time spent on earlier files shortens the retries left for
  // later ones.
  const auto give_up = clock.now() + kSearchWindow;
  HandOverOutcome outcome;
  if (files.empty()) {
    outcome.handed_over = deliver(kComeToFrontCode, {}, connector, clock, give_up) ==
                          Delivery::Accepted;
    return outcome;
  }
  for (const std::string& file : files) {
    if (deliver(kOpenPathCode, file, connector, clock, give_up) != Delivery::Accepted) {
      // accepted keeps the count of files taken before the refusal, and handed_over stays false.
      return outcome;
    }
    ++outcome.accepted;
  }
  outcome.handed_over = true;
  return outcome;
}

HandOverOutcome hand_over_to_instance(std::span<const std::string> files,
                                      const std::string& folder) {
  const std::string socket_path = folder + "/" + std::string(kSocketName);
  SteadyHandOverClock clock;
  return hand_over_all(
      files,
      [&](std::uint32_t code, std::string_view payload) {
        return send_hand_over(socket_path, code, payload);
      },
      clock);
}

}  // namespace brisvel
