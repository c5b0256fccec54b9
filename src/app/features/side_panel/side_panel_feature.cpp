/*
 * Runs the side panel beside the pages, in a Pages mode of thumbnails or a Bookmarks mode of
 * outline rows. The mode is stored in settings. Per-document state (scroll, outline, revealed
 * page) lives in panels_, keyed by doc id, and is erased when a tab closes. Thumbnails are laid
 * out anew from the page sizes and panel width whenever needed, and thumbnail_wish hands the
 * visible band to the renderer while keeping the current page in view. A press goes to a page or
 * starts a ThumbnailDrag that reorders pages. Bookmark edits change the held outline, mark the tab
 * changed and push the whole list to the engine.
 */
#include "app/features/side_panel/side_panel_feature.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/feature_routes.h"
#include "app/features/bookmarks/bookmark_prompt.h"
#include "app/features/bookmarks/outline_edit.h"
#include "app/features/pages/pages_feature.h"
#include "app/menu_model.h"
#include "app/ui_host.h"
#include "i18n/tr.h"
#include "platform/settings_store.h"
#include "platform/window_title.h"
#include "view/navigation.h"
#include "view/scroll_input.h"

namespace brisvel {

// A press on a thumbnail: a click goes to the page; a drag more than a few
// pixels up or down moves the page to the gap it is dropped in.
class ThumbnailDrag final : public Gesture {
 public:
  ThumbnailDrag(SidePanelFeature& panel, DocId doc, uint32_t page, double press_y)
      : panel_(panel), doc_(doc), page_(page), press_y_(press_y) {}

  void move(double /*x*/, double y) override {
    Tab* tab = panel_.ready_tab();
    // The gesture stops acting if the active tab changed or stopped being ready during the drag.
    if (!tab || tab->doc_id != doc_) return;
    const double s = panel_.host_.ui_scale();
    // Until drag_started sees enough movement from press_y_, the press still counts as a click.
    // Once moving, it stays a drag even if the pointer comes back.
    if (!moving_ && !drag_started(press_y_, y, s)) return;
    moving_ = true;
    const RectD area = panel_.host_.side_panel_area();
    // Near the list's top or bottom the panel scrolls a step on each move, so a page can be
    // dropped beyond what shows.
    if (const double step = drag_autoscroll(y, panel_.list_top(), area.bottom(), s); step != 0)
      panel_.scroll_by(step);
    const ThumbLayout layout = panel_.thumbnails_of(*tab);
    // drop_gap_ lives on the panel. While it is set, thumbnail_wish leaves the scroll to the drag
    // instead of revealing the current page.
    panel_.drop_gap_ = drop_gap(layout, list_y(y));
    panel_.host_.invalidate();
  }

  void end(double /*x*/, double y) override {
    // Cleared first, so every way the drag ends, early returns included, leaves no gap behind.
    panel_.drop_gap_.reset();
    Tab* tab = panel_.ready_tab();
    if (!tab || tab->doc_id != doc_) return;
    if (!moving_) {
      // The thumbnail clicked is under the pointer already: the list stays put.
      panel_.panel_tab(doc_).revealed_page = page_;
      return panel_.go_to(page_);
    }
    const uint32_t gap = drop_gap(panel_.thumbnails_of(*tab), list_y(y));
    // drop_target turns the gap into the page's new index. With no target, the drag ends without a
    // move.
    const std::optional<uint32_t> to = drop_target(page_, gap);
    if (!to || *to >= tab->view.page_count()) return;
    if (!organisable_tab(panel_.host_)) return;
    // The bookmarks the panel holds follow at once, as the engine's do.
    if (auto& outline = panel_.panel_tab(doc_).outline) remap_after_move(*outline, page_, *to);
    panel_.host_.push(MovePage{doc_, page_, *to});
  }

  void cancel() override { panel_.drop_gap_.reset(); }

 private:
  double list_y(double y) const {
    // Converts window y to list y: measured from the list top, plus the panel's scroll. Example:
    // list top 40, scroll 300, y 100 gives 360.
    return y - panel_.list_top() + panel_.panel_tab(doc_).side_scroll;
  }

