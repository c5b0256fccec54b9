// The loaded pages of one document, most recently used last. At most 12 stay
// loaded unless every cached page is pinned (by the live text editor).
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

  FPDF_PAGE get(uint32_t index, PageCacheOps& ops);
  void close_all(PageCacheOps& ops);
  size_t size() const { return entries_.size(); }
  // Indices from least to most recently used.
  std::vector<uint32_t> indices() const;

 private:
  std::vector<std::pair<uint32_t, FPDF_PAGE>> entries_;
};

}  // namespace brisvel
