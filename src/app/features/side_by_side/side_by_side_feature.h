// Two documents side by side: switching the view on and off, scrolling the
// pair together, and the divider and active-pane bar between the panes.
#pragma once

#include <optional>

#include "app/feature.h"
#include "view/scroll_sync.h"

namespace brisvel {

class FeatureRoutes;
class SettingsStore;

struct SideBySidePair {
  DocId left = 0, right = 0;
  bool scroll_together = true;
  // The side the active tab was last on: a tab activated from outside the
  // pair takes that side's place.
  bool active_on_left = true;
};

class SideBySideFeature final : public Feature {
 public:
  SideBySideFeature(FeatureHost& host, FeatureRoutes& routes, SettingsStore& settings);

  // Side by side on or off; with fewer than two tabs the toast says why.
  void toggle();
  void toggle_scroll_together();
  const std::optional<SideBySidePair>& pair() const { return pair_; }

  void fill_pane_setup(PaneSetup& setup) const override;
  void tab_closing(DocId doc) override;
  void before_layout() override;
  void renders_planned(const RenderPlan& plan) override;
  void paint_overlay(Canvas& canvas, const FrameSize& frame, const Palette& colours) const override;

 private:
  // The pair as shown: a tab activated from outside it has taken its side.
  std::optional<SideBySidePair> shown_pair() const;
  std::optional<size_t> index_of(DocId doc) const;
  void follow_scroll();
  // Both tabs of the pair while both are shown and Ready.
  std::optional<std::pair<Tab*, Tab*>> shown_tabs() const;

  FeatureHost& host_;
  SettingsStore& settings_;
  std::optional<SideBySidePair> pair_;
  ScrollFollower follower_;
};

}  // namespace brisvel
