/*
 * Both calls go to the one process-wide PixelPool, which uses the byte count it is given to choose
 * how a block is kept or freed.
 */
#include "pixels/pixel_memory.h"

#include "pixels/pixel_pool.h"

namespace brisvel {

uint8_t* allocate_pixels(size_t bytes) { return PixelPool::instance().allocate(bytes); }

void release_pixels(uint8_t* bytes, size_t size) { PixelPool::instance().deallocate(bytes, size); }

}  // namespace brisvel
