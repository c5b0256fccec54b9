// Page texts, the text selection, copying and find: how the text the engine
// extracts becomes selections, clipboard text and hits on the pages.
#include <algorithm>

#include "app/app.h"
#include "i18n/tr.h"
#include "view/page_layout.h"
#include "view/page_mapping.h"
#include "view/page_text_retention.h"
#include "view/view_layout.h"

namespace brisvel {
namespace {

// Both limits count code points: kMaxQueryLength caps the find query, and kMaxSeedLength caps the
// selected text that can seed a new query.
constexpr size_t kMaxQueryLength = 200;
constexpr size_t kMaxSeedLength = 100;

}  // namespace

// ---- page texts and selection -------------------------------------------------------------

void App::request_page_texts(const RenderPlan& plan) {
  // For each visible pane, cached page texts that keep_page_text rejects are dropped; the visible
  // pages and the span of an active selection are passed to it. The pages page_text_requests still
  // wants are asked of the engine, and it is given text.requested as well.
  for (const PaneVisibility& pane : plan.visible) {
    Tab* tab = tab_by_doc(pane.doc);
    if (!tab) continue;
    TabText& text = tab->text;
    std::optional<PageSpan> selected;
    if (text.selection.active) {
      auto [from, to] = ordered(text.selection);
      selected = PageSpan{uint32_t(from.page), uint32_t(to.page)};
    }
    std::erase_if(text.pages, [&](const auto& entry) {
      return !keep_page_text(entry.first, pane.pages, selected);
    });
    const auto wanted = page_text_requests(
        pane.pages, [&](uint32_t page) { return text.pages.contains(page); }, text.requested);
    for (uint32_t page : wanted) queue_->push(LoadPageText{pane.doc, page});
  }
}

// With nearest set, a y outside the pane is clamped to its top or bottom edge, but x must still
// fall inside the pane. A pane whose tab is not Ready or has no pages ends the search with nullopt
// instead of trying the next pane.
std::optional<App::PagePoint> App::page_point(double x, double y, bool nearest) const {
  // While dragging, a point above or below the pane still names its nearest page.
  for (const Pane& pane : panes()) {
    const RectD& r = pane.rect;
    if (x < r.x || x >= r.right() || (!nearest && (y < r.y || y >= r.bottom()))) continue;
    const Tab& tab = *tabs_[pane.tab];
    if (tab.load_state != LoadState::Ready || tab.view.page_count() == 0) return std::nullopt;
    const double content_y = std::clamp(y, r.y, r.bottom()) - r.y + tab.view.scroll_y;
    uint32_t page = page_at(tab.view.layout, content_y);
    // In a two-page row the right page owns everything from its left edge on.
    const double content_x = x - r.x + tab.view.scroll_x;
    const auto& rects = tab.view.layout.rects;
    // For example, when pages 0 and 1 share a row, a point whose content_x reaches rects[1].x maps
    // to page 1 even though page_at returned 0.
    if (tab.view.layout.columns == 2 && page % 2 == 0 && page + 1 < rects.size() &&
        content_x >= rects[page + 1].x)
      ++page;
    auto at = point_in_page(tab.view, page, PointD{r.x, r.y}, PointD{x, y});
    if (!at) return std::nullopt;
    return PagePoint{pane.tab, page, *at};
  }
  return std::nullopt;
}

void App::copy_selection() {
  Tab* tab = active_tab();
  if (!tab) return;
  // The copy restriction is reported only when there is a selection to copy.
  if (tab->text.selection.active && !may_copy(tab->permissions)) {
    show_toast(std::string(tr("이 문서는 암호로 복사가 제한되어 있습니다",
                              "Copying from this document is restricted by a password")));
    return;
  }
  auto text = selected_text(tab->text.pages, tab->text.selection);
  if (!text || text->empty()) return;
  host_.set_clipboard_text(*text);
  show_toast(std::string(tr("복사했습니다", "Copied")));
}

// ---- find ---------------------------------------------------------------------------------

void App::open_find_bar() {
  // An already open find bar is left as it is. A selection seeds the query only when it is a
  // single line of at most 100 code points; otherwise the query starts empty.
  Tab* tab = active_tab();
  if (!tab || find_.query) return;
  std::string seed;
  if (auto selected = selected_text(tab->text.pages, tab->text.selection)) {
    const auto length = from_utf8(*selected).size();
    if (selected->find_first_of("\r\n") == std::string::npos && length <= kMaxSeedLength)
      seed = *selected;
  }
  find_.query = seed;
  host_.set_text_input(true);
  start_search();
}

void App::close_find_bar() {
  if (!find_.query) return;
  queue_->push(close_search(find_));
  // Text input stays on while a prompt still needs it.
  if (!prompt_) host_.set_text_input(false);
  host_.invalidate();
}

void App::start_search() {
  if (!find_.query) return;
  // Every Ready tab is searched: the active one first, then the rest in tab order, with the active
  // one skipped.
  std::vector<DocId> ready;
  if (Tab* active = active_tab(); active && active->load_state == LoadState::Ready)
    ready.push_back(active->doc_id);
  for (const auto& tab : tabs_)
    if (tab->load_state == LoadState::Ready && (ready.empty() || tab->doc_id != ready.front()))
      ready.push_back(tab->doc_id);
  queue_->push(brisvel::start_search(find_, ready));
  host_.invalidate();
}

void App::edit_find_query(std::u16string_view typed, bool backspace) {
  if (!find_.query) return;
  // The query is edited as code points, so a backspace removes one whole character, then it is
  // stored again as UTF-8.
  std::u32string query = from_utf8(*find_.query);
  if (backspace) {
    if (query.empty()) return;
    query.pop_back();
  } else {
    for (char32_t c : from_utf16(typed))
      if (!is_control(c) && query.size() < kMaxQueryLength) query.push_back(c);
  }
  find_.query = to_utf8(query);
  start_search();
}

void App::find_step_hit(int direction) {
  Tab* active = active_tab();
  if (!active || !find_.query) return;
  std::vector<DocId> order;
  for (const auto& tab : tabs_) order.push_back(tab->doc_id);
  // step_hit walks the hits across documents in tab order, so the target may lie in another tab,
  // which is activated before scrolling.
  auto target = step_hit(find_, order, active->doc_id, direction);
  if (!target) return;
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i]->doc_id == target->doc) {
      if (i != active_index()) activate_tab(i);
      scroll_to_hit(i);
      return;
    }
}

