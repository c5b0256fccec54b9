/*
 * Ties the open documents (tabs), the engine and the window together. Requests go to the engine
 * through queue_, and those sent through push are first stamped in pending_. Engine events are
 * drained in batches and handed to routes_; the on_ handlers update the tab whose doc id they name
 * and ignore events for tabs already closed. After any change, layout_and_schedule lays out every
 * ready tab that has a pane and sends a fresh render list, then the title and window are
 * refreshed. Features hook into construction, layout, wheel input and tab closing, and the recent
 * list and session go through settings_.
 */
#include "app/app.h"

#include <algorithm>
#include <tuple>

#include "app/features/features.h"
#include "app/features/open/password_prompt.h"
#include "gfx/canvas.h"
#include "i18n/tr.h"
#include "platform/paths.h"
#include "platform/settings_store.h"
#include "platform/window_title.h"
#include "view/base_budget.h"
#include "view/navigation.h"
#include "view/page_layout.h"
#include "view/page_mapping.h"
#include "view/render_plan.h"
#include "view/scroll_input.h"
#include "view/view_layout.h"

namespace brisvel {
namespace {

// The host timer is always started with the full time, but expire_toast accepts a tick from 2400
// ms on, so a timer firing up to 100 ms early still removes the toast.
constexpr int kToastMilliseconds = 2500;
// A newer toast restarts the timer; an older timer firing early must not take it away.
constexpr auto kToastMinimumAge = std::chrono::milliseconds(2400);

// The pane a wheel turn moves: the one under the pointer, else the active
// tab's, so the wheel over the tab strip or the toolbar still scrolls.
std::optional<Pane> wheel_pane(const App& app, std::optional<Pane> under_pointer) {
  // With no tabs there is no active pane; if the active tab has no pane, pane_of also yields
  // nullopt and the wheel does nothing.
  if (under_pointer) return under_pointer;
  if (auto active = app.active_index()) return app.pane_of(*active);
  return std::nullopt;
}

// Engine pixels kept as they are; the window installs a factory that wraps them
// for QPainter instead.
class PixelPicture final : public Picture {
 public:
  // Owns the pixel buffer for as long as any handle to it lives; the sizes are cast to int when
  // read.
  PixelPicture(Pixels pixels, uint32_t w, uint32_t h) : pixels_(std::move(pixels)), w_(w), h_(h) {}
  int width() const override { return int(w_); }
  int height() const override { return int(h_); }

 private:
  Pixels pixels_;
  uint32_t w_, h_;
};

// The default picture maker, installed as make_picture_ in the constructor; the handle shares
// ownership of one PixelPicture.
BitmapHandle keep_pixels(Pixels pixels, uint32_t w, uint32_t h) {
  std::shared_ptr<const Picture> picture = std::make_shared<PixelPicture>(std::move(pixels), w, h);
  return picture;
}

// If the working directory cannot be read, the path is resolved against "/" rather than failing.
std::filesystem::path absolute_path(const std::filesystem::path& path) {
  std::error_code error;
  const auto cwd = std::filesystem::current_path(error);
  return make_absolute(path.string(), error ? "/" : cwd.string());
}

// A zero-sized pane, as before the window has a size, still gives a usable viewport: 0×300 becomes
// 1×300.
Viewport viewport_in(const Pane& pane, double ui_scale) {
  return Viewport{std::max(pane.rect.w, 1.0), std::max(pane.rect.h, 1.0), ui_scale};
}

}  // namespace

// The engine's message follows in parentheses, for example "Could not open the document (detail)"
// in English.
std::string open_failure_text(const std::string& detail) {
  return std::string(tr("문서를 열지 못했습니다", "Could not open the document")) + " (" + detail +
         ")";
}

// The recent list is read before any feature exists, and the App's own routes are added before
// make_features gets routes_, so features register theirs after.
App::App(std::shared_ptr<EngineQueue> queue, std::shared_ptr<EventChannel> events, UiHost& host,
         SettingsStore& settings, SteadyClock clock)
    : queue_(std::move(queue)),
      events_(std::move(events)),
      host_(host),
      settings_(settings),
      clock_(std::move(clock)),
      recent_(read_file_list(settings, setting::kRecent)),
      make_picture_(keep_pixels) {
  add_own_routes();
  features_ = make_features(*this, routes_, settings_);
}

App::~App() = default;

// active_ is not trimmed when tabs go, so it is clamped here: with 3 tabs and active_ 5 the active
// tab is 2.
std::optional<size_t> App::active_index() const {
  if (tabs_.empty()) return std::nullopt;
  return std::min(active_, tabs_.size() - 1);
}

Tab* App::active_tab() {
  auto index = active_index();
  return index ? tabs_[*index].get() : nullptr;
}

Tab* App::tab_by_doc(DocId doc) {
  for (auto& tab : tabs_)
    if (tab->doc_id == doc) return tab.get();
  return nullptr;
}

void App::open_file(const std::filesystem::path& given, std::optional<uint32_t> restore_page,
                    std::optional<std::string> password) {
  // Two spellings of the same file match after they are made absolute, so the existing tab is
  // brought forward instead of the document being opened twice.
  const std::filesystem::path path = absolute_path(given);
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (same_document_path(tabs_[i]->path.string(), path.string())) {
      activate_tab(i);
      return;
    }
  }
  auto tab = std::make_unique<Tab>();
  tab->doc_id = next_doc_id_++;
  tab->path = path;
  tab->title = path.filename().string();
  // An explicit page wins; otherwise the page remembered in the recent list is used, and page 0
  // needs no pending move.
  std::optional<uint32_t> page = restore_page;
  if (!page) {
    auto known = std::find_if(recent_.begin(), recent_.end(),
                              [&](const FileEntry& e) { return e.path == path.string(); });
    if (known != recent_.end()) page = known->page;
  }
  if (page && *page > 0) tab->pending_page = page;
  tab->password = password;
  const DocId doc = tab->doc_id;
  // The tab goes into tabs_ before the open request, so the engine's answer always finds it by doc
  // id.
  tabs_.push_back(std::move(tab));
  queue_->push_open(OpenDocument{path, std::move(password), doc});
  activate_tab(tabs_.size() - 1);
}

