/*
 * Wires find into the app: the constructor registers handlers on the routes for the find command,
 * the bar's keys and engine events, and each handler works on the one FindState in find_ and
 * pushes the resulting requests to the host. The bar is open exactly while find_.query holds a
 * value; open_bar sets it, close_bar hands the state to close_search, and every query edit
 * restarts the search over the ready tabs, active one first. Engine results come back as FindHits
 * and FindFinished events, which may scroll the active tab to the current hit or show the
 * no-matches toast. Painting reads the same state: the hits on each page and the bar over the
 * active pane.
 */
#include "app/features/find/find_feature.h"

#include <algorithm>

#include "app/feature_routes.h"
#include "app/features/find/find_bar.h"
#include "app/paint.h"
#include "app/palette.h"
#include "app/ui_host.h"
#include "i18n/tr.h"
#include "unicode/unicode.h"
#include "view/view_layout.h"

namespace brisvel {
namespace {

// Cap on the query: edit_query stops appending at this many code points, and a paste is cut to
// this many UTF-16 units before it gets there.
constexpr size_t kMaxQueryLength = 200;
// When the bar opens, a selection longer than this many code points, counted after UTF-8 decoding,
// does not seed the query.
constexpr size_t kMaxSeedLength = 100;

}  // namespace

FindFeature::FindFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  routes.on_command(command::kFind, [this] { open_bar(); });
  // Typed text goes through edit_query, which drops control characters and anything past the
  // length cap.
  routes.on_key(KeyActionKind::FindText, [this](const KeyAction& a) { edit_query(a.text, false); });
  routes.on_key(KeyActionKind::FindBackspace, [this](const KeyAction&) { edit_query({}, true); });
  routes.on_key(KeyActionKind::FindPaste, [this](const KeyAction&) {
    std::u16string line = host_.host().clipboard_text();
    // Only the clipboard's first line is used: with no line break find_first_of gives npos and
    // substr(0, npos) keeps the whole text; "abc\r\ndef" becomes "abc".
    line = line.substr(0, line.find_first_of(u"\r\n"));
    edit_query(line.substr(0, kMaxQueryLength), false);
  });
  routes.on_key(KeyActionKind::FindNext, [this](const KeyAction&) { step_hit(+1); });
  routes.on_key(KeyActionKind::FindPrevious, [this](const KeyAction&) { step_hit(-1); });
  routes.on_key(KeyActionKind::FindClose, [this](const KeyAction&) { close_bar(); });

  routes.on_event<FindHits>([this](FindHits& e) { on_find_hits(find_, std::move(e)); });
  routes.on_event<FindFinished>([this](FindFinished& e) {
    const Tab* active = host_.active_tab();
    // The outcome is judged against the active tab's document, or against none when no tab is
    // active.
    const FindOutcome outcome =
        on_find_finished(find_, e, active ? std::optional<DocId>(active->doc_id) : std::nullopt);
    // Scrolling needs an active index, so without one it is skipped even when the outcome asks for
    // it.
    if (outcome.scroll_to_current && host_.active_index()) scroll_to_hit(*host_.active_index());
    if (outcome.no_matches) show_no_matches();
  });
  // A document that opens or changes while the bar holds a query is searched (again).
  routes.on_event<DocumentOpened>([this](DocumentOpened& e) {
    const Tab* tab = host_.tab_by_doc(e.doc);
    // Only a Ready tab is searched, and only while the bar holds a non-empty query.
    if (tab && tab->load_state == LoadState::Ready && find_.query && !find_.query->empty())
      start_search();
  });
  routes.on_event<DocumentChanged>([this](DocumentChanged& e) {
    // Changes to documents with no tab are ignored.
    if (!host_.tab_by_doc(e.doc)) return;
    // The changed page's old hits go before any new search, and they go even when the query is
    // empty and nothing is searched again.
    drop_page_hits(find_, e.doc, e.page);
    if (find_.query && !find_.query->empty()) start_search();
  });
}

void FindFeature::fill_modes(UiModes& modes) const { modes.find_bar_open = bar_open(); }

