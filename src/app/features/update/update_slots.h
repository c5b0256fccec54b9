// Where the update workers leave their one result each for the UI thread.
#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace brisvel {

// A value moved in by a worker and moved out by the UI; a later value
// replaces one not taken yet.
template <typename T>
class HandOverSlot {
 public:
  void store(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  std::optional<T> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(value_, std::nullopt);
  }

 private:
  std::mutex mutex_;
  std::optional<T> value_;
};

}  // namespace brisvel