void App::retry_open_with_password(DocId doc, const std::string& password) {
  Tab* tab = tab_by_doc(doc);
  if (!tab) return;
  // Same doc id, so on_opened or on_open_failed lands on this tab; password_tried makes a further
  // failure ask again even if the tab is not in front.
  tab->load_state = LoadState::Opening;
  tab->password_tried = true;
  tab->password = password;
  queue_->push(OpenDocument{tab->path, password, doc});
  host_.invalidate();
}

void App::close_tab(size_t index) {
  if (index >= tabs_.size()) return;
  // Recorded while the tab still exists, so its page is remembered.
  record_recent(*tabs_[index]);
  const DocId doc = tabs_[index]->doc_id;
  // A prompt about the closing document has nothing left to act on.
  if (prompt_ && prompt_->doc == doc) close_prompt();
  for (const auto& feature : features_) feature->tab_closing(doc);
  // Render state and pending requests for the document are dropped after the tab goes, and the
  // engine is told last.
  tabs_.erase(tabs_.begin() + static_cast<std::ptrdiff_t>(index));
  render_state_.document_closed(doc);
  pending_.document_closed(doc);
  queue_->push(CloseDocument{doc});
  // Keeps the same tab active where it survives. With 4 tabs: closing 1 while 2 is active gives 1;
  // closing the active 2 leaves 2, the next tab; closing the active last one, 3, gives 2; closing
  // 0 while 0 is active leaves 0.
  if (index < active_ || active_ >= tabs_.size()) active_ = active_ > 0 ? active_ - 1 : 0;
  if (!tabs_.empty()) {
    activate_tab(active_);
  } else {
    layout_and_schedule();
    update_title();
    host_.invalidate();
  }
}

void App::activate_tab(size_t index) {
  // An out-of-range index changes nothing, not even the title.
  if (index >= tabs_.size()) return;
  active_ = index;
  ask_password_of_active_tab();
  layout_and_schedule();
  update_title();
  host_.invalidate();
}

void App::ask_password_of_active_tab() {
  Tab* tab = active_tab();
  if (!tab || tab->load_state != LoadState::NeedsPassword) return;
  // Another tab's password prompt gives way to this one's; any other prompt stays.
  if (prompt_ && (!prompt_->kind_as<OpenPasswordPrompt>() || prompt_->doc == tab->doc_id))
    return;
  // The prompt says whether a password has already been tried, so it can tell a wrong password
  // from a first request.
  open_prompt(make_password_prompt(tab->doc_id, tab->title, tab->password_tried));
}

