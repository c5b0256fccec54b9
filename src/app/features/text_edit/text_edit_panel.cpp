/*
 * Lays out the live text edit's geometry in client pixels: text_box_rect turns caret stops from
 * display points into a frame, layout_style_panel places the style panel's row of items next to
 * that frame, and panel_item_at hit-tests the result. Every pixel constant is multiplied by the UI
 * scale `s`. The order and widths in kItems set both the panel's total width and the left-to-right
 * order of its items.
 */
#include "app/features/text_edit/text_edit_panel.h"

#include <algorithm>
#include <cmath>

namespace brisvel {
namespace {

constexpr double kMargin = 4;     // from the block to its frame
constexpr double kMinWidth = 40;  // of the block inside the frame
constexpr double kPanelHeight = 36;
constexpr double kPanelPad = 6;
constexpr double kItemHeight = 28;
constexpr double kPanelGap = 8;    // between the box and a panel below it
constexpr double kPanelRise = 44;  // from a panel above to the box
constexpr double kWindowMargin = 4;

struct ItemWidth {
  PanelItemKind kind;
  double width;
};
constexpr ItemWidth kItems[] = {{PanelItemKind::FontName, 170}, {PanelItemKind::SizeDown, 30},
                                {PanelItemKind::SizeValue, 40}, {PanelItemKind::SizeUp, 30},
                                {PanelItemKind::Swatch, 24},    {PanelItemKind::MoreColours, 30},
                                {PanelItemKind::Done, 32},      {PanelItemKind::Cancel, 32}};

// Swatch entries count once per swatch colour, so at s = 1 the row is 170+30+40+30+24×8+30+32+32 =
// 556 pixels wide.
double items_width() {
  double width = 0;
  for (const ItemWidth& item : kItems)
    width += item.width * (item.kind == PanelItemKind::Swatch ? kSwatchColours.size() : 1);
  return width;
}

}  // namespace

// Half-open on the right and bottom, so two items that touch never both claim the same point.
bool contains(const Box& box, double x, double y) {
  return x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
}

std::optional<TextBox> text_box_rect(std::span<const CaretStop> stops, double origin_x,
                                     double origin_y, double k, double s) {
  if (stops.empty()) return std::nullopt;
  TextBox box;
  double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
  for (const CaretStop& stop : stops) {
    // Each stop's ends go from display points to pixels as origin + point × k, and the bounding
    // box is gathered from these pixel ends.
    const CaretSegment segment{origin_x + stop.bottom_x * k, origin_y + stop.bottom_y * k,
                               origin_x + stop.top_x * k, origin_y + stop.top_y * k};
    for (double x : {segment.bottom_x, segment.top_x})
      minx = std::min(minx, x), maxx = std::max(maxx, x);
    for (double y : {segment.bottom_y, segment.top_y})
      miny = std::min(miny, y), maxy = std::max(maxy, y);
    box.stops.push_back(segment);
  }
  // The frame is the stops' bounding box grown by kMargin on every side, and never narrower than
  // kMinWidth inside: stops spanning 10 pixels at s = 1 give a width of 40 + 8 = 48.
  box.rect = {minx - kMargin * s, miny - kMargin * s,
              std::max(maxx - minx, kMinWidth * s) + 2 * kMargin * s,
              maxy - miny + 2 * kMargin * s};
  return box;
}

StylePanel layout_style_panel(const Box& box, double top, double client_width, double s) {
  StylePanel panel;
  const double width = items_width() * s + 2 * kPanelPad * s;
  // The panel goes above only when its top, kPanelRise over the box, stays kWindowMargin below
  // `top`; at s = 1 that needs box.y ≥ top + 48.
  panel.above = top + kWindowMargin * s <= box.y - kPanelRise * s;
  const double y = panel.above ? box.y - kPanelRise * s : box.y + box.h + kPanelGap * s;
  const double right = client_width - width - kWindowMargin * s;
  // In a window too narrow for the panel, `right` drops under the margin, and the panel is pinned
  // to the left margin instead of being clamped to an inverted range: a 500-pixel window at s = 1
  // gives right = 500 − 568 − 4 = −72, so x = 4.
  const double x =
      right < kWindowMargin * s ? kWindowMargin * s : std::clamp(box.x, kWindowMargin * s, right);
  panel.rect = {x, y, width, kPanelHeight * s};
  double at = x + kPanelPad * s;
  for (const ItemWidth& item : kItems) {
    const size_t count = item.kind == PanelItemKind::Swatch ? kSwatchColours.size() : 1;
    for (size_t i = 0; i < count; ++i) {
      // The 4·s inset centres the 28-high items in the 36-high panel.
      panel.items.push_back({item.kind, static_cast<uint8_t>(i),
                             Box{at, y + 4 * s, item.width * s, kItemHeight * s}});
      at += item.width * s;
    }
  }
  return panel;
}

const PanelItem* panel_item_at(const StylePanel& panel, double x, double y) {
  for (const PanelItem& item : panel.items)
    if (contains(item.rect, x, y)) return &item;
  return nullptr;
}

std::string size_label(float size) { return std::to_string(std::lround(size)); }

}  // namespace brisvel
