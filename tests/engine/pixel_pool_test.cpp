#include "pixels/pixel_pool.h"

#include <gtest/gtest.h>

namespace brisvel {
namespace {

constexpr size_t kBlock = PixelPool::kSmallestBlock * 3;

TEST(PixelPool, HandsBackADroppedBlockOnlyForTheSameSize) {
  PixelPool pool;
  uint8_t* first = pool.allocate(kBlock);
  first[kBlock - 1] = 7;
  pool.deallocate(first, kBlock);
  EXPECT_EQ(pool.kept_bytes(), kBlock);

  uint8_t* other_size = pool.allocate(kBlock + 4096);
  EXPECT_NE(other_size, first);
  EXPECT_EQ(pool.kept_bytes(), kBlock);

  uint8_t* again = pool.allocate(kBlock);
  EXPECT_EQ(again, first);
  EXPECT_EQ(pool.kept_bytes(), 0u);
  pool.deallocate(again, kBlock);
  pool.deallocate(other_size, kBlock + 4096);

  // Small blocks never wait in the pool.
  uint8_t* small = pool.allocate(4096);
  pool.deallocate(small, 4096);
  EXPECT_EQ(pool.kept_bytes(), 2 * kBlock + 4096);
}

TEST(PixelPool, KeepsNoMoreThanItsBoundAndDropsTheOldestFirst) {
  PixelPool pool;
  std::vector<uint8_t*> blocks;
  const size_t count = PixelPool::kKeptBytes / kBlock + 3;
  for (size_t i = 0; i < count; ++i) blocks.push_back(pool.allocate(kBlock));
  for (uint8_t* block : blocks) pool.deallocate(block, kBlock);
  EXPECT_LE(pool.kept_bytes(), PixelPool::kKeptBytes);
  EXPECT_GT(pool.kept_bytes(), PixelPool::kKeptBytes - kBlock);
  // The newest block comes back first; the oldest was given back to the heap.
  EXPECT_EQ(pool.allocate(kBlock), blocks.back());
  pool.deallocate(blocks.back(), kBlock);

  // A block larger than the whole bound goes straight back to the heap.
  const size_t huge = PixelPool::kKeptBytes + 4096;
  uint8_t* big = pool.allocate(huge);
  const size_t before = pool.kept_bytes();
  pool.deallocate(big, huge);
  EXPECT_EQ(pool.kept_bytes(), before);
}

}  // namespace
}  // namespace brisvel