void FindFeature::fill_bar_scene(BarScene& scene) const {
  scene.find_open = bar_open();
  const auto& tabs = host_.tabs();
  // The loop stops at the shorter of the host's tab list and the scene's; a tab whose document the
  // search has not recorded keeps whatever search_hits value the scene already had.
  for (size_t i = 0; i < tabs.size() && i < scene.tabs.size(); ++i)
    if (auto doc = find_.docs.find(tabs[i]->doc_id); doc != find_.docs.end())
      scene.tabs[i].search_hits = doc->second.hit_count() > 0;
}

bool FindFeature::take_text(std::u16string_view text) {
  // Text only reaches the query while the bar is open; false leaves it to other features.
  if (!bar_open()) return false;
  edit_query(text, false);
  return true;
}

void FindFeature::tab_closing(DocId doc) {
  // With the last tab goes the find text: the next document starts without a bar.
  if (host_.tabs().size() == 1 && host_.tabs().front()->doc_id == doc) return close_bar();
  // Otherwise only this document's hits leave the state, and the toast shows when forget_document
  // reports that no matches are left.
  if (forget_document(find_, doc).no_matches) show_no_matches();
}

void FindFeature::show_no_matches() {
  host_.show_toast(std::string(tr("찾는 내용이 없습니다", "No matches found")));
}

void FindFeature::paint_page(Canvas& canvas, const Tab& tab, uint32_t page,
                             const Box& screen) const {
  // Hits are kept per document and then per page; a document or page with none paints nothing.
  auto doc = find_.docs.find(tab.doc_id);
  if (doc == find_.docs.end()) return;
  auto hits = doc->second.pages.find(page);
  if (hits == doc->second.pages.end()) return;
  // The page's width in points lets paint_page_rects scale the page-space rectangles to the screen
  // box.
  const double points_wide = tab.view.page_sizes[page].w;
  const auto current = current_hit(find_, tab.doc_id);
  for (size_t i = 0; i < hits->second.size(); ++i) {
    // Only the hit current_hit names, on this page at this index, gets the current colour.
    const bool is_current = current && current->page == page && current->index == i;
    paint_page_rects(canvas, hits->second[i], screen, points_wide,
                     is_current ? kCurrentSearchHit : kSearchHit);
  }
}

void FindFeature::paint_overlay(Canvas& canvas, const FrameSize& frame,
                                const Palette& colours) const {
  const auto active = host_.active_index();
  // The bar is drawn only over the active tab's pane, and the caret is hidden while a prompt is
  // open and has the keys.
  if (!active || !bar_open()) return;
  const auto pane = host_.pane_of(*active);
  if (!pane) return;
  paint_find_bar(FindBarView{pane->rect, *find_.query,
                             counter_text(find_, host_.tabs()[*active]->doc_id),
                             !host_.prompt_open()},
                 canvas, frame, colours);
}

void FindFeature::open_bar() {
  Tab* tab = host_.active_tab();
  // Opening an already open bar does nothing, so the query typed so far is kept.
  if (!tab || find_.query) return;
  std::string seed;
  if (auto selected = selected_text(tab->text.pages, tab->text.selection)) {
    const auto length = from_utf8(*selected).size();
    // The selection seeds the query only when it is a single line of at most kMaxSeedLength code
    // points; a 150-character selection opens an empty bar.
    if (selected->find_first_of("\r\n") == std::string::npos && length <= kMaxSeedLength)
      seed = *selected;
  }
  find_.query = seed;
  host_.host().set_text_input(true);
  start_search();
}

void FindFeature::close_bar() {
  if (!find_.query) return;
  host_.push(close_search(find_));
  // Text input stays on while a prompt is open, since the prompt still takes typing.
  if (!host_.prompt_open()) host_.host().set_text_input(false);
  host_.invalidate();
}