  SidePanelFeature& panel_;
  DocId doc_;
  uint32_t page_;
  double press_y_;
  bool moving_ = false;
};

namespace {

std::string still_reading_text() {
  return std::string(tr("책갈피를 읽는 중입니다. 잠시 뒤에 다시 해 주세요.",
                        "Still reading the bookmarks. Try again in a moment."));
}

}  // namespace

SidePanelFeature::SidePanelFeature(FeatureHost& host, FeatureRoutes& routes,
                                   SettingsStore& settings)
    : host_(host), settings_(settings) {
  // An unset setting reads as 0 before side_mode_from_setting maps it.
  mode_ = side_mode_from_setting(settings_.read_u32(setting::kSide).value_or(0));
  const auto shown = [this](CommandContext& context) {
    context.thumbnails_shown = mode_ == SidePanelMode::Pages;
    context.bookmarks_shown = mode_ == SidePanelMode::Bookmarks;
  };
  routes.on_command(
      command::kThumbnails,
      [this] {
        set_mode(mode_ == SidePanelMode::Pages ? SidePanelMode::Hidden : SidePanelMode::Pages);
      },
      state_by_rules(command::kThumbnails, shown));
  routes.on_command(
      command::kBookmarks,
      [this] {
        set_mode(mode_ == SidePanelMode::Bookmarks ? SidePanelMode::Hidden
                                                   : SidePanelMode::Bookmarks);
      },
      state_by_rules(command::kBookmarks, shown));
  routes.on_command(command::kAddBookmark, [this] { open_bookmark_prompt(false); });
  routes.on_answer<PromptBookmarkName>([this](PromptBookmarkName& name) { name_bookmark(name); });
  routes.on_command(command::kRenameBookmark, [this] { open_bookmark_prompt(true); });
  routes.on_command(command::kDeleteBookmark, [this] {
    // Delete acts only on a row chosen through the context menu, and only while that menu's
    // document is still the active tab.
    if (menu_target_ && menu_target_->row) {
      Tab* tab = host_.active_tab();
      if (tab && tab->doc_id == menu_target_->doc) delete_bookmark_row(*menu_target_->row);
    }
  });
  routes.on_event<OutlineLoaded>([this](OutlineLoaded& event) {
    // A tab closed meanwhile has no state here any more: the answer is dropped.
    auto it = panels_.find(event.doc);
    if (it == panels_.end() || !host_.tab_by_doc(event.doc)) return;
    it->second.outline = std::move(event.items);
    // Loading is over, so editable_outline allows edits again.
    it->second.outline_loading = false;
    host_.invalidate();
  });
}

void SidePanelFeature::set_mode(SidePanelMode mode) {
  mode_ = mode;
  // Each mode change is persisted before refresh relayouts and, for Bookmarks, requests the
  // outline.
  settings_.write_u32(setting::kSide, static_cast<uint32_t>(side_setting_value(mode)));
  refresh();
}

Tab* SidePanelFeature::ready_tab() {
  Tab* tab = host_.active_tab();
  return tab && tab->load_state == LoadState::Ready ? tab : nullptr;
}

const PanelTab* SidePanelFeature::active_panel_tab() const {
  const auto active = host_.active_index();
  if (!active || *active >= host_.tabs().size()) return nullptr;
  auto it = panels_.find(host_.tabs()[*active]->doc_id);
  return it == panels_.end() ? nullptr : &it->second;
}

size_t SidePanelFeature::shown_bookmarks() const {
  const PanelTab* panel = active_panel_tab();
  return panel && panel->outline ? panel->outline->size() : 0;
}

void SidePanelFeature::refresh() {
  if (Tab* tab = ready_tab(); tab && mode_ == SidePanelMode::Bookmarks) {
    PanelTab& panel = panel_tab(tab->doc_id);
    if (!panel.outline) {
      // An empty list is set at once, so the outline is requested only once per document.
      // outline_loading keeps edits off until the answer comes.
      panel.outline.emplace();
      panel.outline_loading = true;
      host_.push(LoadOutline{tab->doc_id});
    }
  }
  // Forgetting the revealed page makes the next thumbnail_wish bring the current page's thumbnail
  // into view.
  if (Tab* tab = ready_tab()) panel_tab(tab->doc_id).revealed_page.reset();
  host_.layout_and_schedule();
  // The scroll is clamped after layout, since the panel's size may have changed with the mode.
  clamp_active();
  host_.invalidate();
}

double SidePanelFeature::list_top() const {
  return host_.side_panel_area().y + side_panel_header(host_.ui_scale());
}

double SidePanelFeature::list_height() const {
  const RectD area = host_.side_panel_area();
  // The area height is floored at 1 before the header is taken off.
  return std::max(1.0, area.h) - side_panel_header(host_.ui_scale());
}

ThumbLayout SidePanelFeature::thumbnails_of(const Tab& tab) const {
  return layout_thumbnails(tab.view.page_sizes, host_.side_panel_area().w, host_.ui_scale());
}

void SidePanelFeature::clamp_active() {
  Tab* tab = ready_tab();
  if (!tab || !side_panel_open()) return;
  PanelTab& panel = panel_tab(tab->doc_id);
  // The content height depends on the mode: the thumbnail layout for Pages, or the row count for
  // Bookmarks (0 with no outline). The scroll is clamped against that and the list height.
  const double content = mode_ == SidePanelMode::Pages
                             ? thumbnails_of(*tab).content_height
                             : (panel.outline ? bookmarks_content_height(panel.outline->size(),
                                                                        host_.ui_scale())
                                              : 0);
  panel.side_scroll = clamp_side_scroll(panel.side_scroll, content, list_height());
}

void SidePanelFeature::scroll_by(double dy) {
  Tab* tab = ready_tab();
  if (!tab) return;
  panel_tab(tab->doc_id).side_scroll += dy;
  clamp_active();
  host_.layout_and_schedule();
  host_.invalidate();
}

void SidePanelFeature::go_to(uint32_t page) {
  host_.change_active_view([&](TabView& view, const Viewport& viewport) {
    brisvel::go_to_page(view, viewport, page, false);
  });
}

bool SidePanelFeature::side_panel_open() const { return mode_ != SidePanelMode::Hidden; }

const ThumbnailRenderInput* SidePanelFeature::thumbnail_wish() {
  Tab* tab = ready_tab();
  const RectD area = host_.side_panel_area();
  if (!tab || mode_ != SidePanelMode::Pages || area.w <= 0) return nullptr;
  PanelTab& panel = panel_tab(tab->doc_id);
  // wished_ and wish_ are members, so the returned pointer stays valid after the call until the
  // next wish.
  wished_ = thumbnails_of(*tab);
  const double height = list_height();
  // Keeps the current page's thumbnail in view whenever the current page
  // changes, but not while a thumbnail is dragged (the list follows the
  // pointer then); a click on a thumbnail marks its page revealed itself.
  const uint32_t current = tab->view.current_page;
  // revealed_page records the page already handled, so the list is moved once per page change.
  // Manual scrolling sticks afterwards. The size check guards the rects index.
  if (panel.revealed_page != current && current < wished_.rects.size()) {
    if (!drop_gap_)
      panel.side_scroll = reveal_current_thumbnail(panel.side_scroll, wished_.rects[current],
                                                   wished_.content_height, height,
                                                   host_.ui_scale());
    panel.revealed_page = current;
  }
  // Clamped on every wish, since page sizes or the panel height may have changed since the last
  // one.
  panel.side_scroll = clamp_side_scroll(panel.side_scroll, wished_.content_height, height);
  // The render window is the band from side_scroll to side_scroll plus the list height, in list
  // coordinates.
  wish_ = ThumbnailRenderInput{tab->doc_id, wished_.rects, panel.side_scroll,
                               panel.side_scroll + height, &tab->bitmaps};
  return &wish_;
}

HoverRegion SidePanelFeature::list_region(double /*x*/, double y) const {
  const auto active = host_.active_index();
  if (!active || *active >= host_.tabs().size()) return {HoverKind::PanelSpace};
  const Tab& tab = *host_.tabs()[*active];
  const PanelTab* panel = active_panel_tab();
  const double scroll = panel ? panel->side_scroll : 0;
  // Same window-to-list conversion as ThumbnailDrag::list_y. With no panel state the scroll counts
  // as 0.
  const double list_y = y - list_top() + scroll;
  const double s = host_.ui_scale();
  // A miss in Pages mode, or Bookmarks mode with no outline held, falls through to plain panel
  // space.
  if (mode_ == SidePanelMode::Pages) {
    if (auto page = thumbnail_at(thumbnails_of(tab), list_y, s)) return {HoverKind::Thumbnail, *page};
  } else if (panel && panel->outline) {
    if (auto row = bookmark_row_at(list_y, panel->outline->size(), s))
      return {HoverKind::BookmarkRow, *row};
  }
  return {HoverKind::PanelSpace};
}

void SidePanelFeature::fill_bar_scene(BarScene& scene) const {
  scene.side_panel_list = [this](double x, double y) { return list_region(x, y); };
}

std::unique_ptr<Gesture> SidePanelFeature::press(const PointerPress& press) {
  Tab* tab = ready_tab();
  if (!tab) return nullptr;
  switch (press.region.kind) {
    case HoverKind::PanelSwitch:
      // Switch index 0 chooses Pages, any other index Bookmarks.
      set_mode(press.region.index == 0 ? SidePanelMode::Pages : SidePanelMode::Bookmarks);
      return nullptr;
    case HoverKind::Thumbnail:
      // press.y is kept so the drag can tell a click from a drag.
      return std::make_unique<ThumbnailDrag>(*this, tab->doc_id,
                                             static_cast<uint32_t>(press.region.index), press.y);
    case HoverKind::BookmarkRow: {
      const PanelTab& panel = panel_tab(tab->doc_id);
      if (panel.outline && press.region.index < panel.outline->size())
        if (const int32_t page = (*panel.outline)[press.region.index].page; page >= 0)
          go_to(static_cast<uint32_t>(page));
      return nullptr;
    }
    default: return nullptr;
  }
}

bool SidePanelFeature::wheel(double x, double y, double delta_y) {
  const RectD area = host_.side_panel_area();
  // A hidden panel (width 0 or less) takes no wheel. Otherwise only wheels left of its right edge
  // and below its top scroll it.
  if (area.w <= 0 || x >= area.right() || y < area.y) return false;
  scroll_by(wheel_distance(delta_y, host_.ui_scale()));
  return true;
}

bool SidePanelFeature::context_menu(double x, double y, const HoverRegion& region) {
  if (region.kind != HoverKind::BookmarkRow && region.kind != HoverKind::PanelSpace) return false;
  Tab* tab = ready_tab();
  if (!tab || mode_ != SidePanelMode::Bookmarks) return false;
  const PanelTab& panel = panel_tab(tab->doc_id);
  // While the outline is still loading, the right click is consumed without a menu.
  if (panel.outline_loading) return true;
  menu_target_ = MenuTarget{tab->doc_id, std::nullopt};
  if (region.kind == HoverKind::BookmarkRow) menu_target_->row = region.index;
  CommandContext context;
  // The menu states are computed as for a ready active tab, which ready_tab has just confirmed.
  context.active_ready = true;
  MenuModel menu = build_bookmark_menu(table_states(context));
  // Without a row under the pointer, rename and delete are removed from the menu.
  if (!menu_target_->row)
    std::erase_if(menu.items, [](const MenuItem& item) {
      return item.command == command::kRenameBookmark || item.command == command::kDeleteBookmark;
    });
  // Ids only across the menu's own event loop: the tab may close meanwhile.
  const DocId doc = tab->doc_id;
  const std::optional<CommandId> chosen = host_.host().show_menu(menu, x, y);
  Tab* still = host_.active_tab();
  // After the menu's own loop, the choice applies only if the same document is still active.
  if (!chosen || !still || still->doc_id != doc) return true;
  if (*chosen == command::kAddBookmark) open_bookmark_prompt(false);
  if (*chosen == command::kRenameBookmark) open_bookmark_prompt(true);
  if (*chosen == command::kDeleteBookmark && menu_target_ && menu_target_->row)
    delete_bookmark_row(*menu_target_->row);
  return true;
}

std::vector<OutlineItem>* SidePanelFeature::editable_outline(Tab& tab) {
  PanelTab& panel = panel_tab(tab.doc_id);
  if (!panel.outline || panel.outline_loading) {
    // An edit before the outline is held switches to Bookmarks, which starts the load, and asks
    // the user to retry.
    mode_ = SidePanelMode::Bookmarks;
    settings_.write_u32(setting::kSide, static_cast<uint32_t>(side_setting_value(mode_)));
    refresh();
    host_.show_toast(still_reading_text());
    return nullptr;
  }
  return &*panel.outline;
}

void SidePanelFeature::open_bookmark_prompt(bool rename) {
  Tab* tab = organisable_tab(host_);
  if (!tab || !editable_outline(*tab)) return;
  const std::vector<OutlineItem>& items = *panel_tab(tab->doc_id).outline;
  // Adding puts a bookmark at the current page. Renaming needs the menu's row, for this document
  // and still in range.
  if (!rename) return host_.open_prompt(make_add_bookmark_prompt(tab->doc_id, tab->view.current_page));
  if (!menu_target_ || menu_target_->doc != tab->doc_id || !menu_target_->row ||
      *menu_target_->row >= items.size())
    return;
  const size_t row = *menu_target_->row;
  host_.open_prompt(
      make_rename_bookmark_prompt(tab->doc_id, static_cast<uint32_t>(row), items[row].title));
}

void SidePanelFeature::name_bookmark(PromptBookmarkName& name) {
  Tab* tab = host_.active_tab();
  // The answer is dropped if another tab became active after the prompt opened.
  if (!tab || tab->doc_id != name.doc) return;
  if (name.row)
    rename_bookmark(*name.row, std::move(name.name));
  else
    add_bookmark(std::move(name.name));
}

void SidePanelFeature::add_bookmark(std::string name) {
  Tab* tab = organisable_tab(host_);
  if (!tab) return;
  std::vector<OutlineItem>* items = editable_outline(*tab);
  if (!items) return;
  insert_bookmark(*items, std::move(name), tab->view.current_page);
  commit_outline(*tab);
}

void SidePanelFeature::rename_bookmark(size_t row, std::string name) {
  Tab* tab = organisable_tab(host_);
  if (!tab) return;
  std::vector<OutlineItem>* items = editable_outline(*tab);
  if (!items || row >= items->size()) return;
  (*items)[row].title = std::move(name);
  commit_outline(*tab);
}

void SidePanelFeature::delete_bookmark_row(size_t row) {
  Tab* tab = organisable_tab(host_);
  if (!tab) return;
  std::vector<OutlineItem>* items = editable_outline(*tab);
  if (!items || row >= items->size()) return;
  delete_bookmark(*items, row);
  commit_outline(*tab);
}

void SidePanelFeature::commit_outline(Tab& tab) {
  // Marking the tab changed and updating the title are done here because no engine answer follows.
  tab.changed = true;
  // The engine does not answer the list, so the title shows the change now.
  host_.host().set_title(window_title(tab.title, true));
  // The whole list replaces the engine's outline on each edit.
  host_.push(ReplaceOutline{tab.doc_id, *panel_tab(tab.doc_id).outline});
  // An edit made while the panel is hidden opens Bookmarks so the change can be seen.
  if (mode_ == SidePanelMode::Hidden) set_mode(SidePanelMode::Bookmarks);
  clamp_active();
  host_.invalidate();
}

// Dropping the state here is what makes a late OutlineLoaded for this document be ignored.
void SidePanelFeature::tab_closing(DocId doc) { panels_.erase(doc); }

}  // namespace brisvel
