// Plain values shared by every area of the protocol. Light enough for any
// header that only needs a DocId or a page size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/protocol/kinds.h"

namespace brisvel {

using DocId = uint32_t;
using JobId = uint32_t;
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
// BGRx, stride = width * 4, top row first; the fourth byte is always 0xFF.
using Pixels = std::vector<uint8_t>;

// PDFium makes no bitmap with a side longer than this.
inline constexpr uint32_t kMaxBitmapSide = 16384;

// A toast. Any handler may answer with one.
struct Notice {
  static constexpr EventKind event_kind = EventKind::Notice;
  Message text;
  Cause cause = {};
};

}  // namespace brisvel
