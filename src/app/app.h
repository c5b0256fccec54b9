// The UI thread's state: tabs, the sending side of the engine queue, the
// receiving end of the event channel, the toast. Plain C++: the window reaches
// it through UiHost, so it is testable without one.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bar_layout.h"
#include "app/commands.h"
#include "app/key_decoder.h"
#include "app/prompt.h"
#include "app/tab.h"
#include "app/ui_host.h"
#include "engine/queue.h"
#include "platform/file_list.h"
#include "text/find_state.h"
#include "view/navigation.h"
#include "view/panes.h"
#include "view/render_plan.h"
#include "view/scroll_bars.h"
#include "view/scroll_input.h"
#include "view/render_state.h"

namespace brisvel {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
// Turns engine pixels into what the painter draws (a gfx Picture), ideally
// without copying them.
using PictureFactory = std::function<BitmapHandle(Pixels pixels, uint32_t width, uint32_t height)>;

class SettingsStore;

class App {
 public:
  App(std::shared_ptr<EngineQueue> queue, std::shared_ptr<EventChannel> events, UiHost& host,
      SettingsStore& settings, SteadyClock clock = std::chrono::steady_clock::now);

  // ---- documents ----
  // Opens `path` in a new tab, or activates the tab that already shows it. A
  // restored session gives the page; otherwise the recent list remembers it.
  void open_file(const std::filesystem::path& path, std::optional<uint32_t> restore_page = std::nullopt);
  void retry_open_with_password(DocId doc, const std::string& password);
  void close_tab(size_t index);
  void activate_tab(size_t index);

  const std::vector<std::unique_ptr<Tab>>& tabs() const { return tabs_; }
  std::optional<size_t> active_index() const;
  Tab* active_tab();
  Tab* tab_by_doc(DocId doc);

  // ---- engine events ----
  void drain_engine_events();
  void apply(EngineEvent& event);
  const std::string& engine_error() const { return engine_error_; }

  // ---- toast ----
  void show_toast(std::string text);
  // The toast timer fired.
  void expire_toast();
  const std::optional<std::string>& toast() const { return toast_; }

  std::string window_title() const;

  // ---- commands, keys, menus, prompts (app_commands.cpp) ----
  CommandContext command_context() const;
  UiModes ui_modes() const;
  // Runs a command if its state allows it; dialogs go through the host.
  void run_command(CommandId id);
  void key_pressed(const KeyInput& input);
  // Committed text of the input method or of a plain key, for whatever takes text.
  void text_typed(std::u16string_view text);
  void context_menu(double x, double y);
  void files_dropped(const std::vector<std::filesystem::path>& paths);
  // The left button and the pointer over the window (client device pixels).
  // A move with the left button up ends any gesture still open (the release was lost).
  void pointer_moved(double x, double y, bool left_button_held = true);
  void pointer_left();
  void pointer_pressed(double x, double y);
  void pointer_released(double x, double y);
  const BarState& bar_state() const { return bar_state_; }
  void pointer_double_clicked(double x, double y);

  // ---- pointer tools (app_tools.cpp) ----
  enum class Tool : uint8_t { Pen = 0, Rectangle = 1, Ellipse = 2, Note = 3, None = 11 };
  Tool tool() const { return tool_; }
  void set_tool(Tool tool);
  // A tool stroke in progress: its tab, page and points in display points.
  struct Stroke {
    size_t tab = 0;
    uint32_t page = 0;
    std::vector<PointF> points;
  };
  const std::optional<Stroke>& stroke() const { return stroke_; }
  // The window lost the pointer mid-gesture: nothing of it is sent.
  void pointer_cancelled();
  // Ctrl+wheel over the client point (x, y): zoom steps about that point.
  void wheel_zoom(double delta, double x, double y);
  enum class Cursor { Arrow, Cross, IBeam };
  // The pointer's shape over (x, y).
  Cursor cursor_at(double x, double y) const;

  // ---- find (app_find.cpp) ----
  const FindState& find() const { return find_; }
  bool find_bar_open() const { return find_.query.has_value(); }
  // Closing the window: true when nothing unsaved is lost or the user agreed.
  bool may_close_window();
  const std::optional<Prompt>& prompt() const { return prompt_; }
  // Starts a tool job; its ToolFinished is applied with this context.
  struct JobContext {
    bool open_result = false;
    bool replace_tab = false;
    DocId doc = 0;
    // The tab's edit count when the job started: a tab edited meanwhile is not replaced.
    uint64_t edits = 0;
  };
  void run_tool(ToolJob job, JobContext context);

  // ---- persisted state ----
  void record_recent(const Tab& tab);
  // Every tab into the recent list, then "Session" and "SessionActive".
  void save_session();
  const std::vector<FileEntry>& recent() const { return recent_; }

