// Where the bytes of page pictures come from: the PixelPool behind a plain
// function pair, so the many headers that name a picture type do not pull in
// the pool and its mmap calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brisvel {

uint8_t* allocate_pixels(size_t bytes);
void release_pixels(uint8_t* bytes, size_t size);

}  // namespace brisvel
