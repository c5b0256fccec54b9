// The side panel's painting: the list clipped below the header, then the
// header over it, then the panel's right edge.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/features/bookmarks/outline_edit.h"
#include "app/features/side_panel/side_panel_feature.h"
#include "app/paint.h"
#include "app/palette.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

// Returns a copy of the colour with its alpha replaced, not scaled, so faded(accent, 0.18f) gives
// the same light tint whatever alpha the accent had.
Rgba faded(Rgba colour, float alpha) {
  colour.a = alpha;
  return colour;
}

// Reads the cached bitmap's image as the Picture the canvas draws; an empty image gives a null
// pointer, which the thumbnail loop checks and skips.
const Picture* picture_of(const CachedBitmap& bitmap) {
  return static_cast<const Picture*>(bitmap.image.get());
}

}  // namespace

// Paints nothing when the panel has no width, when there is no active tab or its index is past the
// tab list, or when the tab is not Ready. A tab with no stored panel state is painted from a
// default PanelTab.
void SidePanelFeature::paint_overlay(Canvas& canvas, const FrameSize& /*frame*/,
                                     const Palette& colours) const {
  const RectD area = host_.side_panel_area();
  const auto active = host_.active_index();
  if (area.w <= 0 || !active || *active >= host_.tabs().size()) return;
  const Tab& tab = *host_.tabs()[*active];
  if (tab.load_state != LoadState::Ready) return;
  // Static, so the reference taken from it stays valid through the whole paint. It has zero scroll
  // and no outline, so the list starts at its top and the bookmarks half shows the no-bookmarks
  // text.
  static const PanelTab kNone;
  const PanelTab* found = active_panel_tab();
  const PanelTab& panel = found ? *found : kNone;
  const double s = host_.ui_scale();
  const double header = side_panel_header(s);

  canvas.fill_rect({area.x, area.y, area.w, area.h}, colours.panel);
  // The height is clamped at zero so a panel shorter than its header gets an empty clip rather
  // than a negative one.
  const RectD list{area.x, area.y + header, area.w, std::max(area.h - header, 0.0)};
  // The clip keeps rows scrolled above the list from drawing over the header. The header is then
  // filled again after the list for the same reason.
  canvas.push_clip({list.x, list.y, list.w, list.h});
  if (mode_ == SidePanelMode::Pages)
    paint_thumbnails(canvas, tab, panel, list, colours);
  else
    paint_bookmarks(canvas, tab, panel, list, colours);
  canvas.pop_clip();

  // The header, with a bar under the half that is shown.
  canvas.fill_rect({area.x, area.y, area.w, header}, colours.panel);
  // Each label takes half the width: Pages on the left, Bookmarks on the right. The active half is
  // drawn in the main text colour.
  const double half = area.w / 2;
  const bool pages = mode_ == SidePanelMode::Pages;
  canvas.draw_text({area.x, area.y, half, header}, tr("쪽", "Pages"), TextFormat::Body,
                   pages ? colours.text : colours.text_secondary, Align::Centre);
  canvas.draw_text({area.x + half, area.y, half, header}, tr("책갈피", "Bookmarks"),
                   TextFormat::Body, pages ? colours.text_secondary : colours.text, Align::Centre);
  const double bar = dip_px(2, s);
  // The bar is inset 14*s on each side of its half. Example: width 240 at s = 1 gives half = 120,
  // so in Bookmarks mode the bar runs from x + 134 and is 92 wide.
  const double bar_left = area.x + (pages ? 0 : half) + 14 * s;
  canvas.fill_rect({bar_left, area.y + header - bar, half - 28 * s, bar}, colours.accent);
  // The one-pixel right edge is painted last so neither the list nor the header covers it.
  canvas.fill_rect({area.right() - 1, area.y, 1, area.h}, colours.border);
}

