#include "app/features/find/find_bar.h"

#include <algorithm>
#include <string>

#include "app/bar_paint.h"
#include "i18n/tr.h"
#include "view/geometry.h"

namespace brisvel {
namespace {

double measured(std::string_view text, const std::function<double(std::string_view)>& width) {
  return text.empty() ? 0.0 : width(text);
}

// Query and counter measured once, so the painter and the input method agree.
struct Placed {
  FindBarLayout layout;
  FindQueryView query;
};

Placed place(const FindBarView& view, double s,
             const std::function<double(std::string_view)>& text_width) {
  Placed p;
  p.layout = find_bar_layout(view.viewport, measured(view.counter, text_width), s);
  p.query = find_query_view(p.layout, measured(view.query, text_width));
  return p;
}

}  // namespace

FindBarLayout find_bar_layout(const RectD& viewport, double counter_width, double s) {
  FindBarLayout l;
  const double width =
      std::max(dip_px(120, s), std::min(dip_px(340, s), viewport.w - dip_px(40, s)));
  l.bar = Box{viewport.x + viewport.w - width - dip_px(24, s), viewport.y + dip_px(10, s), width,
              dip_px(38, s)};
  l.border = Box{l.bar.x - 1, l.bar.y - 1, l.bar.w + 2, l.bar.h + 2};
  const double inset = 14 * s;
  l.counter = Box{l.bar.x + inset, l.bar.y, std::max(0.0, l.bar.w - 2 * inset), l.bar.h};
  // The 10 is a floor in pixels: something of the query always shows.
  l.query = Box{l.bar.x + inset, l.bar.y, std::max(10.0, width - counter_width - 36 * s),
                l.bar.h};
  l.caret_top = l.bar.y + 10 * s;
  l.caret_bottom = l.bar.y + l.bar.h - 10 * s;
  return l;
}

FindQueryView find_query_view(const FindBarLayout& layout, double query_width) {
  FindQueryView v;
  // The caret stands one pixel clear of the last glyph, and that pixel is
  // kept when the query is shifted, so the two never touch.
  v.scroll = std::max(0.0, query_width + 1 - layout.query.w);
  const double end = layout.query.x + layout.query.w;
  v.caret_x = std::min(layout.query.x + query_width - v.scroll + 1, end);
  return v;
}

Box find_caret_box(const FindBarView& view, double s,
                   const std::function<double(std::string_view)>& text_width) {
  const Placed p = place(view, s, text_width);
  const double half = 0.75 * s;
  return Box{p.query.caret_x - half, p.layout.caret_top, 2 * half,
             p.layout.caret_bottom - p.layout.caret_top};
}

void paint_find_bar(const FindBarView& view, Canvas& canvas, const FrameSize& frame,
                    const Palette& colours) {
  const double s = frame.scale;
  const Placed p = place(view, s, [&canvas](std::string_view text) {
    return canvas.text_width(text, TextFormat::Body);
  });
  const FindBarLayout& l = p.layout;

  canvas.fill_round_rect(l.border, 9 * s, colours.border);
  canvas.fill_round_rect(l.bar, 8 * s, colours.surface);

  if (!view.counter.empty())
    canvas.draw_text(l.counter, view.counter, TextFormat::Body, colours.text_secondary,
                     Align::Trailing);

  canvas.push_clip(l.query);
  if (view.query.empty()) {
    const std::string placeholder =
        fit_text(tr("문서에서 찾기", "Find in document"), l.query.w, TextFormat::Body, canvas);
    canvas.draw_text(l.query, placeholder, TextFormat::Body, colours.text_secondary,
                     Align::Leading);
  } else {
    // At least as wide as the whole query, which the canvas would otherwise
    // cut with "…": the query keeps its end at the caret.
    canvas.draw_text(Box{l.query.x - p.query.scroll, l.query.y, l.query.w + p.query.scroll,
                         l.query.h},
                     view.query, TextFormat::Body, colours.text, Align::Leading);
  }
  canvas.pop_clip();

  if (view.caret)
    canvas.line(p.query.caret_x, l.caret_top, p.query.caret_x, l.caret_bottom, colours.accent,
                1.5 * s);
}

}  // namespace brisvel
