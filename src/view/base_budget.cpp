/*
 * Sums base bitmap sizes over every tab's cache and, when the sum exceeds the budget, evicts
 * bitmaps across all tabs in ascending generation order. Eviction stops once the total fits or the
 * next candidate belongs to the current generation. Candidates are collected into one flat list,
 * sorted once, and then erased from their owning cache by page key.
 */
#include "view/base_budget.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace brisvel {

uint64_t base_bytes(std::span<TabRenderCache* const> caches) {
  uint64_t total = 0;
  for (const TabRenderCache* cache : caches)
    for (const auto& [page, bitmap] : cache->base) total += bitmap.bytes();
  return total;
}

std::size_t enforce_base_budget(std::span<TabRenderCache* const> caches,
                                uint64_t current_generation, uint64_t budget) {
  uint64_t total = base_bytes(caches);
  if (total <= budget) return 0;

  struct Candidate {
    uint64_t generation;
    std::size_t cache;
    uint32_t page;
  };
  std::vector<Candidate> candidates;
  for (std::size_t c = 0; c < caches.size(); ++c)
    for (const auto& [page, bitmap] : caches[c]->base)
      candidates.push_back({bitmap.generation, c, page});
  // Ties in generation go by tab, then page, so runs are repeatable.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return std::tie(a.generation, a.cache, a.page) < std::tie(b.generation, b.cache, b.page);
  });

  std::size_t dropped = 0;
  for (const Candidate& candidate : candidates) {
    // The list is sorted ascending, so the first candidate at or past current_generation means
    // every later one is too; stopping there can leave the total above budget.
    if (total <= budget || candidate.generation >= current_generation) break;
    BitmapsByPage& base = caches[candidate.cache]->base;
    // Each (cache, page) pair was taken from this same map and appears only once, so find locates
    // an entry that has not been erased yet.
    const auto it = base.find(candidate.page);
    total -= it->second.bytes();
    base.erase(it);
    ++dropped;
  }
  return dropped;
}

}  // namespace brisvel
