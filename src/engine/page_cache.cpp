/*
 * A move-to-back LRU over a small vector. get() looks the index up linearly and moves a hit to the
 * back. On a miss it loads the page, evicts the front-most unpinned entry once kCapacity is
 * reached, and appends the new page. Every held page is closed through ops_, either when it is
 * evicted or in close_all(), which the destructor also calls.
 */
#include "engine/page_cache.h"

#include <algorithm>

namespace brisvel {

FPDF_PAGE PageCache::get(uint32_t index) {
  auto hit = std::find_if(entries_.begin(), entries_.end(),
                          [&](const auto& e) { return e.first == index; });
  if (hit != entries_.end()) {
    // Copied before erase, because erase invalidates hit.
    auto entry = *hit;
    entries_.erase(hit);
    entries_.push_back(entry);
    return entry.second;
  }
  FPDF_PAGE page = ops_.load(index);
  // A failed load leaves the cache as it was and evicts nothing.
  if (!page) return nullptr;
  // When every entry is pinned, no victim is found and the cache grows past kCapacity: 12 pinned
  // pages plus this load make 13.
  if (entries_.size() >= kCapacity) {
    auto victim = std::find_if(entries_.begin(), entries_.end(),
                               [&](const auto& e) { return !ops_.pinned(e.first); });
    if (victim != entries_.end()) {
      FPDF_PAGE closing = victim->second;
      entries_.erase(victim);
      ops_.close(closing);
    }
  }
  entries_.emplace_back(index, page);
  return page;
}

void PageCache::close_all() {
  // Moving the entries out lets entries_ read as empty while each close() runs. A moved-from
  // vector is only valid, not surely empty, hence the clear().
  auto entries = std::move(entries_);
  entries_.clear();
  for (auto& [index, page] : entries) ops_.close(page);
}

std::vector<uint32_t> PageCache::indices() const {
  std::vector<uint32_t> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.first);
  return out;
}

}  // namespace brisvel