  // ---- view ----
  bool dark() const { return dark_; }
  void set_dark(bool dark) { dark_ = dark; }
  // The client area in device pixels and the ui scale.
  void set_client(double width, double height, double ui_scale);
  double ui_scale() const { return ui_scale_; }
  // Relayouts every shown tab and hands the engine the new render wish list.
  void layout_and_schedule();
  // The document area (below the chrome) and the panes in it.
  std::vector<Pane> panes() const;
  // The pane showing a tab, if it is shown.
  std::optional<Pane> pane_of(size_t tab) const;
  // Tab strip and toolbar: where the document area begins.
  double chrome_height() const;
  // Nothing the view wants is still missing (used to know when a picture is complete).
  bool renders_settled() const { return render_wishes_ == 0; }
  // Something asked of the engine has not been answered: a document opening or a tool running.
  bool waiting_for_engine() const;
  void set_picture_factory(PictureFactory factory) { make_picture_ = std::move(factory); }
  // View commands on the active tab.
  void set_view_mode(ViewMode mode);
  void set_zoom(ZoomChoice choice);
  void set_zoom_factor(float factor);
  void go_to_page(uint32_t page);

  // A plain wheel turn over the client point (x, y): the pane under it scrolls.
  void wheel(double delta_x, double delta_y, double x, double y);
  // The viewport of a tab: its pane, or where a single pane would be.
  Viewport viewport_of(size_t tab) const;

 private:
  void on_opened(DocumentOpened& event);
  void on_open_failed(OpenFailed& event);
  void on_sizes_changed(PageSizesChanged& event);
  void update_title();
  void on_page_rendered(PageRendered& event);
  void on_tool_finished(ToolFinished& event);
  void on_document_changed(DocumentChanged& event);
  void execute_command(CommandId id);
  void run_window_command(CommandId id);
  void open_prompt(Prompt prompt);
  void close_prompt();
  void submit_open_prompt();
  void run_output_step();
  void close_tab_asking(size_t index);
  void scroll_key(ScrollKey key);
  void zoom_active(bool zoom_in);
  void run_bar_action(const BarAction& action, double x, double y);
  // Where a client point falls on a page of a pane, in display points.
  struct PagePoint {
    size_t tab = 0;
    uint32_t page = 0;
    PointF at;
  };
  std::optional<PagePoint> page_point(double x, double y, bool nearest) const;
  void copy_selection();
  void markup_selection(uint8_t variant);
  bool may_annotate_active();
  void finish_stroke(Stroke stroke);
  void open_find_bar();
  void close_find_bar();
  void start_search();
  void edit_find_query(std::u16string_view typed, bool backspace);
  void find_step_hit(int direction);
  void scroll_to_hit(size_t tab_index);
  void request_page_texts(const RenderPlan& plan);
  PaneSetup pane_setup() const;
  // The one under a client point, and a pane's viewport.
  std::optional<Pane> pane_at(double x, double y) const;
  Viewport viewport_in(const Pane& pane) const;
  // Runs `change` on the active tab's view when that tab is Ready, then relays
  // out and repaints.
  void change_active_view(const std::function<void(TabView&, const Viewport&)>& change);
  // The scroll thumb of a pane on one axis, none when its content fits.
  std::optional<ScrollThumb> thumb_of(const Pane& pane, bool vertical) const;

  std::shared_ptr<EngineQueue> queue_;
  std::shared_ptr<EventChannel> events_;
  UiHost& host_;
  SettingsStore& settings_;
  SteadyClock clock_;

  std::vector<std::unique_ptr<Tab>> tabs_;
  size_t active_ = 0;
  DocId next_doc_id_ = 1;
  std::string engine_error_;
  std::optional<std::string> toast_;
  std::chrono::steady_clock::time_point toast_shown_{};
  std::vector<FileEntry> recent_;
  bool dark_ = false;
  double client_width_ = 1, client_height_ = 1, ui_scale_ = 1;
  RenderState render_state_;
  size_t render_wishes_ = 0;
  PictureFactory make_picture_;
  std::optional<Prompt> prompt_;
  std::optional<PendingOutput> pending_output_;
  JobId next_job_id_ = 0;
  std::map<JobId, JobContext> jobs_;
  BarState bar_state_;
  FindState find_;
  // The gesture of the left button: selecting text of a tab, panning a tab, or a stroke.
  std::optional<DocId> selecting_doc_;
  struct Pan {
    size_t tab = 0;
    double press_x = 0, press_y = 0, scroll_x = 0, scroll_y = 0;
  };
  std::optional<Pan> pan_;
  std::optional<Stroke> stroke_;
  // Dragging a scroll thumb: the tab, the axis and where on the thumb it is held.
  struct ThumbDrag {
    size_t tab = 0;
    bool vertical = true;
    double grab = 0;
  };
  std::optional<ThumbDrag> thumb_drag_;
  WheelZoom wheel_zoom_;
  Tool tool_ = Tool::None;
};


// "Could not open the document (DETAIL)" in the UI language.
std::string open_failure_text(const std::string& detail);

}  // namespace brisvel
