/*
 * Asks the engine to compare the side-by-side pair, then keeps each document's marks by page and
 * its changed-word count from each result. compare() clears the old state, records both documents
 * and waits for the right one's answer. on_result fills marks, document edits and tab closing drop
 * them, and step() and paint_page read them to move between marked pages and tint them.
 */
#include "app/features/compare/compare_feature.h"

#include "app/feature_routes.h"
#include "app/features/side_by_side/side_by_side_feature.h"
#include "app/paint.h"
#include "i18n/tr.h"
#include "view/navigation.h"

namespace brisvel {

Rgba difference_colour(const RectF& rect, const PageSize& page) {
  const double area = static_cast<double>(rect.w) * rect.h;
  const double page_area = static_cast<double>(page.w) * page.h;
  // Example: on a 600×800 page, a 500×600 rectangle covers 300000, which is more than 240000, so
  // it gets alpha 0.10. A 100×20 rectangle gets 0.30.
  return rgb_hex(0xE5484D, area > 0.5 * page_area ? 0.10f : 0.30f);
}

CompareFeature::CompareFeature(FeatureHost& host, FeatureRoutes& routes,
                               SideBySideFeature& side_by_side)
    : host_(host), side_by_side_(side_by_side) {
  routes.on_command(command::kCompare, [this] { compare(); });
  // comparison_shown comes from comparing(), so the rules for the step commands can see whether
  // any marks exist.
  const auto shown = [this](CommandContext& context) { context.comparison_shown = comparing(); };
  routes.on_command(command::kNextDifference, [this] { step(true); },
                    state_by_rules(command::kNextDifference, shown));
  routes.on_command(command::kPreviousDifference, [this] { step(false); },
                    state_by_rules(command::kPreviousDifference, shown));
  routes.on_event<CompareResult>([this](CompareResult& result) { on_result(result); });
  routes.on_event<DocumentChanged>([this](DocumentChanged& event) { on_document_changed(event); });
}

void CompareFeature::compare() {
  // Without a pair, toggling side by side tries to make one. If there is still none, nothing is
  // compared.
  if (!side_by_side_.pair()) side_by_side_.toggle();
  const auto& pair = side_by_side_.pair();
  if (!pair) return;
  const Tab* left = host_.tab_by_doc(pair->left);
  const Tab* right = host_.tab_by_doc(pair->right);
  if (!left || !right || left->load_state != LoadState::Ready ||
      right->load_state != LoadState::Ready)
    return;
  // Marks and counts from the previous comparison are dropped first, so the two results never mix.
  clear();
  compared_ = std::pair{pair->left, pair->right};
  // changed_words() reports nothing until a result for the right document clears this.
  waiting_for_ = pair->right;
  host_.push(CompareDocuments{pair->left, pair->right});
  host_.show_toast(std::string(tr("비교 중…", "Comparing…")));
}

void CompareFeature::clear() {
  marks_.clear();
  changed_words_.clear();
  compared_.reset();
  waiting_for_.reset();
  host_.invalidate();
}

void CompareFeature::on_result(const CompareResult& result) {
  // Results for documents outside the current comparison are ignored.
  if (!compared_ || (result.doc != compared_->first && result.doc != compared_->second)) return;
  PageMarks& marks = marks_[result.doc];
  marks.clear();
  for (const TextDifference& difference : result.differences)
    if (!difference.rects.empty()) marks[difference.page] = difference.rects;
  changed_words_[result.doc] = result.changed_words;
  if (waiting_for_ == result.doc) waiting_for_.reset();
  host_.invalidate();
}

void CompareFeature::on_document_changed(const DocumentChanged& event) {
  auto found = marks_.find(event.doc);
  if (found == marks_.end()) return;
  // A changed page loses its marks; pages added, removed or moved leave every
  // mark of the document on the wrong page.
  if (event.page && !event.page_sizes) {
    found->second.erase(*event.page);
  } else {
    found->second.clear();
  }
  host_.invalidate();
}

void CompareFeature::tab_closing(DocId doc) {
  if (compared_ && (compared_->first == doc || compared_->second == doc)) clear();
}

const PageMarks* CompareFeature::marks_of(DocId doc) const {
  const auto found = marks_.find(doc);
  return found == marks_.end() ? nullptr : &found->second;
}

std::optional<std::pair<uint64_t, uint64_t>> CompareFeature::changed_words() const {
  // While a result is pending nothing is reported. A document with no stored count counts 0.
  if (!compared_ || waiting_for_) return std::nullopt;
  const auto words = [this](DocId doc) {
    const auto found = changed_words_.find(doc);
    return found == changed_words_.end() ? uint64_t{0} : found->second;
  };
  return std::pair{words(compared_->first), words(compared_->second)};
}

bool CompareFeature::comparing() const {
  // A comparison whose results marked nothing does not count as comparing.
  for (const auto& [doc, marks] : marks_)
    if (!marks.empty()) return true;
  return false;
}

void CompareFeature::fill_bar_scene(BarScene& scene) const { scene.comparing = comparing(); }

void CompareFeature::step(bool forward) {
  Tab* tab = host_.active_tab();
  if (!tab) return;
  const PageMarks* marks = marks_of(tab->doc_id);
  const uint32_t current = tab->view.current_page;
  const auto page = !marks ? std::nullopt
                           : forward ? next_marked(*marks, current) : previous_marked(*marks, current);
  // Both cases end in the same toast: no marks for the active document, and no marked page.
  if (!page) {
    host_.show_toast(std::string(tr("표시된 다른 곳이 없습니다. 먼저 두 문서를 비교하세요.",
                                    "No differences are marked. Compare two documents first.")));
    return;
  }
  host_.change_active_view([&](TabView& view, const Viewport& viewport) {
    go_to_page(view, viewport, *page, false);
  });
}

void CompareFeature::paint_page(Canvas& canvas, const Tab& tab, uint32_t page,
                                const Box& screen) const {
  const PageMarks* marks = marks_of(tab.doc_id);
  // The page index is checked against page_sizes before its size is read.
  if (!marks || page >= tab.view.page_sizes.size()) return;
  const auto found = marks->find(page);
  if (found == marks->end()) return;
  const PageSize& size = tab.view.page_sizes[page];
  for (const RectF& rect : found->second)
    paint_page_rects(canvas, {rect}, screen, size.w, difference_colour(rect, size));
}

}  // namespace brisvel
