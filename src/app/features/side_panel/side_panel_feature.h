// The side panel left of the document: page thumbnails (click to go, drag to
// move a page) and the bookmark tree (click to go; add, rename and delete
// through the panel's menu and the bookmark prompt). Geometry comes from
// view/side_panel, bookmark edits from features/bookmarks/outline_edit; this
// class holds the panel's state, routes and paints.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "app/feature.h"
#include "app/features/bookmarks/bookmark_prompt.h"
#include "view/render_plan.h"
#include "view/side_panel.h"

namespace brisvel {

class FeatureRoutes;
class SettingsStore;

// What the panel keeps of each tab.
struct PanelTab {
  double side_scroll = 0;
  // Absent until the bookmarks are first shown for the tab.
  std::optional<std::vector<OutlineItem>> outline;
  bool outline_loading = false;
  // The current page the list was last kept in view for.
  std::optional<uint32_t> revealed_page;
};

class SidePanelFeature final : public Feature {
 public:
  SidePanelFeature(FeatureHost& host, FeatureRoutes& routes, SettingsStore& settings);

  SidePanelMode mode() const { return mode_; }
  void set_mode(SidePanelMode mode);
  // The active tab's panel state; null when there is no active tab.
  const PanelTab* active_panel_tab() const;
  // Items in the tree as shown (0 while it is absent).
  size_t shown_bookmarks() const;

  // Bookmark edits on the active tab; each ends by sending the whole list.
  void add_bookmark(std::string name);
  void rename_bookmark(size_t row, std::string name);
  void delete_bookmark_row(size_t row);

  // ---- Feature ----
  void fill_bar_scene(BarScene& scene) const override;
  std::unique_ptr<Gesture> press(const PointerPress& press) override;
  void tab_closing(DocId doc) override;
  bool side_panel_open() const override;
  const ThumbnailRenderInput* thumbnail_wish() override;
  bool wheel(double x, double y, double delta_y) override;
  bool context_menu(double x, double y, const HoverRegion& region) override;
  void paint_overlay(Canvas& canvas, const FrameSize& frame, const Palette& colours) const override;

 private:
  friend class ThumbnailDrag;

  // The bookmark prompt's answer: add the bookmark, or rename the row.
  void name_bookmark(PromptBookmarkName& name);
  // The active tab when it is Ready, with its panel state.
  Tab* ready_tab();
  PanelTab& panel_tab(DocId doc) { return panels_[doc]; }
  // Asks for the bookmarks the first time they are shown; relays out.
  void refresh();
  // The list the edits work on, or none (with the toast and a reading
  // started) while it is not known yet; none also when edits are not allowed.
  std::vector<OutlineItem>* editable_outline(Tab& tab);
  void commit_outline(Tab& tab);
  // The list area's top in client pixels, and its visible height.
  double list_top() const;
  double list_height() const;
  ThumbLayout thumbnails_of(const Tab& tab) const;
  void scroll_by(double dy);
  void clamp_active();
  void go_to(uint32_t page);
  void open_bookmark_prompt(bool rename);
  HoverRegion list_region(double x, double y) const;
  void paint_thumbnails(Canvas& canvas, const Tab& tab, const PanelTab& panel, const RectD& list,
                        const Palette& colours) const;
  void paint_bookmarks(Canvas& canvas, const Tab& tab, const PanelTab& panel, const RectD& list,
                       const Palette& colours) const;

  FeatureHost& host_;
  SettingsStore& settings_;
  SidePanelMode mode_ = SidePanelMode::Hidden;
  std::map<DocId, PanelTab> panels_;
  // Where the bookmark menu was opened: the tab and the row, if over one.
  struct MenuTarget {
    DocId doc = 0;
    std::optional<size_t> row;
  };
  std::optional<MenuTarget> menu_target_;
  // The gap a moving thumbnail drag would drop into, for painting.
  std::optional<uint32_t> drop_gap_;
  // Kept for the render plan, which holds a view of its rectangles.
  ThumbLayout wished_;
  ThumbnailRenderInput wish_;
};

}  // namespace brisvel