// ---- engine events ------------------------------------------------------------------------

void App::drain_engine_events() {
  // The whole batch is applied before one layout, title update and repaint; an empty batch costs
  // nothing.
  auto events = events_->drain();
  if (events.empty()) return;
  for (auto& event : events) apply(event);
  layout_and_schedule();
  update_title();
  host_.invalidate();
}

void App::apply(EngineEvent& event) { routes_.dispatch(event); }

RequestId App::push(EngineRequest request) {
  // Stamped before queuing, so waiting_for_engine counts the request from the start.
  const RequestId id = pending_.stamp(request);
  queue_->push(std::move(request));
  return id;
}

void App::on_opened(DocumentOpened& event) {
  Tab* tab = tab_by_doc(event.doc);
  if (!tab) return;  // closed while opening; the engine closes it at CloseDocument
  tab->permissions = event.permissions;
  tab->has_form = event.has_form;
  tab->view.page_sizes = std::move(event.page_sizes);
  tab->rotations = std::move(event.rotations);
  // Fewer rotations than min(page count, kReportedRotations) means the rest arrive later through
  // PageSizesChanged, which clears the flag.
  tab->rotations_pending =
      tab->rotations.size() <
      std::min(tab->view.page_sizes.size(), static_cast<size_t>(kReportedRotations));
  // A document with no pages is a failure; pending_page is left unused.
  if (tab->view.page_sizes.empty()) {
    tab->load_state = LoadState::Failed;
    tab->failure = std::string(tr("쪽이 없는 문서입니다", "This document has no pages"));
    return;
  }
  tab->load_state = LoadState::Ready;
  // The tab's position in tabs_ gives its viewport; pending_page is applied only after
  // layout_view, since the page move needs the laid-out view.
  const size_t index = static_cast<size_t>(std::find_if(tabs_.begin(), tabs_.end(),
                                                        [&](auto& t) { return t.get() == tab; }) -
                                           tabs_.begin());
  const Viewport viewport = viewport_of(index);
  layout_view(tab->view, viewport);
  if (tab->pending_page) {
    brisvel::go_to_page(tab->view, viewport, *tab->pending_page, false);
    tab->pending_page.reset();
  }
  // The engine starts on the first pages before the recent list is written:
  // writing the settings file can take longer than rendering them.
  layout_and_schedule();
  record_recent(*tab);
}

void App::on_open_failed(OpenFailed& event) {
  Tab* tab = tab_by_doc(event.doc);
  if (!tab) return;
  // A password failure leaves the tab in NeedsPassword; ask_password_of_active_tab asks later when
  // it comes to the front.
  if (event.needs_password) {
    tab->load_state = LoadState::NeedsPassword;
    // Only the tab in front asks at once (or one whose password was just wrong);
    // the others wait for Enter.
    if ((active_tab() == tab || tab->password_tried) && !prompt_)
      open_prompt(make_password_prompt(tab->doc_id, tab->title, tab->password_tried));
    return;
  }
  tab->load_state = LoadState::Failed;
  tab->failure = open_failure_text(event.message);
}

void App::on_sizes_changed(PageSizesChanged& event) {
  Tab* tab = tab_by_doc(event.doc);
  if (!tab) return;
  auto& sizes = tab->view.page_sizes;
  // Sizes past the document's end are dropped: first_page 8 with 3 sizes on 10 pages updates pages
  // 8 and 9 only.
  for (size_t i = 0; i < event.sizes.size(); ++i) {
    const size_t page = event.first_page + i;
    if (page < sizes.size()) sizes[page] = event.sizes[i];
  }
  if (event.rotations) {
    tab->rotations = std::move(*event.rotations);
    tab->rotations_pending = false;
  }
}

void App::on_page_rendered(PageRendered& event) {
  Tab* tab = tab_by_doc(event.item.doc);
  if (!tab) return;
  const RenderItem item = event.item;
  BitmapHandle image;
  // A short buffer is a failure too: the picture would read past its end.
  if (has_bitmap(event))
    image = make_picture_(std::move(event.pixels), item.bitmap_width, item.bitmap_height);
  // With no bitmap the handle stays empty, yet the item is still filed so its wish is settled.
  render_state_.file_result(tab->bitmaps, item, std::move(image));
}