void App::scroll_to_hit(size_t index) {
  Tab& tab = *tabs_[index];
  auto current = current_hit(find_, tab.doc_id);
  if (!current) return;
  const FindHit* hit = find_hit(find_, tab.doc_id, *current);
  if (!hit || hit->empty()) return;
  Viewport viewport = viewport_of(index);
  TabView& view = tab.view;
  // In single-page mode the hit's page is laid out first, starting at its top.
  if (view.view_mode == ViewMode::SinglePage && view.current_page != current->page) {
    view.current_page = current->page;
    layout_view_at(view, viewport, std::nullopt);
    view.scroll_y = 0;
  }
  if (current->page >= view.layout.rects.size()) return;
  const RectD& page = view.layout.rects[current->page];
  // k scales the page's own units to layout pixels. Scrolling happens only when the hit's first
  // rectangle lies within a 40-pixel (ui-scaled) margin of an edge or outside the viewport; it
  // then sits a third of the way in. For example, with a viewport 900 high and the hit at y 2000,
  // scroll_y becomes 1700 before clamping.
  const double k = page.w / std::max<double>(view.page_sizes[current->page].w, 1.0);
  const RectF& r = hit->front();
  const double margin = 40 * ui_scale_;
  const double y = page.y + r.y * k, x = page.x + r.x * k;
  if (y < view.scroll_y + margin || y + r.h * k > view.scroll_y + viewport.height - margin)
    view.scroll_y = y - viewport.height / 3;
  if (x < view.scroll_x + margin || x + r.w * k > view.scroll_x + viewport.width - margin)
    view.scroll_x = x - viewport.width / 3;
  clamp_scroll(view, viewport);
  update_current_page(view, viewport);
  layout_and_schedule();
  host_.invalidate();
}

}  // namespace brisvel