void FindFeature::start_search() {
  if (!find_.query) return;
  // Ready tabs in tab order with the active one moved to the front: tabs A, B (active), C give B,
  // A, C. The loop skips the active tab by comparing with ready.front() only when it was added; if
  // the active tab is not Ready, ready.empty() lets every Ready tab through.
  std::vector<DocId> ready;
  if (Tab* active = host_.active_tab(); active && active->load_state == LoadState::Ready)
    ready.push_back(active->doc_id);
  for (const auto& tab : host_.tabs())
    if (tab->load_state == LoadState::Ready && (ready.empty() || tab->doc_id != ready.front()))
      ready.push_back(tab->doc_id);
  host_.push(brisvel::start_search(find_, ready));
  host_.invalidate();
}

void FindFeature::edit_query(std::u16string_view typed, bool backspace) {
  if (!find_.query) return;
  // The query is edited as UTF-32 so backspace removes a whole code point, never one byte of a
  // multi-byte UTF-8 sequence.
  std::u32string query = from_utf8(*find_.query);
  if (backspace) {
    // Backspace on an empty query returns before any search starts.
    if (query.empty()) return;
    query.pop_back();
  } else {
    for (char32_t c : from_utf16(typed))
      if (!is_control(c) && query.size() < kMaxQueryLength) query.push_back(c);
  }
  // Any other edit restarts the search, even one that changed nothing, such as text made only of
  // control characters.
  find_.query = to_utf8(query);
  start_search();
}

void FindFeature::step_hit(int direction) {
  Tab* active = host_.active_tab();
  if (!active || !find_.query) return;
  const auto& tabs = host_.tabs();
  // The order of all tabs' documents lets brisvel::step_hit move from the last hit of one tab to
  // the next tab's hits.
  std::vector<DocId> order;
  for (const auto& tab : tabs) order.push_back(tab->doc_id);
  auto target = brisvel::step_hit(find_, order, active->doc_id, direction);
  if (!target) return;
  // The target's tab is activated if it is not already, then scrolled to; a target whose document
  // has no tab does nothing.
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i]->doc_id == target->doc) {
      if (i != host_.active_index()) host_.activate_tab(i);
      scroll_to_hit(i);
      return;
    }
}

void FindFeature::scroll_to_hit(size_t index) {
  Tab& tab = *host_.tabs()[index];
  auto current = current_hit(find_, tab.doc_id);
  if (!current) return;
  const FindHit* hit = find_hit(find_, tab.doc_id, *current);
  // The view scrolls to the hit's first rectangle; a hit with no rectangles stays where it is.
  if (!hit || hit->empty()) return;
  Viewport viewport = host_.viewport_of(index);
  TabView& view = tab.view;
  // In single-page view the hit's page must become the shown page first, laid out afresh and
  // scrolled to its top, before the hit's position means anything.
  if (view.view_mode == ViewMode::SinglePage && view.current_page != current->page) {
    view.current_page = current->page;
    layout_view_at(view, viewport, std::nullopt);
    view.scroll_y = 0;
  }
  // A page past the laid-out rectangles stops here.
  if (current->page >= view.layout.rects.size()) return;
  const RectD& page = view.layout.rects[current->page];
  // k turns page points into layout pixels, with a 1-point floor against a zero page width: a
  // 595-point page laid out 1190 wide gives k = 2.
  const double k = page.w / std::max<double>(view.page_sizes[current->page].w, 1.0);
  const RectF& r = hit->front();
  const double margin = 40 * host_.ui_scale();
  const double y = page.y + r.y * k, x = page.x + r.x * k;
  // It scrolls only when the hit comes within the margin of an edge or beyond it, and then puts it
  // a third of the way in: viewport height 900, scale 1, scroll_y 0, hit at y 2000 ends past 860,
  // so scroll_y becomes 1700.
  if (y < view.scroll_y + margin || y + r.h * k > view.scroll_y + viewport.height - margin)
    view.scroll_y = y - viewport.height / 3;
  if (x < view.scroll_x + margin || x + r.w * k > view.scroll_x + viewport.width - margin)
    view.scroll_x = x - viewport.width / 3;
  // The new offsets are clamped to the document's extent before the current page is worked out
  // from them.
  clamp_scroll(view, viewport);
  update_current_page(view, viewport);
  host_.layout_and_schedule();
  host_.invalidate();
}

}  // namespace brisvel
