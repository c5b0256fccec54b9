// The view fields of one tab: arrangement, zoom, the last layout, scroll and the
// current page. The tab owns them; every operation takes the viewport it is
// shown in as plain numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/types.h"
#include "view/geometry.h"

namespace brisvel {

enum class ViewMode : uint8_t { Continuous = 0, TwoPages = 1, SinglePage = 2 };
enum class ZoomMode : uint32_t { FitWidth = 0, FitPage = 1, Free = 2 };

inline constexpr float kMinZoom = 0.1f;
inline constexpr float kMaxZoom = 64.0f;

// The pane the tab is shown in: its size in device pixels, and the UI scale
// (device pixels per DIP) that turns design sizes into pixels.
struct Viewport {
  double width = 1, height = 1;
  double ui_scale = 1;
};

using PageRect = RectD;

struct PageLayout {
  bool single_page = false;
  uint32_t single_index = 0;
  // 2 in TwoPages: pages i and i+1 (i even) share a row.
  uint32_t columns = 1;
  // One per page in page order; (0, 0, 0, 0) for pages a single-page layout leaves out.
  std::vector<PageRect> rects;
  double content_width = 1, content_height = 1;
};

// A point of a page that must stay at viewport position (sx, sy) across a relayout.
// fx, fy are fractions of the page rectangle; outside 0..1 when the point is in a gap.
struct ViewAnchor {
  uint32_t page = 0;
  double fx = 0, fy = 0;
  double sx = 0, sy = 0;
};

struct TabView {
  std::vector<PageSize> page_sizes;
  ViewMode view_mode = ViewMode::Continuous;
  ZoomMode zoom_mode = ZoomMode::FitWidth;
  // Used when zoom_mode is Free.
  float zoom_factor = 1.0f;
  // The zoom the last layout used, always within kMinZoom..kMaxZoom.
  float zoom = 1.0f;
  PageLayout layout;
  // Content pixels, whole numbers once clamped.
  double scroll_x = 0, scroll_y = 0;
  uint32_t current_page = 0;

  uint32_t page_count() const { return static_cast<uint32_t>(page_sizes.size()); }
};

}  // namespace brisvel
