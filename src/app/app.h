// The UI thread's state: tabs, the sending side of the engine queue, the
// receiving end of the event channel, the toast, the prompt, tool jobs. Plain
// C++: the window reaches it through UiHost, so it is testable without one.
//
// App itself only routes. Every feature (find, selection, annotating, saving,
// and those to come) lives under features/, is built once in make_features()
// and adds its engine-event, command and key handlers to FeatureRoutes there;
// pointer presses become the Gesture of whichever feature takes them.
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
#include "app/feature.h"
#include "app/feature_routes.h"
#include "app/key_decoder.h"
#include "app/pending_answers.h"
#include "app/prompt.h"
#include "app/tab.h"
#include "app/ui_host.h"
#include "engine/queue.h"
#include "platform/file_list.h"
#include "view/navigation.h"
#include "view/panes.h"
#include "view/render_state.h"
#include "view/scroll_input.h"

namespace brisvel {

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
// Turns engine pixels into what the painter draws (a gfx Picture), ideally
// without copying them.
using PictureFactory = std::function<BitmapHandle(Pixels pixels, uint32_t width, uint32_t height)>;

class SettingsStore;

class App final : public FeatureHost {
 public:
  App(std::shared_ptr<EngineQueue> queue, std::shared_ptr<EventChannel> events, UiHost& host,
      SettingsStore& settings, SteadyClock clock = std::chrono::steady_clock::now);
  ~App();

  // ---- documents ----
  // Opens `path` in a new tab, or activates the tab that already shows it. A
  // restored session gives the page; otherwise the recent list remembers it.
  // `password`: the one a copy of an encrypted document opens with.
  void open_file(const std::filesystem::path& path, std::optional<uint32_t> restore_page = std::nullopt,
                 std::optional<std::string> password = std::nullopt);
  void retry_open_with_password(DocId doc, const std::string& password);
  void close_tab(size_t index);
  void activate_tab(size_t index) override;

  const std::vector<std::unique_ptr<Tab>>& tabs() const override { return tabs_; }
  std::optional<size_t> active_index() const override;
  Tab* active_tab() override;
  Tab* tab_by_doc(DocId doc) override;

  // ---- engine events ----
  void drain_engine_events();
  void apply(EngineEvent& event);
  const std::string& engine_error() const { return engine_error_; }
  RequestId push(EngineRequest request) override;

  // ---- toast ----
  void show_toast(std::string text) override;
  // The toast timer fired.
  void expire_toast();
  const std::optional<std::string>& toast() const { return toast_; }

  std::string window_title() const;

  // ---- features ----
  const std::vector<std::unique_ptr<Feature>>& features() const { return features_; }
  // The feature of type F (for tests and the painter), null when none is built.
  template <typename F>
  F* feature() const {
    for (const auto& feature : features_)
      if (auto* wanted = dynamic_cast<F*>(feature.get())) return wanted;
    return nullptr;
  }
  // Something runs the command when it is enabled.
  bool routes_command(CommandId id) const { return routes_.handles(id); }

  // ---- commands, keys, menus, prompts (app_input.cpp) ----
  // What the table's rules read of App: its tabs and the tool in hand.
  CommandContext command_context() const;
  // As menus, keys and the toolbar see it (FeatureRoutes::command_state).
  CommandState command_state(CommandId id) const;
  CommandStates command_states() const;
  UiModes ui_modes() const;
  // Runs a command if its state allows it; dialogs go through the host.
  void run_command(CommandId id);
  void key_pressed(const KeyInput& input);
  // Committed text of the input method or of a plain key, for whatever takes text.
  void text_typed(std::u16string_view text);
  // The input method's uncommitted composition; empty when it ends.
  void composition_changed(std::u16string_view text, int cursor);
  void context_menu(double x, double y);
  void files_dropped(const std::vector<std::filesystem::path>& paths);
  // Files from a second start (or a drop): any open prompt is dismissed first.
  void files_handed_over(const std::vector<std::filesystem::path>& paths);
  // Closing the window: true when nothing unsaved is lost or the user agreed.
  bool may_close_window();
  const std::optional<Prompt>& prompt() const { return prompt_; }
  bool prompt_open() const override { return prompt_.has_value(); }
  void open_prompt(Prompt prompt) override;
  UiHost& host() override { return host_; }
  void invalidate() override { host_.invalidate(); }

