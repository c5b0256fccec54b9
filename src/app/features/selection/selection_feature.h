// Text selection: the page texts the engine extracts for the pages in view,
// selecting by dragging or by a double click on a word, and copying.
#pragma once

#include "app/feature.h"

namespace brisvel {

class FeatureRoutes;

class SelectionFeature final : public Feature {
 public:
  SelectionFeature(FeatureHost& host, FeatureRoutes& routes);

  void fill_modes(UiModes& modes) const override;
  std::unique_ptr<Gesture> press(const PointerPress& press) override;
  bool double_click(const PagePoint& point) override;
  std::optional<Cursor> hover_cursor(const PagePoint& point) const override;
  void renders_planned(const RenderPlan& plan) override;
  void paint_page(Canvas& canvas, const Tab& tab, uint32_t page, const Box& screen) const override;

 private:
  void copy();

  FeatureHost& host_;
};

}  // namespace brisvel
