// What a render item is for, carried in its flag byte. The engine passes the flag
// back unchanged, so a result is filed by what was asked for, not by its shape: a
// detail tile that happens to cover a whole page is still a detail tile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "protocol/documents.h"

namespace brisvel {

enum class RenderKind : uint8_t { Base = 0, Thumbnail = 1, Detail = 2 };

// Base bitmaps stay under this many pixels; a larger page gets detail tiles.
inline constexpr double kBasePixelLimit = 3'000'000;

inline std::optional<RenderKind> render_kind(const RenderItem& item) {
  switch (item.flag) {
    case uint8_t(RenderKind::Base): return RenderKind::Base;
    case uint8_t(RenderKind::Thumbnail): return RenderKind::Thumbnail;
    case uint8_t(RenderKind::Detail): return RenderKind::Detail;
    default: return std::nullopt;
  }
}

struct RenderItemHash {
  std::size_t operator()(const RenderItem& item) const {
    uint64_t h = 1469598103934665603ull;
    for (uint64_t v : {uint64_t(item.doc), uint64_t(item.page), uint64_t(item.page_width_px),
                       uint64_t(item.page_height_px), uint64_t(item.clip_x),
                       uint64_t(item.clip_y), uint64_t(item.bitmap_width),
                       uint64_t(item.bitmap_height), uint64_t(item.flag)}) {
      h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return static_cast<std::size_t>(h);
  }
};

}  // namespace brisvel
