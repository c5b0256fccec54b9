// Where the live edit's frame and style panel go on the screen, and what the
// panel's items are. Plain geometry in client pixels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/protocol.h"
#include "gfx/canvas.h"

namespace brisvel {

enum class PanelItemKind : uint8_t {
  FontName, SizeDown, SizeValue, SizeUp, Swatch, MoreColours, Done, Cancel
};

struct PanelItem {
  PanelItemKind kind = PanelItemKind::FontName;
  uint8_t swatch = 0;  // Swatch items: which colour
  Box rect;
};

struct StylePanel {
  Box rect;
  bool above = true;  // above the box, else below it
  std::vector<PanelItem> items;
};

inline constexpr std::array<Rgb, 8> kSwatchColours = {
    Rgb{20, 20, 20},  Rgb{96, 96, 96},   Rgb{229, 57, 53},  Rgb{245, 124, 0},
    Rgb{46, 125, 50}, Rgb{21, 101, 192}, Rgb{106, 27, 154}, Rgb{255, 255, 255}};

struct CaretSegment {
  double bottom_x = 0, bottom_y = 0, top_x = 0, top_y = 0;
};

// The frame around the edited block and its stops, both in client pixels.
struct TextBox {
  Box rect;
  std::vector<CaretSegment> stops;
};

// `page_origin` is where the page's display point (0, 0) is drawn and `k` the
// pixels per display point; none without stops.
std::optional<TextBox> text_box_rect(std::span<const CaretStop> stops, double origin_x,
                                     double origin_y, double k, double s);

// Above the box when there is room below the chrome (`top`), else below it;
// kept inside the window's width.
StylePanel layout_style_panel(const Box& box, double top, double client_width, double s);

const PanelItem* panel_item_at(const StylePanel& panel, double x, double y);

// The size as the panel shows it: whole points, halves away from zero.
std::string size_label(float size);

bool contains(const Box& box, double x, double y);

}  // namespace brisvel