  // ---- the pointer (app_input.cpp), client device pixels ----
  // A move with the left button up ends any gesture still open (the release was lost).
  void pointer_moved(double x, double y, bool left_button_held = true);
  void pointer_left();
  void pointer_pressed(double x, double y);
  void pointer_released(double x, double y);
  void pointer_double_clicked(double x, double y);
  // The window lost the pointer mid-gesture: nothing of it is sent.
  void pointer_cancelled();
  void cancel_gesture() override { pointer_cancelled(); }
  void page_clicked(const PagePoint& point) override;
  void tool_taken(const Feature& by) override;
  // The drag in progress, if any.
  const Gesture* gesture() const { return gesture_.get(); }
  // The pointer's shape over (x, y).
  Cursor cursor_at(double x, double y) const;
  const BarState& bar_state() const { return bar_state_; }

  // ---- tool jobs (app_jobs.cpp) ----
  void run_tool(ToolJob job, JobContext context) override;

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
  double ui_scale() const override { return ui_scale_; }
  RectD side_panel_area() const override;
  void layout_and_schedule() override;
  // The document area (below the chrome) and the panes in it.
  std::vector<Pane> panes() const;
  // The pane showing a tab, if it is shown.
  std::optional<Pane> pane_of(size_t tab) const override;
  std::optional<PagePoint> page_point(double x, double y, bool nearest) const override;
  // Tab strip and toolbar: where the document area begins.
  double chrome_height() const;
  // Nothing the view wants is still missing (used to know when a picture is complete).
  // A render the engine answered without pixels counts as settled: it is not asked again.
  bool renders_settled() const { return render_wishes_ == 0; }
  const RenderState& render_state() const { return render_state_; }
  // Something asked of the engine has not been answered: a document opening, a
  // tool running, or a request with an id (see PendingAnswers).
  bool waiting_for_engine() const;
  void set_picture_factory(PictureFactory factory) { make_picture_ = std::move(factory); }
  // View commands on the active tab.
  void set_view_mode(ViewMode mode);
  void set_zoom(ZoomChoice choice);
  void set_zoom_factor(float factor);
  void go_to_page(uint32_t page);
  void change_active_view(const std::function<void(TabView&, const Viewport&)>& change) override;
  RectD client_area() const override { return {0, 0, client_width_, client_height_}; }
  HoverRegion hover() const override { return bar_state_.hover; }
  void open_document(const std::filesystem::path& path) override { open_file(path); }
  void push_preview(PreviewItem item) override { queue_->push_preview(std::move(item)); }
  BitmapHandle make_picture(Pixels pixels, uint32_t width, uint32_t height) override {
    return make_picture_(std::move(pixels), width, height);
  }

  // A wheel turn over the client point (x, y): the pane under it scrolls, or
  // the active tab's when the pointer is over the chrome; Shift turns it
  // sideways and Ctrl (Alt up) zooms instead.
  void wheel(double delta_x, double delta_y, double x, double y, WheelModifiers held = {});
  // Ctrl+wheel over the client point (x, y): zoom steps about that point.
  void wheel_zoom(double delta, double x, double y);
  // The viewport of a tab: its pane, or where a single pane would be.
  Viewport viewport_of(size_t tab) const override;

 private:
  // App's own handlers: documents, renders, tool jobs, tabs, window commands.
  void add_own_routes();
  void on_opened(DocumentOpened& event);
  void on_open_failed(OpenFailed& event);
  void on_sizes_changed(PageSizesChanged& event);
  void update_title();
  void on_page_rendered(PageRendered& event);
  void on_tool_finished(ToolFinished& event);
  void on_document_changed(DocumentChanged& event);
  void close_prompt();
  // The command of the tool some feature holds; 0 when none does.
  CommandId tool_command() const;
  // A tab that waits for its password asks for it when it comes to the front.
  void ask_password_of_active_tab();
  void submit_open_prompt();
  void close_tab_asking(size_t index);
  void zoom_active(bool zoom_in);
  void run_bar_action(const BarAction& action, double x, double y);
  PaneSetup pane_setup() const;
  // The one under a client point.
  std::optional<Pane> pane_at(double x, double y) const;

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
  JobId next_job_id_ = 0;
  std::map<JobId, JobContext> jobs_;
  BarState bar_state_;
  WheelZoom wheel_zoom_;
  // The left button's drag, owned by the feature that started it.
  std::unique_ptr<Gesture> gesture_;
  PendingAnswers pending_;
  FeatureRoutes routes_;
  // Built last: their constructors add to routes_, and they may ask App for state.
  std::vector<std::unique_ptr<Feature>> features_;
};


// "Could not open the document (DETAIL)" in the UI language.
std::string open_failure_text(const std::string& detail);

}  // namespace brisvel