void App::on_document_changed(DocumentChanged& event) {
  Tab* tab = tab_by_doc(event.doc);
  if (!tab) return;
  // edits counts every change event, even one that does not set changed.
  tab->undo_depth = event.undo_depth;
  if (event.changed) tab->changed = true;
  ++tab->edits;
  if (event.page) {
    const uint32_t page = *event.page;
    // A one-page change marks only that page's pictures stale.
    render_state_.pages_changed(tab->bitmaps, std::span<const uint32_t>(&page, 1));
  } else if (event.page_sizes) {
    // The old pictures stay, stale and stretched to the new sizes, until the new
    // ones arrive; only pages the document no longer has go.
    tab->view.page_sizes = std::move(*event.page_sizes);
    tab->rotations = std::move(event.rotations);
    tab->rotations_pending = false;
    tab->bitmaps.drop_pages_from(static_cast<uint32_t>(tab->view.page_sizes.size()));
    render_state_.all_pages_changed(tab->bitmaps);
  } else {
    render_state_.all_pages_changed(tab->bitmaps);
  }
}


// ---- view ---------------------------------------------------------------------------------

void App::set_client(double width, double height, double ui_scale) {
  // Negative sizes become 0, and a ui_scale of 0 or less becomes 1.
  client_width_ = std::max(width, 0.0);
  client_height_ = std::max(height, 0.0);
  ui_scale_ = ui_scale > 0 ? ui_scale : 1;
  layout_and_schedule();
}

PaneSetup App::pane_setup() const {
  PaneSetup setup;
  setup.client_width = client_width_;
  setup.client_height = client_height_;
  setup.ui_scale = ui_scale_;
  setup.tab_count = tabs_.size();
  // With no tabs, tab 0 is reported as active and active_tab_ready is false.
  setup.active_tab = active_index().value_or(0);
  setup.side_panel_hidden = std::none_of(features_.begin(), features_.end(),
                                         [](const auto& f) { return f->side_panel_open(); });
  setup.active_tab_ready = !tabs_.empty() && tabs_[setup.active_tab]->load_state == LoadState::Ready;
  for (const auto& feature : features_) feature->fill_pane_setup(setup);
  return setup;
}

std::vector<Pane> App::panes() const { return brisvel::panes(pane_setup()); }

RectD App::side_panel_area() const {
  const PaneSetup setup = pane_setup();
  const double top = brisvel::chrome_height(setup);
  // The panel sits under the chrome, and its height never goes below 0.
  return {0, top, side_panel_width(setup), std::max(client_height_ - top, 0.0)};
}

bool App::waiting_for_engine() const {
  // True while jobs run, requests are unanswered, a document is still opening or rotations are
  // still to come.
  if (!jobs_.empty() || !pending_.empty()) return true;
  return std::any_of(tabs_.begin(), tabs_.end(), [](const auto& tab) {
    return tab->load_state == LoadState::Opening || tab->rotations_pending;
  });
}

double App::chrome_height() const { return brisvel::chrome_height(pane_setup()); }

Viewport App::viewport_of(size_t tab) const {
  // Like viewport_in, each side is at least 1, here taken from the tab's slot in the pane setup.
  const RectD rect = tab_viewport(pane_setup(), tab);
  return Viewport{std::max(rect.w, 1.0), std::max(rect.h, 1.0), ui_scale_};
}

void App::layout_and_schedule() {
  for (const auto& feature : features_) feature->before_layout();
  std::vector<PaneRenderInput> inputs;
  for (const Pane& pane : panes()) {
    // Only ready tabs that have a pane are laid out and get renders planned.
    if (pane.tab >= tabs_.size()) continue;
    Tab& tab = *tabs_[pane.tab];
    if (tab.load_state != LoadState::Ready) continue;
    const Viewport viewport = viewport_in(pane, ui_scale_);
    layout_view(tab.view, viewport);
    inputs.push_back(PaneRenderInput{tab.doc_id, &tab.view, viewport, &tab.bitmaps});
  }
  const ThumbnailRenderInput* thumbnails = nullptr;
  // The first feature that asks for thumbnails wins; later wishes are ignored.
  for (const auto& feature : features_)
    if (!thumbnails) thumbnails = feature->thumbnail_wish();
  RenderPlan plan = plan_renders(render_state_, inputs, thumbnails);
  // Features see the plan before its items are moved to the queue.
  for (const auto& feature : features_) feature->renders_planned(plan);
  render_wishes_ = plan.items.size();
  std::vector<TabRenderCache*> caches;
  for (auto& tab : tabs_) caches.push_back(&tab->bitmaps);
  // The budget covers every tab's cache, including tabs not shown.
  enforce_base_budget(caches, render_state_.generation());
  queue_->set_render_list(std::move(plan.items));
}