// Layout rectangles are relative to the list's top; subtracting side_scroll moves them up as the
// list scrolls.
void SidePanelFeature::paint_thumbnails(Canvas& canvas, const Tab& tab, const PanelTab& panel,
                                        const RectD& list, const Palette& colours) const {
  const double s = host_.ui_scale();
  const ThumbLayout layout = thumbnails_of(tab);
  const double top = list.y - panel.side_scroll;
  // Room under each thumbnail for its page number and the highlight, counted when deciding whether
  // a thumbnail is still in view.
  const double strip = dip_px(30, s);
  for (size_t i = 0; i < layout.rects.size(); ++i) {
    const RectD& r = layout.rects[i];
    const double y = top + r.y;
    // Skips thumbnails whose number strip is fully above the list. Example: list.y = 40, r.h = 100
    // and strip = 30: a thumbnail at y = -80 ends at 50, so it is still painted and its number
    // shows.
    if (y + r.h + strip < list.y) continue;
    // Stops at the first thumbnail starting below the list, which relies on the layout's
    // rectangles running down in page order.
    if (y > list.bottom()) break;
    const double x = list.x + r.x;
    const bool current = i == tab.view.current_page;
    // The highlight reaches 8*s past each side and 6*s above, and ends 24*s below the picture, so
    // it also covers the page number.
    if (current)
      canvas.fill_round_rect({x - 8 * s, y - 6 * s, r.w + 16 * s, r.h + 30 * s}, 6 * s,
                             faded(colours.accent, 0.18f));
    // The paper fill goes first, so a page whose thumbnail is not cached yet shows as a blank
    // sheet.
    canvas.fill_rect({x, y, r.w, r.h}, kPaper);
    if (auto it = tab.bitmaps.thumbnail.find(static_cast<uint32_t>(i));
        it != tab.bitmaps.thumbnail.end())
      if (const Picture* picture = picture_of(it->second))
        canvas.draw_picture(*picture, {x, y, r.w, r.h}, true);
    // Stroked outside the rectangle, so the outline does not cover the picture's edge pixels.
    canvas.stroke_rect_outside({x, y, r.w, r.h}, current ? colours.accent : colours.border);
    canvas.draw_text({list.x, y + r.h + 2 * s, list.w, 20 * s}, std::to_string(i + 1),
                     TextFormat::Body, current ? colours.text : colours.text_secondary,
                     Align::Centre);
  }
  // The drop bar shows only while a moving drag has set drop_gap_, and only when there are
  // thumbnails to drop between.
  if (drop_gap_ && !layout.rects.empty())
    canvas.fill_rect({list.x + 12 * s, top + drop_bar_y(layout, *drop_gap_, s),
                      list.w - 24 * s, dip_px(3, s)},
                     colours.accent);
}

void SidePanelFeature::paint_bookmarks(Canvas& canvas, const Tab& tab, const PanelTab& panel,
                                       const RectD& list, const Palette& colours) const {
  const double s = host_.ui_scale();
  // An absent list and an empty one look the same here. The loading text shows only while a read
  // is under way; otherwise the no-bookmarks text shows.
  if (!panel.outline || panel.outline->empty()) {
    const std::string_view text = panel.outline_loading
                                      ? tr("읽는 중…", "Loading…")
                                      : tr("책갈피가 없는 문서입니다", "This document has no bookmarks");
    canvas.draw_text({list.x + 8 * s, list.y + 16 * s, list.w - 16 * s, 24 * s}, text,
                     TextFormat::Body, colours.text_secondary, Align::Centre);
    return;
  }
  const std::vector<OutlineItem>& items = *panel.outline;
  // The row chosen for the current page is highlighted; with none chosen, no row is.
  const std::optional<size_t> current = current_bookmark(items, tab.view.current_page);
  const double row_height = bookmark_row_height(s);
  const double top = list.y - panel.side_scroll;
  for (size_t i = 0; i < items.size(); ++i) {
    const double y = top + bookmark_row_top(i, s);
    // All rows share one height, so the same skip and break as for thumbnails bound the loop to
    // the visible rows.
    if (y + row_height < list.y) continue;
    if (y > list.bottom()) break;
    const bool is_current = current == i;
    if (is_current)
      canvas.fill_round_rect({list.x + 4 * s, y, list.w - 8 * s, row_height}, 5 * s,
                             faded(colours.accent, 0.18f));
    // Depth is capped at 6 levels. Example at s = 1: depth 2 indents 34, and depth 9 indents 82,
    // the same as depth 6.
    const double indent = std::min<uint32_t>(items[i].depth, 6) * 12 * s + 10 * s;
    // A floor of 10 keeps the text box from reaching zero or negative width in a narrow panel with
    // a deep indent.
    const double width = std::max(10.0, list.w - 8 * s - indent - 6 * s);
    canvas.draw_text({list.x + 4 * s + indent, y, width, row_height}, items[i].title,
                     TextFormat::Body, is_current ? colours.text : colours.text_secondary,
                     Align::Leading);
  }
}

}  // namespace brisvel
