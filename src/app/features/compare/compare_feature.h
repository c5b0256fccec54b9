// "Compare…": the two documents side by side are compared by the engine, the
// changed words are marked on both, and F7 / Shift+F7 step through the pages
// with marks. Marks last until the next comparison, except that a page's marks
// go when the page changes, a document's when its pages are rearranged, and
// all of them when either compared document closes.
#pragma once

#include <map>
#include <optional>
#include <utility>

#include "app/feature.h"
#include "app/features/compare/difference_steps.h"

namespace brisvel {

class FeatureRoutes;
class SideBySideFeature;

// A rectangle over more than half its page is drawn fainter, so the page stays readable.
Rgba difference_colour(const RectF& rect, const PageSize& page);

class CompareFeature final : public Feature {
 public:
  CompareFeature(FeatureHost& host, FeatureRoutes& routes, SideBySideFeature& side_by_side);

  void compare();
  // The marks of a document; null when it has none.
  const PageMarks* marks_of(DocId doc) const;
  // The changed words of the last comparison (left, right), once both answered.
  std::optional<std::pair<uint64_t, uint64_t>> changed_words() const;

  // Differences of a comparison are marked on some page.
  bool comparing() const;
  void fill_bar_scene(BarScene& scene) const override;
  void tab_closing(DocId doc) override;
  void paint_page(Canvas& canvas, const Tab& tab, uint32_t page, const Box& screen) const override;

 private:
  void on_result(const CompareResult& result);
  void on_document_changed(const DocumentChanged& event);
  void step(bool forward);
  void clear();

  FeatureHost& host_;
  SideBySideFeature& side_by_side_;
  std::map<DocId, PageMarks> marks_;
  // The documents of the last comparison, left and right.
  std::optional<std::pair<DocId, DocId>> compared_;
  std::map<DocId, uint64_t> changed_words_;
  // The document whose result ends the comparison in flight.
  std::optional<DocId> waiting_for_;
};

}  // namespace brisvel