std::optional<Pane> App::pane_of(size_t tab) const {
  for (const Pane& pane : panes())
    if (pane.tab == tab) return pane;
  return std::nullopt;
}

std::optional<Pane> App::pane_at(double x, double y) const {
  for (const Pane& pane : panes()) {
    const RectD& r = pane.rect;
    // Rectangles are half-open: a point on a shared edge belongs to the right or lower pane.
    if (x >= r.x && x < r.right() && y >= r.y && y < r.bottom()) return pane;
  }
  return std::nullopt;
}

std::optional<PagePoint> App::page_point(double x, double y, bool nearest) const {
  for (const Pane& pane : panes()) {
    const RectD& r = pane.rect;
    // With nearest, only x must fall inside the pane; y is clamped onto it, so a drag above or
    // below still finds a page.
    if (x < r.x || x >= r.right() || (!nearest && (y < r.y || y >= r.bottom()))) continue;
    const Tab& tab = *tabs_[pane.tab];
    // The first pane whose columns hold x decides: a tab not ready gives no point, and no other
    // pane is tried.
    if (tab.load_state != LoadState::Ready || tab.view.page_count() == 0) return std::nullopt;
    const double content_y = std::clamp(y, r.y, r.bottom()) - r.y + tab.view.scroll_y;
    uint32_t page = page_at(tab.view.layout, content_y);
    // In a two-page row the right page owns everything from its left edge on.
    const double content_x = x - r.x + tab.view.scroll_x;
    const auto& rects = tab.view.layout.rects;
    // Example: two columns, page 4 on the left, page 5 starting at 600; content_x 650 gives page
    // 5.
    if (tab.view.layout.columns == 2 && page % 2 == 0 && page + 1 < rects.size() &&
        content_x >= rects[page + 1].x)
      ++page;
    auto at = point_in_page(tab.view, page, PointD{r.x, r.y}, PointD{x, y});
    if (!at) return std::nullopt;
    return PagePoint{pane.tab, page, *at};
  }
  return std::nullopt;
}

void App::change_active_view(const std::function<void(TabView&, const Viewport&)>& change) {
  auto index = active_index();
  if (!index || tabs_[*index]->load_state != LoadState::Ready) return;
  // A key held at the end of a document changes nothing; planning renders and
  // painting the window again for it would cost as much as a real step. The
  // layout follows from these fields and the page sizes, which no view change
  // touches, so comparing them is enough.
  TabView& view = tabs_[*index]->view;
  // Compared as a tuple, so any one field changing counts as a change.
  const auto placement = [&] {
    return std::tuple(view.view_mode, view.zoom_mode, view.zoom_factor, view.zoom, view.scroll_x,
                      view.scroll_y, view.current_page);
  };
  const auto before = placement();
  change(view, viewport_of(*index));
  if (placement() == before) return;
  layout_and_schedule();
  host_.invalidate();
}

void App::set_view_mode(ViewMode mode) {
  change_active_view([&](TabView& view, const Viewport& viewport) {
    brisvel::set_view_mode(view, viewport, mode);
  });
}

void App::set_zoom(ZoomChoice choice) {
  change_active_view(
      [&](TabView& view, const Viewport& viewport) { set_zoom_mode(view, viewport, choice); });
}

void App::set_zoom_factor(float factor) {
  change_active_view([&](TabView& view, const Viewport& viewport) {
    // Free mode first, so the given factor is the zoom the layout then uses.
    view.zoom_mode = ZoomMode::Free;
    view.zoom_factor = factor;
    layout_view(view, viewport);
  });
}

void App::go_to_page(uint32_t page) {
  change_active_view([&](TabView& view, const Viewport& viewport) {
    brisvel::go_to_page(view, viewport, page, false);
  });
}

