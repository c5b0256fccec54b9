// Find: the bar's query, the search over every ready document, the hits on
// the pages, stepping through them across tabs, and the bar itself.
#pragma once

#include "app/feature.h"
#include "text/find_state.h"

namespace brisvel {

class FeatureRoutes;

class FindFeature final : public Feature {
 public:
  FindFeature(FeatureHost& host, FeatureRoutes& routes);

  const FindState& state() const { return find_; }
  bool bar_open() const { return find_.query.has_value(); }

  void fill_modes(UiModes& modes) const override;
  void fill_bar_scene(BarScene& scene) const override;
  bool take_text(std::u16string_view text) override;
  void tab_closing(DocId doc) override;
  void paint_page(Canvas& canvas, const Tab& tab, uint32_t page, const Box& screen) const override;
  void paint_overlay(Canvas& canvas, const FrameSize& frame,
                     const Palette& colours) const override;

 private:
  void open_bar();
  void close_bar();
  // Searches every ready document again, the active one first.
  void start_search();
  void edit_query(std::u16string_view typed, bool backspace);
  void step_hit(int direction);
  void scroll_to_hit(size_t tab_index);
  void show_no_matches();

  FeatureHost& host_;
  FindState find_;
};

}  // namespace brisvel
