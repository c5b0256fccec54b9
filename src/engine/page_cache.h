// The loaded pages of one document, most recently used last. At most 12 stay
// loaded unless every cached page is pinned (by the live text editor).
//
// The cache owns every page it holds and closes each through its ops exactly
// once: on eviction, in close_all() and at its own end.
//
// Lifetime of a lent page: an FPDF_PAGE returned by get() stays valid until
// the next get() of a different index (a load may evict the least recently
// used unpinned page), close_all(), or the cache's end; a pinned page stays
// valid until it is unpinned and one of those happens. Callers use a page
// within the handler that asked for it and never keep it across requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/pdfium/pdfium_api.h"

namespace brisvel {

class PageCacheOps {
 public:
  virtual ~PageCacheOps() = default;
  virtual FPDF_PAGE load(uint32_t index) = 0;
  // Runs the form hook before closing, when the document has a form.
  virtual void close(FPDF_PAGE page) = 0;
  virtual bool pinned(uint32_t index) const = 0;
};

class PageCache {
 public:
  static constexpr size_t kCapacity = 12;

  // `ops` must outlive the cache.
  explicit PageCache(PageCacheOps& ops) : ops_(ops) {}
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;
  ~PageCache() { close_all(); }

  FPDF_PAGE get(uint32_t index);
  void close_all();
  size_t size() const { return entries_.size(); }
  // Indices from least to most recently used.
  std::vector<uint32_t> indices() const;

 private:
  PageCacheOps& ops_;
  std::vector<std::pair<uint32_t, FPDF_PAGE>> entries_;
};

}  // namespace brisvel
