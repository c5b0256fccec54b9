/*
 * Scrolls a tab's view with the pointer and the keys: a press on a scroll bar gives a
 * ThumbDragGesture, a press on a page gives a PanGesture, and scroll keys go through
 * change_active_view. Each gesture writes scroll_x or scroll_y of the tab it was made for and then
 * calls scrolled(), which clamps the position, updates the current page and schedules a layout.
 */
#include "app/features/view/view_feature.h"

#include <cmath>

#include "app/feature_routes.h"
#include "view/navigation.h"
#include "view/scroll_bars.h"
#include "view/scroll_input.h"
#include "view/view_layout.h"

namespace brisvel {
namespace {

// A release (2, 1) away from the press sums to 3 and counts as a drag; (1, 1) away sums to 2 and
// counts as a click.
constexpr double kClickDistance = 3;  // pixels, Manhattan

// The scroll thumb of a pane on one axis, none when its content fits.
std::optional<ScrollThumb> thumb_of(const FeatureHost& host, const Pane& pane, bool vertical) {
  const TabView& view = host.tabs()[pane.tab]->view;
  const RectD& r = pane.rect;
  const double s = host.ui_scale();
  return vertical ? vertical_thumb(r.y, r.h, view.layout.content_height, view.scroll_y, s)
                  : horizontal_thumb(r.x, r.w, view.layout.content_width, view.scroll_x, s);
}

// The view follows a new scroll position.
void scrolled(FeatureHost& host, TabView& view, const Viewport& viewport) {
  // Clamping comes first, so the current page is worked out from the position that is actually
  // shown.
  clamp_scroll(view, viewport);
  update_current_page(view, viewport);
  host.layout_and_schedule();
}

// The page moves with the pointer; barely moving makes it a click on the page.
class PanGesture final : public Gesture {
 public:
  // The scroll at the press is kept, so each move sets the position from that start instead of
  // adding up steps.
  PanGesture(FeatureHost& host, size_t tab, double x, double y)
      : host_(host), tab_(tab), press_x_(x), press_y_(y),
        scroll_x_(host.tabs()[tab]->view.scroll_x), scroll_y_(host.tabs()[tab]->view.scroll_y) {}

  void move(double x, double y) override {
    // The tab may have closed since the press; moves then do nothing.
    if (tab_ >= host_.tabs().size()) return;
    TabView& view = host_.tabs()[tab_]->view;
    // Scroll moves against the pointer: dragging 50 pixels down takes 50 from scroll_y, so the
    // page follows the pointer.
    view.scroll_x = scroll_x_ - (x - press_x_);
    view.scroll_y = scroll_y_ - (y - press_y_);
    scrolled(host_, view, host_.viewport_of(tab_));
  }

  void end(double x, double y) override {
    if (std::abs(x - press_x_) + std::abs(y - press_y_) >= kClickDistance) return;
    // A short press is passed on as a click on the page point under the release, if there is one.
    if (auto point = host_.page_point(x, y, false)) host_.page_clicked(*point);
  }

 private:
  FeatureHost& host_;
  const size_t tab_;
  const double press_x_, press_y_, scroll_x_, scroll_y_;
};

// A scroll thumb held at `grab` from its start; a press on the track moves the
// thumb there at once.
class ThumbDragGesture final : public Gesture {
 public:
  ThumbDragGesture(FeatureHost& host, size_t tab, bool vertical, double grab)
      : host_(host), tab_(tab), vertical_(vertical), grab_(grab) {}

  // Running move at once is what lets a press on the track jump the thumb there.
  void begin(double x, double y) override { move(x, y); }

  void move(double x, double y) override {
    // The pane and thumb are looked up again on each move, so a pane that has gone or content that
    // now fits makes the move do nothing.
    const auto pane = host_.pane_of(tab_);
    const auto thumb = pane ? thumb_of(host_, *pane, vertical_) : std::nullopt;
    if (!thumb) return;
    TabView& view = host_.tabs()[tab_]->view;
    if (vertical_)
      view.scroll_y =
          thumb_drag_scroll(*thumb, y, grab_, view.layout.content_height, pane->rect.h);
    else
      view.scroll_x = thumb_drag_scroll(*thumb, x, grab_, view.layout.content_width, pane->rect.w);
    scrolled(host_, view, host_.viewport_of(tab_));
  }

  void end(double, double) override {}

 private:
  FeatureHost& host_;
  const size_t tab_;
  const bool vertical_;
  const double grab_;
};

}  // namespace

ViewFeature::ViewFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  routes.on_key(KeyActionKind::Scroll, [this](const KeyAction& a) { scroll_key(a.scroll); });
}

std::unique_ptr<Gesture> ViewFeature::press(const PointerPress& press) {
  // On a scroll bar, press.region.index is the pane passed to pane_of, and the gesture is made for
  // the tab that pane shows.
  const bool vertical = press.region.kind == HoverKind::VerticalScrollBar;
  if (vertical || press.region.kind == HoverKind::HorizontalScrollBar) {
    const auto pane = host_.pane_of(press.region.index);
    const auto thumb = pane ? thumb_of(host_, *pane, vertical) : std::nullopt;
    if (!thumb) return nullptr;
    // The grab offset keeps the point where the thumb was taken under the pointer for the rest of
    // the drag.
    return std::make_unique<ThumbDragGesture>(
        host_, pane->tab, vertical, thumb_grab_offset(*thumb, vertical ? press.y : press.x));
  }
  // Any other press starts a pan only when it lands on a page.
  if (!press.page) return nullptr;
  return std::make_unique<PanGesture>(host_, press.page->tab, press.x, press.y);
}

void ViewFeature::scroll_key(ScrollKey key) {
  host_.change_active_view(
      [&](TabView& view, const Viewport& viewport) { scroll_by_key(view, viewport, key); });
}

}  // namespace brisvel
