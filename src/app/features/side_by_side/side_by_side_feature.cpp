/*
 * Keeps two tabs paired for a split view, holding them by document id and looking up their indices
 * on each use. Before each layout the pair is reconciled with the active tab. When scrolling
 * together, a ScrollFollower compares samples of both views and scrolls the one that should
 * follow. After the render plan, both views are recorded as the new baseline. Closing either tab
 * ends the pair, and the overlay draws the divider and the active-pane bar.
 */
#include "app/features/side_by_side/side_by_side_feature.h"

#include <algorithm>

#include "app/feature_routes.h"
#include "app/paint.h"
#include "app/palette.h"
#include "i18n/tr.h"
#include "platform/settings_store.h"
#include "view/navigation.h"

namespace brisvel {
namespace {

// A snapshot of one view's scroll offsets and content size, which the follower compares between
// calls.
ScrollSample sample(const TabView& view) {
  return {view.scroll_x, view.scroll_y, view.layout.content_width, view.layout.content_height};
}

}  // namespace

SideBySideFeature::SideBySideFeature(FeatureHost& host, FeatureRoutes& routes,
                                     SettingsStore& settings)
    : host_(host), settings_(settings) {
  const auto paired = [this](CommandContext& context) {
    // Both command states come from the pair: scroll-together reads as on only while a pair
    // exists.
    context.side_by_side = pair_.has_value();
    context.scroll_together = pair_ && pair_->scroll_together;
  };
  routes.on_command(command::kSideBySide, [this] { toggle(); },
                    state_by_rules(command::kSideBySide, paired));
  routes.on_command(command::kScrollTogether, [this] { toggle_scroll_together(); },
                    state_by_rules(command::kScrollTogether, paired));
}

void SideBySideFeature::toggle() {
  if (pair_) {
    pair_.reset();
  } else {
    const auto active = host_.active_index();
    // With no active tab or no partner from side_by_side_partner, the toast explains and nothing
    // changes.
    const auto partner = active ? side_by_side_partner(host_.tabs().size(), *active) : std::nullopt;
    if (!partner) {
      host_.show_toast(std::string(tr("문서를 두 개 이상 열어야 나란히 볼 수 있습니다",
                                      "Open at least two documents to view them side by side")));
      return;
    }
    // Read each time: another window may have changed the choice meanwhile.
    const bool together = settings_.read_u32(setting::kSplitSync).value_or(1) != 0;
    pair_ = SideBySidePair{host_.tabs()[*active]->doc_id, host_.tabs()[*partner]->doc_id, together,
                           true};
    // A new pair starts with no earlier samples, so a previous pair's positions are not taken as
    // movement.
    follower_.forget();
  }
  // The current tab, or tab 0 when none is active, is activated again after either change.
  host_.activate_tab(host_.active_index().value_or(0));
}

void SideBySideFeature::toggle_scroll_together() {
  if (!pair_) return;
  pair_->scroll_together = !pair_->scroll_together;
  // The choice is stored for the next pair. The samples are dropped so drift from while the views
  // were apart is not replayed as a move.
  settings_.write_u32(setting::kSplitSync, pair_->scroll_together ? 1 : 0);
  follower_.forget();
}

std::optional<size_t> SideBySideFeature::index_of(DocId doc) const {
  const auto& tabs = host_.tabs();
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i]->doc_id == doc) return i;
  return std::nullopt;
}

std::optional<SideBySidePair> SideBySideFeature::shown_pair() const {
  if (!pair_) return std::nullopt;
  SideBySidePair shown = *pair_;
  const auto active = host_.active_index();
  if (!active) return shown;
  const DocId doc = host_.tabs()[*active]->doc_id;
  if (doc == shown.left || doc == shown.right) {
    // Example: with the pair {left A, right B}, activating B sets active_on_left to false.
    // Activating C then puts C on the right, giving {A, C}.
    shown.active_on_left = doc == shown.left;
  } else {
    (shown.active_on_left ? shown.left : shown.right) = doc;
  }
  return shown;
}

