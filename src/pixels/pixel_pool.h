// Page pictures are large and short-lived: scrolling makes one and drops an
// older one for every page it passes. Fresh memory costs a page fault per
// 4 KiB on first touch, which on a virtual machine can outweigh the painting
// itself. So the blocks of dropped pictures are kept a while and handed to
// the next picture of the same size, and fresh blocks of several megabytes
// ask for huge pages: one fault per 2 MiB where the system allows it.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace brisvel {

class PixelPool {
 public:
  // Smaller blocks come from the ordinary heap without faults worth saving.
  static constexpr size_t kSmallestBlock = size_t{1} << 20;
  // What the pool may hold on top of the pictures in use.
  static constexpr size_t kKeptBytes = size_t{64} << 20;
  static constexpr size_t kHugePage = size_t{2} << 20;

  static PixelPool& instance() {
    static PixelPool pool;
    return pool;
  }

  PixelPool() = default;
  PixelPool(const PixelPool&) = delete;
  PixelPool& operator=(const PixelPool&) = delete;
  ~PixelPool() {
    for (const Block& block : blocks_) release(block);
  }

  uint8_t* allocate(size_t bytes) {
    if (bytes >= kSmallestBlock) {
      std::lock_guard lock(mutex_);
      for (size_t i = blocks_.size(); i-- > 0;) {
        if (blocks_[i].bytes != bytes) continue;
        uint8_t* data = blocks_[i].data;
        kept_ -= bytes;
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
        return data;
      }
    }
    return fresh(bytes);
  }

  void deallocate(uint8_t* data, size_t bytes) {
    if (bytes >= kSmallestBlock && bytes <= kKeptBytes) {
      std::lock_guard lock(mutex_);
      // The oldest blocks go first: their size is the least likely to come again.
      while (kept_ + bytes > kKeptBytes) {
        release(blocks_.front());
        kept_ -= blocks_.front().bytes;
        blocks_.erase(blocks_.begin());
      }
      blocks_.push_back({data, bytes});
      kept_ += bytes;
      return;
    }
    release({data, bytes});
  }

  size_t kept_bytes() const {
    std::lock_guard lock(mutex_);
    return kept_;
  }

 private:
  struct Block {
    uint8_t* data;
    size_t bytes;
  };
  static uint8_t* fresh(size_t bytes) {
    if (bytes < kHugePage) return std::allocator<uint8_t>().allocate(bytes);
    void* data = ::operator new(bytes, std::align_val_t{kHugePage});
    // Advice only: where huge pages are off, the block works as any other.
    ::madvise(data, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
    return static_cast<uint8_t*>(data);
  }
  static void release(const Block& block) {
    if (block.bytes < kHugePage)
      return std::allocator<uint8_t>().deallocate(block.data, block.bytes);
    ::operator delete(block.data, block.bytes, std::align_val_t{kHugePage});
  }

  mutable std::mutex mutex_;
  std::vector<Block> blocks_;
  size_t kept_ = 0;
};

}  // namespace brisvel
