// Full screen (F11) and presentation (F5): the window without its frame over
// the whole screen; presentation also drops the bars and the side panel and
// shows one page at a time, fitted, stepping on a click. Leaving gives back
// the window, and the presented tab's arrangement and zoom, as they were.
#pragma once

#include <optional>

#include "app/feature.h"

namespace brisvel {

class FeatureRoutes;

enum class ScreenMode { Normal, FullScreen, Presentation };

class PresentationFeature final : public Feature {
 public:
  PresentationFeature(FeatureHost& host, FeatureRoutes& routes);

  ScreenMode mode() const { return mode_; }
  // Only from Normal.
  void enter(ScreenMode mode);
  // Back to Normal; nothing in Normal.
  void leave();

  void fill_modes(UiModes& modes) const override;
  void fill_pane_setup(PaneSetup& setup) const override;
  void fill_bar_scene(BarScene& scene) const override;
  std::unique_ptr<Gesture> press(const PointerPress& press) override;
  void tab_closing(DocId doc) override;

 private:
  // The presented tab's view before presentation changed it.
  struct SavedView {
    DocId doc = 0;
    ViewMode view_mode = ViewMode::Continuous;
    ZoomMode zoom_mode = ZoomMode::FitWidth;
    float zoom_factor = 1;
  };
  void restore(const SavedView& saved);

  FeatureHost& host_;
  ScreenMode mode_ = ScreenMode::Normal;
  std::optional<SavedView> saved_;
};

}  // namespace brisvel
