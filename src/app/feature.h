// A feature of the window (find, selection, annotating, saving, the view's own
// navigation, and every one to come) lives in its own folder under features/
// and reaches App only through FeatureHost. It adds its engine-event, command
// and key handlers (and the state of its commands) to FeatureRoutes when it is
// built, and answers the few questions App asks every feature: which tool it
// holds, what it adds to the key state, whether a press starts its gesture,
// what it paints.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bar_layout.h"
#include "app/gesture.h"
#include "app/key_decoder.h"
#include "app/prompt.h"
#include "app/tab.h"
#include "protocol/protocol.h"
#include "view/panes.h"
#include "view/render_cache.h"

namespace brisvel {

class Feature;
class UiHost;
struct FrameSize;
struct Palette;
struct RenderPlan;
struct ThumbnailRenderInput;

// Where a client point falls on a page of a pane, in display points.
struct PagePoint {
  size_t tab = 0;
  uint32_t page = 0;
  PointF at;
};

// How a finished tool job's result is applied (see App::run_tool).
struct JobContext {
  bool open_result = false;
  bool replace_tab = false;
  DocId doc = 0;
  // The tab's edit count when the job started: a tab edited meanwhile is not replaced.
  uint64_t edits = 0;
  // The password the written file opens with, so an encrypted copy is not asked
  // for again. Held in memory for the job only.
  std::optional<std::string> result_password;
};

// A left-button press in the document area (client device pixels).
struct PointerPress {
  double x = 0, y = 0;
  HoverRegion region;  // a pane or a scroll bar; bar elements never get this far
  // The page under a press in a pane; that pane's tab is active by now.
  std::optional<PagePoint> page;
};

// What a feature may use of App.
class FeatureHost {
 public:
  virtual const std::vector<std::unique_ptr<Tab>>& tabs() const = 0;
  virtual std::optional<size_t> active_index() const = 0;
  virtual Tab* active_tab() = 0;
  virtual Tab* tab_by_doc(DocId doc) = 0;
  virtual void activate_tab(size_t index) = 0;

  // Sends a request to the engine. A request that expects an answer gets an
  // id, returned here, that the engine's events about it name; 0 otherwise.
  virtual RequestId push(EngineRequest request) = 0;
  // Starts a tool job; its ToolFinished is applied with `context`.
  virtual void run_tool(ToolJob job, JobContext context) = 0;

  virtual void show_toast(std::string text) = 0;
  // Repaints the window.
  virtual void invalidate() = 0;
  // Dialogs, clipboard, text input.
  virtual UiHost& host() = 0;
  virtual bool prompt_open() const = 0;
  virtual void open_prompt(Prompt prompt) = 0;
  // Drops the gesture in progress unsent.
  virtual void cancel_gesture() = 0;
  // A press and release on a page with (almost) no movement between them: the
  // features are asked in turn what it means.
  virtual void page_clicked(const PagePoint& point) = 0;
  // A feature took up its tool: every other feature puts its own down, so
  // one tool is in hand at a time.
  virtual void tool_taken(const Feature& by) = 0;

  virtual double ui_scale() const = 0;
  // The side panel in client pixels, below the chrome; zero wide while hidden.
  virtual RectD side_panel_area() const = 0;
  virtual Viewport viewport_of(size_t tab) const = 0;
  virtual std::optional<Pane> pane_of(size_t tab) const = 0;
  // `nearest`: a point above or below the pane still names its nearest page.
  virtual std::optional<PagePoint> page_point(double x, double y, bool nearest) const = 0;
  // Relayouts every shown tab and hands the engine the new render wish list.
  virtual void layout_and_schedule() = 0;
  // Runs `change` on the active tab's view when that tab is Ready, then relays
  // out and repaints.
  virtual void change_active_view(
      const std::function<void(TabView&, const Viewport&)>& change) = 0;
  // The whole client area in device pixels, chrome included.
  virtual RectD client_area() const = 0;
  // What the pointer is over (bar elements and the start screen's regions).
  virtual HoverRegion hover() const = 0;
  // Opens a document in a new tab (or shows the tab that has it).
  virtual void open_document(const std::filesystem::path& path) = 0;
  // Asks the engine for a page-one preview of a file that is not open.
  virtual void push_preview(PreviewItem item) = 0;
  // Engine pixels as a picture the canvas draws.
  virtual BitmapHandle make_picture(Pixels pixels, uint32_t width, uint32_t height) = 0;

 protected:
  ~FeatureHost() = default;
};

class Feature {
 public:
  virtual ~Feature() = default;

  // ---- state other parts read ----
  // The command that picked the tool this feature holds (its menu item and
  // button show it checked, Esc puts it down); 0 while it holds none.
  virtual CommandId tool_command() const { return 0; }
  virtual void fill_modes(UiModes& /*modes*/) const {}
  virtual void fill_bar_scene(BarScene& /*scene*/) const {}
  // How the document area is cut into panes (side by side, presentation).
  virtual void fill_pane_setup(PaneSetup& /*setup*/) const {}

  // ---- the pointer ----
  // The gesture a press starts, or none to let the next feature try.
  virtual std::unique_ptr<Gesture> press(const PointerPress& /*press*/) { return nullptr; }
  // True when the click (see FeatureHost::page_clicked) or the double click was
  // taken, and the next feature is not asked.
  virtual bool click(const PagePoint& /*point*/) { return false; }
  virtual bool double_click(const PagePoint& /*point*/) { return false; }
  // The pointer's shape over a page while no gesture runs; none leaves it to the next.
  virtual std::optional<Cursor> hover_cursor(const PagePoint& /*point*/) const {
    return std::nullopt;
  }

  // ---- text, prompts, tabs, renders ----
  // Typed text no prompt took; true when taken.
  virtual bool take_text(std::u16string_view /*text*/) { return false; }
  // The input method's composition (pre-edit) with its cursor, in UTF-16 units;
  // empty when the composition ends. True when taken.
  virtual bool take_composition(std::u16string_view /*text*/, int /*cursor*/) { return false; }
  // The tab is about to go.
  virtual void tab_closing(DocId /*doc*/) {}
  // Esc, or another feature took up a tool: this feature's tool, if any, goes.
  virtual void put_down_tool() {}
  // A command or shortcut is about to run: an open live edit ends, keeping its text.
  virtual void commit_live_edit() {}
  // The pages each pane shows changed: what to fetch for them.
  virtual void renders_planned(const RenderPlan& /*plan*/) {}
  // Each relayout starts here: a view that follows another moves first.
  virtual void before_layout() {}

  // ---- the side panel ----
  // The panel is wanted (it still hides in a narrow window or presentation).
  virtual bool side_panel_open() const { return false; }
  // The thumbnails to render, while the panel lists pages; valid until the next call.
  virtual const ThumbnailRenderInput* thumbnail_wish() { return nullptr; }
  // A wheel turn at client (x, y); true when taken.
  virtual bool wheel(double /*x*/, double /*y*/, double /*delta_y*/) { return false; }
  // A right click over `region`; true when this feature answered it.
  virtual bool context_menu(double /*x*/, double /*y*/, const HoverRegion& /*region*/) {
    return false;
  }

  // ---- painting ----
  // Marks on a page drawn at `screen` (after its bitmap).
  virtual void paint_page(Canvas& /*canvas*/, const Tab& /*tab*/, uint32_t /*page*/,
                          const Box& /*screen*/) const {}
  // Over the bars, under the prompt and the toast.
  virtual void paint_overlay(Canvas& /*canvas*/, const FrameSize& /*frame*/,
                             const Palette& /*colours*/) const {}
};

}  // namespace brisvel
