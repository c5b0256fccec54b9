/*
 * Keeps the window's screen mode and switches it. Entering from Normal turns full screen on;
 * presentation first saves the active tab's view mode and zoom, then forces a single fitted page.
 * Leaving returns to Normal and, after presentation, restores the saved view on that tab if it is
 * still Ready. While presenting, a press in the pane starts a gesture that steps to the next page
 * on release, and the fill_ methods tell the bars, pane and command states which mode holds.
 */
#include "app/features/presentation/presentation_feature.h"

#include "app/feature_routes.h"
#include "app/ui_host.h"
#include "view/navigation.h"
#include "view/view_layout.h"

namespace brisvel {
namespace {

// In presentation a press anywhere steps to the next page when it is let go;
// there is nothing to select or pan on a fitted page.
class StepPageGesture final : public Gesture {
 public:
  explicit StepPageGesture(FeatureHost& host) : host_(host) {}
  void move(double, double) override {}
  void end(double, double) override {
    host_.change_active_view(
        [](TabView& view, const Viewport& viewport) { next_page(view, viewport); });
  }

 private:
  FeatureHost& host_;
};

}  // namespace

PresentationFeature::PresentationFeature(FeatureHost& host, FeatureRoutes& routes)
    : host_(host) {
  // Presentation starts only with an active tab. From either full screen or presentation, this
  // command leaves to Normal rather than switching modes.
  routes.on_command(command::kPresentation, [this] {
    if (mode_ == ScreenMode::Normal) {
      if (host_.active_tab()) enter(ScreenMode::Presentation);
    } else {
      leave();
    }
  });
  routes.on_command(
      command::kFullScreen,
      [this] { mode_ == ScreenMode::Normal ? enter(ScreenMode::FullScreen) : leave(); },
      state_by_rules(command::kFullScreen, [this](CommandContext& context) {
        context.window_not_normal = mode_ != ScreenMode::Normal;
      }));
  routes.on_key(KeyActionKind::LeaveFullScreen, [this](const KeyAction&) { leave(); });
}

void PresentationFeature::enter(ScreenMode mode) {
  if (mode_ != ScreenMode::Normal || mode == ScreenMode::Normal) return;
  if (mode == ScreenMode::Presentation) {
    const Tab* tab = host_.active_tab();
    if (!tab) return;
    // Saved before the view is changed below, so leave can put it back.
    saved_ = SavedView{tab->doc_id, tab->view.view_mode, tab->view.zoom_mode, tab->view.zoom_factor};
  }
  mode_ = mode;
  host_.host().set_full_screen(true);
  host_.layout_and_schedule();
  if (mode == ScreenMode::Presentation) {
    host_.change_active_view([](TabView& view, const Viewport& viewport) {
      if (view.view_mode != ViewMode::SinglePage) set_view_mode(view, viewport, ViewMode::SinglePage);
      set_zoom_mode(view, viewport, ZoomChoice::FitPage);
    });
  }
  host_.invalidate();
}

void PresentationFeature::leave() {
  if (mode_ == ScreenMode::Normal) return;
  const bool presented = mode_ == ScreenMode::Presentation;
  mode_ = ScreenMode::Normal;
  host_.host().set_full_screen(false);
  host_.layout_and_schedule();
  // Only leaving presentation restores a view; the saved view is cleared either way.
  if (presented && saved_) restore(*saved_);
  saved_.reset();
  host_.invalidate();
}

void PresentationFeature::restore(const SavedView& saved) {
  Tab* tab = host_.tab_by_doc(saved.doc);
  if (!tab || tab->load_state != LoadState::Ready) return;
  // viewport_of needs the tab's position. The loop relies on the tab being in tabs(), which
  // tab_by_doc has just found.
  size_t index = 0;
  while (host_.tabs()[index].get() != tab) ++index;
  TabView& view = tab->view;
  const Viewport viewport = host_.viewport_of(index);
  // Read before the arrangement changes, for go_to_page below.
  const uint32_t page = view.current_page;
  const bool arrangement_changed = view.view_mode != saved.view_mode;
  if (arrangement_changed) set_view_mode(view, viewport, saved.view_mode);
  view.zoom_mode = saved.zoom_mode;
  view.zoom_factor = saved.zoom_factor;
  layout_view(view, viewport);
  // The page reached while presenting is the one shown, from its top.
  if (arrangement_changed && saved.view_mode != ViewMode::SinglePage)
    go_to_page(view, viewport, page, false);
  host_.layout_and_schedule();
}

void PresentationFeature::fill_modes(UiModes& modes) const {
  modes.window_not_normal = mode_ != ScreenMode::Normal;
}

void PresentationFeature::fill_pane_setup(PaneSetup& setup) const {
  setup.presentation = mode_ == ScreenMode::Presentation;
}

void PresentationFeature::fill_bar_scene(BarScene& scene) const {
  scene.presentation = mode_ == ScreenMode::Presentation;
}

// Only in presentation, and only for a press over the pane region; anything else falls through to
// other features.
std::unique_ptr<Gesture> PresentationFeature::press(const PointerPress& press) {
  if (mode_ != ScreenMode::Presentation || press.region.kind != HoverKind::Pane) return nullptr;
  return std::make_unique<StepPageGesture>(host_);
}

void PresentationFeature::tab_closing(DocId /*doc*/) {
  // Full screen stays with no document; presentation has nothing left to show.
  if (mode_ == ScreenMode::Presentation && host_.tabs().size() <= 1) {
    // Cleared first, so leave does not try to restore the closing tab.
    saved_.reset();
    leave();
  }
}

}  // namespace brisvel
