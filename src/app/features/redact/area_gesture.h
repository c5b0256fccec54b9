// The drag of the tools that mark an area of a page and act on it when the
// button goes up (redaction, a new form field): the rectangle filled with the
// tool's preview colour and outlined while it runs.
#pragma once

#include <functional>
#include <string>

#include "app/corner_drag.h"
#include "app/palette.h"
#include "engine/diagnostics.h"

namespace brisvel {

// Where the area was drawn: the tab's document, the page and the rectangle in
// display points.
struct MarkedArea {
  DocId doc = 0;
  uint32_t page = 0;
  RectF rect;
};

class AreaGesture final : public Gesture {
 public:
  // `drawn` runs on release when the tab is still there and the rectangle is
  // at least `minimum` points on each axis.
  AreaGesture(FeatureHost& host, const PagePoint& start, Rgba fill, float minimum,
              std::function<void(const MarkedArea&)> drawn)
      : drag_(host, start), fill_(fill), minimum_(minimum), drawn_(std::move(drawn)) {}

  void move(double x, double y) override { drag_.move(x, y); }

  void end(double x, double y) override {
    drag_.move(x, y);
    if (!drag_.alive()) return;
    const RectF rect = drag_.rect();
    if (rect.w < minimum_ || rect.h < minimum_) return;
    drawn_(MarkedArea{drag_.doc(), drag_.page(), rect});
  }

  Cursor cursor() const override { return Cursor::Cross; }

  void paint_preview(Canvas& canvas, double s) const override {
    const auto shown = drag_.shown();
    if (!shown) return;
    const Box r{shown->rect.x, shown->rect.y, shown->rect.w, shown->rect.h};
    canvas.push_clip(shown->pane);
    canvas.fill_rect(r, fill_);
    canvas.stroke_rect(r, kToolStroke, 1.5 * s);
    canvas.pop_clip();
  }

 private:
  CornerDrag drag_;
  Rgba fill_;
  float minimum_;
  std::function<void(const MarkedArea&)> drawn_;
};

// A press that starts an area drag: on a page itself, not in a gap beside it.
inline bool presses_on_page(FeatureHost& host, const PointerPress& press) {
  if (!press.page) return false;
  const auto pane = host.pane_of(press.page->tab);
  return pane && point_on_page(host.tabs()[press.page->tab]->view, press.page->page,
                               PointD{pane->rect.x, pane->rect.y}, PointD{press.x, press.y});
}

// Takes up an area tool for the active tab when it is Ready and may be
// changed: every other tool is put down and `hint` shows. A toast says why
// not when the document's permissions forbid it.
inline bool take_up_area_tool(FeatureHost& host, const Feature& by, std::string hint) {
  Tab* tab = host.active_tab();
  if (!tab || tab->load_state != LoadState::Ready) return false;
  if (!may_annotate(tab->permissions)) {
    host.show_toast(restricted_by_password().message);
    return false;
  }
  host.tool_taken(by);
  host.show_toast(std::move(hint));
  return true;
}

}  // namespace brisvel
