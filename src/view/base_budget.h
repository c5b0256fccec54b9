// The memory budget of base bitmaps across all tabs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "view/render_cache.h"

namespace brisvel {

inline constexpr uint64_t kBaseBudgetBytes = 384ull * 1024 * 1024;

// Bytes of every base bitmap at its real pixel size, stale ones included.
uint64_t base_bytes(std::span<TabRenderCache* const> caches);

// While over the budget, drops the least recently wanted base bitmaps first, but
// never one the current plan wants: the pages on screen stay even when they alone
// exceed the budget. Detail tiles and thumbnails do not count. Returns how many
// bitmaps were dropped.
std::size_t enforce_base_budget(std::span<TabRenderCache* const> caches,
                                uint64_t current_generation,
                                uint64_t budget = kBaseBudgetBytes);

}  // namespace brisvel
