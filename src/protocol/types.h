// Plain values shared by every area of the protocol. Light enough for any
// header that only needs a DocId or a page size.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "protocol/kinds.h"
#include "pixels/pixel_memory.h"

namespace brisvel {

using DocId = uint32_t;
using JobId = uint32_t;
// Names a request that expects an answer; 0 for one sent with none.
using RequestId = uint32_t;
using SessionId = uint32_t;
using FindGeneration = uint32_t;

// Points of the page as displayed (its /Rotate applied).
struct PageSize {
  float w = 0, h = 0;
  friend bool operator==(const PageSize&, const PageSize&) = default;
};
inline constexpr PageSize kFallbackPageSize{595.0f, 842.0f};

// Display points: origin top-left, y down.
struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const RectF&, const RectF&) = default;
};
struct PointF {
  float x = 0, y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};
struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// UTF-8, already in the UI language.
using Message = std::string;
// Why something failed, for diagnostics only: errno text, a library's message
// or error code, an exception's what(). Never shown to the user.
using Cause = std::string;
// An allocator whose default construction leaves the bytes as they come: a
// page picture is painted whole right after it is made, and zeroing it first
// would touch every byte of a fresh allocation once more. Its large byte
// blocks come from and go back to the pool of pixel_memory.h.
template <typename T>
struct UnzeroedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnzeroedAllocator<U>;
  };
  UnzeroedAllocator() = default;
  template <typename U>
  UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if constexpr (std::is_same_v<T, uint8_t>) return allocate_pixels(n);
    return std::allocator<T>::allocate(n);
  }
  void deallocate(T* p, size_t n) {
    if constexpr (std::is_same_v<T, uint8_t>) return release_pixels(p, n);
    std::allocator<T>::deallocate(p, n);
  }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// BGRx, stride = width * 4, top row first; the fourth byte is always 0xFF.
// `Pixels(n)` leaves the n bytes unset; `Pixels(n, value)` sets them.
using Pixels = std::vector<uint8_t, UnzeroedAllocator<uint8_t>>;

// PDFium makes no bitmap with a side longer than this.
inline constexpr uint32_t kMaxBitmapSide = 16384;

// A toast. Any handler may answer with one.
struct Notice {
  Message text;
  Cause cause = {};
  // The request being carried out when it was sent (a progress report, the
  // outcome, a failure); 0 when none with an id was.
  RequestId answers = 0;
};

// The engine is done with request `id`: sent after everything else the request
// made, also when it failed or named a document that has gone, so whoever
// waits for it can stop.
struct RequestAnswered {
  RequestId id = 0;
};

}  // namespace brisvel
