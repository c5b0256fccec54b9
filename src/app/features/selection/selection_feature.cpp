/*
 * Handles text selection on pages. A press on page text begins a selection and returns a drag
 * gesture that extends it and scrolls at the pane's edges. A double click selects a word, and Copy
 * puts the selection on the clipboard unless the document's permissions forbid it. Page texts
 * arrive as PageTextLoaded events. After each render plan, texts no longer needed are dropped and
 * missing ones requested, and a DocumentChanged event drops the texts for the changed page.
 */
#include "app/features/selection/selection_feature.h"

#include "app/feature_routes.h"
#include "app/paint.h"
#include "app/palette.h"
#include "app/ui_host.h"
#include "i18n/tr.h"
#include "view/navigation.h"
#include "view/page_text_retention.h"
#include "view/render_plan.h"
#include "view/scroll_input.h"

namespace brisvel {
namespace {

// Dragging over text: the selection follows the pointer within the document
// it began in, and the view scrolls while the pointer is near the pane's top
// or bottom edge, so a selection can run past what the pane shows.
class SelectTextGesture final : public Gesture {
 public:
  SelectTextGesture(FeatureHost& host, size_t tab, DocId doc) : host_(host), tab_(tab), doc_(doc) {}

  void move(double x, double y) override {
    // A point in another document, such as the other pane of a split, is ignored, so a selection
    // never spans two documents. The edge scroll still runs.
    if (auto point = host_.page_point(x, y, true); point && host_.tabs()[point->tab]->doc_id == doc_)
      extend_selection(host_.tabs()[point->tab]->text, point->page, point->at);
    scroll_near_edge(y);
  }
  void end(double, double) override {}
  Cursor cursor() const override { return Cursor::IBeam; }

 private:
  void scroll_near_edge(double y) {
    // The tab index was fixed at the press, and tabs may close during the drag. The index is
    // therefore bounds-checked and its document compared before the view is scrolled.
    if (tab_ >= host_.tabs().size() || host_.tabs()[tab_]->doc_id != doc_) return;
    const auto pane = host_.pane_of(tab_);
    if (!pane) return;
    const double dy = drag_edge_scroll(y, pane->rect.y, pane->rect.bottom(), host_.ui_scale());
    // A zero step means the pointer is away from the pane's edges: no scroll and no relayout.
    if (dy == 0) return;
    scroll_view(host_.tabs()[tab_]->view, host_.viewport_of(tab_), 0, dy, false);
    // Scrolling changes which pages are visible, so the layout is redone and a frame scheduled.
    host_.layout_and_schedule();
  }

  FeatureHost& host_;
  const size_t tab_;
  const DocId doc_;
};

}  // namespace

SelectionFeature::SelectionFeature(FeatureHost& host, FeatureRoutes& routes) : host_(host) {
  routes.on_command(command::kCopy, [this] { copy(); });
  // Esc is about what the user looks at: a background tab keeps its selection.
  routes.on_key(KeyActionKind::ClearPending, [this](const KeyAction&) {
    if (Tab* tab = host_.active_tab()) tab->text.selection = TextSelection{};
    host_.invalidate();
  });
  routes.on_event<PageTextLoaded>([this](PageTextLoaded& e) {
    if (Tab* tab = host_.tab_by_doc(e.doc)) apply_page_text(tab->text, std::move(e));
  });
  routes.on_event<DocumentChanged>([this](DocumentChanged& e) {
    if (Tab* tab = host_.tab_by_doc(e.doc)) drop_page_texts(tab->text, e.page);
  });
}

void SelectionFeature::fill_modes(UiModes& modes) const {
  if (auto index = host_.active_index())
    if (host_.tabs()[*index]->text.selection.active) modes.pending_selection = true;
}

std::unique_ptr<Gesture> SelectionFeature::press(const PointerPress& press) {
  if (!press.page) return nullptr;
  Tab& tab = *host_.tabs()[press.page->tab];
  // When begin_selection refuses the press, no gesture is returned and no drag follows.
  if (!begin_selection(tab.text, press.page->page, press.page->at)) return nullptr;
  return std::make_unique<SelectTextGesture>(host_, press.page->tab, tab.doc_id);
}

bool SelectionFeature::double_click(const PagePoint& point) {
  // The double click is always claimed, even when select_word finds no word there.
  select_word(host_.tabs()[point.tab]->text, point.page, point.at);
  return true;
}

std::optional<Cursor> SelectionFeature::hover_cursor(const PagePoint& point) const {
  const Tab& tab = *host_.tabs()[point.tab];
  if (auto text = tab.text.pages.find(point.page); text != tab.text.pages.end())
    if (hit_char(text->second, point.at)) return Cursor::IBeam;
  return std::nullopt;
}

void SelectionFeature::renders_planned(const RenderPlan& plan) {
  for (const PaneVisibility& pane : plan.visible) {
    Tab* tab = host_.tab_by_doc(pane.doc);
    if (!tab) continue;
    TabText& text = tab->text;
    std::optional<PageSpan> selected;
    if (text.selection.active) {
      // The ordered ends of the selection give the page span whose texts are kept. This keeps the
      // text available to copy even when the selection runs past the visible pages.
      auto [from, to] = ordered(text.selection);
      selected = PageSpan{uint32_t(from.page), uint32_t(to.page)};
    }
    std::erase_if(text.pages, [&](const auto& entry) {
      return !keep_page_text(entry.first, pane.pages, selected);
    });
    // Only pages whose text is not held yet are candidates for loading. The tab's requested set is
    // passed along as well.
    const auto wanted = page_text_requests(
        pane.pages, [&](uint32_t page) { return text.pages.contains(page); }, text.requested);
    for (uint32_t page : wanted) host_.push(LoadPageText{pane.doc, page});
  }
}

void SelectionFeature::paint_page(Canvas& canvas, const Tab& tab, uint32_t page,
                                  const Box& screen) const {
  if (!tab.text.selection.active) return;
  for (const PageRects& selected : selection_page_rects(tab.text.pages, tab.text.selection))
    if (selected.page == page)
      paint_page_rects(canvas, selected.rects, screen, tab.view.page_sizes[page].w, kSelection);
}

void SelectionFeature::copy() {
  Tab* tab = host_.active_tab();
  if (!tab) return;
  // The permission check applies only to an active selection. Without one, selected_text is still
  // asked, and an empty result ends quietly.
  if (tab->text.selection.active && !may_copy(tab->permissions)) {
    host_.show_toast(std::string(tr("이 문서는 암호로 복사가 제한되어 있습니다",
                                    "Copying from this document is restricted by a password")));
    return;
  }
  auto text = selected_text(tab->text.pages, tab->text.selection);
  // No text or empty text means no clipboard change and no toast.
  if (!text || text->empty()) return;
  host_.host().set_clipboard_text(*text);
  host_.show_toast(std::string(tr("복사했습니다", "Copied")));
}

}  // namespace brisvel
