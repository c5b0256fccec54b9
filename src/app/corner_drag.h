// A rectangle dragged corner to corner on one page, as the tools that mark a
// place (crop, inserting an image) follow it: display points of the page the
// press fell on, the moving corner clamped to that page.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/feature.h"
#include "view/page_mapping.h"

namespace brisvel {

class CornerDrag {
 public:
  CornerDrag(FeatureHost& host, const PagePoint& start)
      : host_(host), tab_(start.tab), page_(start.page), from_(start.at), to_(start.at) {}

  // The pointer at client point (x, y).
  void move(double x, double y) {
    if (!alive()) return;
    const auto pane = host_.pane_of(tab_);
    if (!pane) return;
    if (auto at = point_in_page(host_.tabs()[tab_]->view, page_,
                                PointD{pane->rect.x, pane->rect.y}, PointD{x, y}))
      to_ = *at;
  }

  // The tab is still there.
  bool alive() const { return tab_ < host_.tabs().size(); }
  DocId doc() const { return host_.tabs()[tab_]->doc_id; }
  uint32_t page() const { return page_; }
  size_t tab() const { return tab_; }

  RectF rect() const {
    return RectF{std::min(from_.x, to_.x), std::min(from_.y, to_.y), std::abs(to_.x - from_.x),
                 std::abs(to_.y - from_.y)};
  }
  // Where the rectangle is on the screen, with its pane; none when either is gone.
  struct Shown {
    RectD rect;
    Box pane;
  };
  std::optional<Shown> shown() const {
    if (!alive()) return std::nullopt;
    const auto pane = host_.pane_of(tab_);
    if (!pane) return std::nullopt;
    const auto r = page_rect_on_screen(host_.tabs()[tab_]->view, page_,
                                       PointD{pane->rect.x, pane->rect.y}, rect());
    if (!r) return std::nullopt;
    return Shown{*r, Box{pane->rect.x, pane->rect.y, pane->rect.w, pane->rect.h}};
  }

 private:
  FeatureHost& host_;
  const size_t tab_;
  const uint32_t page_;
  PointF from_, to_;
};

}  // namespace brisvel