void SideBySideFeature::fill_pane_setup(PaneSetup& setup) const {
  const auto shown = shown_pair();
  if (!shown) return;
  const auto left = index_of(shown->left), right = index_of(shown->right);
  // Both tabs must still exist and be different, otherwise no split is set.
  if (left && right && *left != *right) setup.split = std::pair{*left, *right};
}

void SideBySideFeature::tab_closing(DocId doc) {
  if (pair_ && (pair_->left == doc || pair_->right == doc)) pair_.reset();
}

void SideBySideFeature::before_layout() {
  if (!pair_) return;
  const auto shown = shown_pair();
  // A replaced side means the old samples describe another document, so they are discarded before
  // the shown pair is stored.
  if (shown->left != pair_->left || shown->right != pair_->right) follower_.forget();
  pair_ = shown;
  follow_scroll();
}

std::optional<std::pair<Tab*, Tab*>> SideBySideFeature::shown_tabs() const {
  if (!pair_) return std::nullopt;
  const auto left = index_of(pair_->left), right = index_of(pair_->right);
  // Both tabs need a pane, meaning both are on screen now.
  if (!left || !right || !host_.pane_of(*left) || !host_.pane_of(*right)) return std::nullopt;
  Tab* left_tab = host_.tabs()[*left].get();
  Tab* right_tab = host_.tabs()[*right].get();
  if (left_tab->load_state != LoadState::Ready || right_tab->load_state != LoadState::Ready)
    return std::nullopt;
  return std::pair{left_tab, right_tab};
}

void SideBySideFeature::follow_scroll() {
  const auto tabs = shown_tabs();
  // Any reason not to follow also drops the samples, so following restarts from fresh ones.
  if (!tabs || !pair_->scroll_together) return follower_.forget();
  auto& [left, right] = *tabs;
  const auto move = follower_.observe(sample(left->view), sample(right->view));
  if (!move) return;
  Tab* follower = move->right_follows ? right : left;
  scroll_view(follower->view, host_.viewport_of(*index_of(follower->doc_id)), move->dx, move->dy,
              false);
  // The samples are settled after the follower's own scroll, so that scroll is not seen as a new
  // move on the next observe.
  follower_.settle(sample(left->view), sample(right->view));
}

// What the layout made of both views is where the next scroll is measured from.
void SideBySideFeature::renders_planned(const RenderPlan& /*plan*/) {
  // The samples are taken after layout, because layout may clamp or resize the views set during
  // before_layout.
  if (const auto tabs = shown_tabs(); tabs && pair_->scroll_together)
    follower_.settle(sample(tabs->first->view), sample(tabs->second->view));
}

void SideBySideFeature::paint_overlay(Canvas& canvas, const FrameSize& /*frame*/,
                                      const Palette& colours) const {
  if (!pair_) return;
  std::vector<Pane> shown;
  for (size_t i = 0; i < host_.tabs().size(); ++i)
    if (auto pane = host_.pane_of(i)) shown.push_back(*pane);
  // Panes are sorted left to right so the marks are worked out in screen order.
  std::sort(shown.begin(), shown.end(),
            [](const Pane& a, const Pane& b) { return a.rect.x < b.rect.x; });
  const auto marks = side_by_side_marks(shown, host_.active_index().value_or(0), host_.ui_scale());
  if (!marks) return;
  const auto box = [](const RectD& r) { return Box{r.x, r.y, r.w, r.h}; };
  canvas.fill_rect(box(marks->divider), colours.border);
  if (marks->active_bar) {
    Rgba accent = colours.accent;
    // The active bar uses the accent colour at 80% of its alpha.
    accent.a *= 0.8f;
    canvas.fill_rect(box(*marks->active_bar), accent);
  }
}

}  // namespace brisvel