void App::wheel(double delta_x, double delta_y, double x, double y, WheelModifiers held) {
  // A horizontal-only turn still zooms, using delta_x.
  if (wheel_zooms(held)) return wheel_zoom(delta_y != 0 ? delta_y : delta_x, x, y);
  // A mouse has one wheel: with Shift its turn goes sideways.
  if (held.shift && delta_x == 0) std::swap(delta_x, delta_y);
  // Features get the first say, with the vertical delta only, after any Shift swap.
  for (const auto& feature : features_)
    if (feature->wheel(x, y, delta_y)) return;
  const auto pane = wheel_pane(*this, pane_at(x, y));
  if (!pane || tabs_[pane->tab]->load_state != LoadState::Ready) return;
  // The wheel scrolls the pane under the pointer even if its tab is not active.
  scroll_view(tabs_[pane->tab]->view, viewport_in(*pane, ui_scale_),
              wheel_distance(delta_x, ui_scale_), wheel_distance(delta_y, ui_scale_), true);
  layout_and_schedule();
  host_.invalidate();
}

void App::wheel_zoom(double delta, double x, double y) {
  const auto pane = wheel_pane(*this, pane_at(x, y));
  if (!pane || tabs_[pane->tab]->load_state != LoadState::Ready) return;
  const Viewport viewport = viewport_in(*pane, ui_scale_);
  // Over the chrome the zoom keeps the nearest point of the pane in place.
  const PointD anchor{std::clamp(x, pane->rect.x, pane->rect.right()) - pane->rect.x,
                      std::clamp(y, pane->rect.y, pane->rect.bottom()) - pane->rect.y};
  // The accumulator turns deltas into whole steps; the loop walks steps toward zero, one zoom step
  // each: 3 zooms in three times, -2 zooms out twice, 0 none.
  for (int steps = wheel_zoom_.add(delta); steps != 0; steps += steps > 0 ? -1 : 1)
    zoom_step(tabs_[pane->tab]->view, viewport, steps > 0, anchor);
  layout_and_schedule();
  host_.invalidate();
}

void App::zoom_active(bool zoom_in) {
  change_active_view(
      [&](TabView& view, const Viewport& viewport) { zoom_step(view, viewport, zoom_in); });
}

// ---- toast --------------------------------------------------------------------------------

void App::show_toast(std::string text) {
  toast_ = std::move(text);
  // The time shown lets expire_toast tell a late enough tick from an early one.
  toast_shown_ = clock_();
  host_.start_toast_timer(kToastMilliseconds);
  host_.invalidate();
}

void App::expire_toast() {
  if (!toast_) return;
  const auto age = clock_() - toast_shown_;
  if (age < kToastMinimumAge) {
    // An early tick must not leave the toast up for ever: wait for the rest.
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::milliseconds(kToastMilliseconds) - age);
    // Example: a tick at 2000 ms restarts the timer for 500 ms; the wait is never under 1 ms.
    host_.start_toast_timer(static_cast<int>(std::max<int64_t>(rest.count(), 1)));
    return;
  }
  toast_.reset();
  host_.invalidate();
}

std::string App::window_title() const {
  auto index = active_index();
  // With no tabs the title has no document name and no changed mark.
  if (!index) return brisvel::window_title(std::nullopt, false);
  const Tab& tab = *tabs_[*index];
  return brisvel::window_title(tab.title, tab.changed);
}

void App::update_title() { host_.set_title(window_title()); }

// ---- persisted state ----------------------------------------------------------------------

void App::record_recent(const Tab& tab) {
  // Only ready tabs enter the list, so failed or still-opening documents are never remembered; the
  // settings are written on each call.
  if (tab.load_state != LoadState::Ready) return;
  brisvel::record_recent(recent_, FileEntry{tab.path.string(), tab.remembered_page()});
  write_file_list(settings_, setting::kRecent, recent_);
}

void App::save_session() {
  // Recorded from the last tab to the first, so the first tab is recorded last.
  for (auto it = tabs_.rbegin(); it != tabs_.rend(); ++it) record_recent(**it);
  std::vector<FileEntry> session;
  uint32_t active_entry = 0;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    const Tab& tab = *tabs_[i];
    if (tab.load_state == LoadState::Failed) continue;
    // active_entry indexes the session list, not tabs_: with tabs [ready, failed, ready and
    // active] the session has 2 entries and active_entry is 1; if the active tab failed,
    // active_entry stays at its last value, 0 unless none set.
    if (active_index() == i) active_entry = static_cast<uint32_t>(session.size());
    session.push_back(FileEntry{tab.path.string(), tab.remembered_page()});
  }
  write_file_list(settings_, setting::kSession, session);
  settings_.write_u32(setting::kSessionActive, active_entry);
}

}  // namespace brisvel
