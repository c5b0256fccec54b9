// The start screen, shown while no tab is open: the program's name, the
// "Open PDF" button, and cards for the recent documents and the PDFs of the
// most recent one's folder, each with its page one drawn by the engine.
// Geometry and preview bookkeeping live in view/start_screen, the file
// listing in platform/folder_pdfs; this class holds the state, routes and paints.
#pragma once

#include <vector>

#include "app/feature.h"
#include "view/start_screen.h"

namespace brisvel {

class FeatureRoutes;
class SettingsStore;

class StartFeature final : public Feature {
 public:
  StartFeature(FeatureHost& host, FeatureRoutes& routes, SettingsStore& settings);

  // The cards as last built (they are rebuilt each time the screen comes back).
  const std::vector<StartEntry>& entries() const { return entries_; }
  double scroll() const { return scroll_; }
  const StartPreviews& previews() const { return previews_; }
  // Cards shown: 0 while a tab is open.
  size_t shown_cards() const;
  // Adds dy to the scroll, clamps it and asks for the previews now in view.
  void scroll_by(double dy);
  StartLayout layout() const;

  // ---- Feature ----
  void fill_bar_scene(BarScene& scene) const override;
  std::unique_ptr<Gesture> press(const PointerPress& press) override;
  void renders_planned(const RenderPlan& plan) override;
  bool wheel(double x, double y, double delta_y) override;
  void paint_overlay(Canvas& canvas, const FrameSize& frame, const Palette& colours) const override;

 private:
  bool shown() const;
  // The recent list and the folder afresh; the scroll is kept but clamped.
  void rebuild();
  void request_previews();
  void on_preview(RecentPreview& event);
  void paint_card(Canvas& canvas, size_t index, const RectD& card, bool hovered, double s,
                  const Palette& colours) const;

  FeatureHost& host_;
  SettingsStore& settings_;
  std::vector<StartEntry> entries_;
  std::string folder_text_;
  double scroll_ = 0;
  // Set while tabs are open: the list is built again when the last one closes.
  bool stale_ = true;
  StartPreviews previews_;
};

}  // namespace brisvel
