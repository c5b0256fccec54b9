// How user actions reach whoever handles them: commands through the command
// routes, decoded keys through the key routes, typed text to the prompt or a
// feature, pointer presses to the bars or to a feature's gesture. Also App's
// own routes (tabs, window commands, prompts, the documents' own events).
#include <algorithm>

#include "app/app.h"
#include "app/bar_paint.h"
#include "app/features/open/password_prompt.h"
#include "app/menu_model.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

// The first line of the About text.
std::string brisvel_version_text() { return "brisvel 1.1.0"; }

// A command that wants a selection stays greyed in the menus and on the
// toolbar, but its key still reaches the handler, which tells the user to
// select something first instead of doing nothing.
bool explains_missing_selection(CommandId id, const CommandContext& context) {
  // A command with no info entry returns false here, so it never gets past the enabled check in
  // run_command. The other conditions must all hold as well: the command needs a selection, it is
  // built, and the active tab has finished loading.
  const CommandInfo* info = command_info(id);
  return info && info->enable == EnableRule::ReadyWithSelection && command_built(id) &&
         context.active_ready;
}

// Version, the catalogue's line when the language has one, the publisher, and the
// libraries brisvel ships with, credited with their licences as those ask.
std::string about_text() {
  // Each part of the text is separated from the next by a blank line.
  std::string text = brisvel_version_text() + "\n\n";
  if (const std::string line(tr("", "")); !line.empty()) text += line + "\n\n";
  return text +
         "RadovaDUV\n\n"
         "PDFium (BSD-3-Clause, Apache-2.0)\n"
         "Qt (LGPL-3.0), qpdf (Apache-2.0), OpenSSL (Apache-2.0), ICU (Unicode-DFS-2016)";
}

}  // namespace

// Registers App's own handlers with routes_: document and engine events, the tab, view and zoom
// commands, the prompt-editing and tool key actions, and password answers. Most handlers only
// forward to an App method or set one field, so routes_ decides when each one runs.
void App::add_own_routes() {
  routes_.on_event<DocumentOpened>([this](DocumentOpened& e) { on_opened(e); });
  routes_.on_event<OpenFailed>([this](OpenFailed& e) { on_open_failed(e); });
  routes_.on_event<PageSizesChanged>([this](PageSizesChanged& e) { on_sizes_changed(e); });
  routes_.on_event<PageRendered>([this](PageRendered& e) { on_page_rendered(e); });
  routes_.on_event<ToolFinished>([this](ToolFinished& e) { on_tool_finished(e); });
  routes_.on_event<DocumentChanged>([this](DocumentChanged& e) { on_document_changed(e); });
  routes_.on_event<Notice>([this](Notice& e) { show_toast(e.text); });
  routes_.on_event<RequestAnswered>([this](RequestAnswered& e) { pending_.answered(e.id); });
  routes_.on_event<DocumentFlag>([this](DocumentFlag& e) {
    // A flag for a document that has no open tab is dropped.
    if (Tab* tab = tab_by_doc(e.doc)) tab->has_form = e.has_form;
  });
  // Only the latest engine message is kept; a later failure overwrites it.
  routes_.on_event<EngineFailed>([this](EngineFailed& e) { engine_error_ = e.message; });

  routes_.on_command(command::kOpen, [this] {
    // Each path the dialog returns is opened in turn, in the order given.
    for (const auto& path : host_.ask_open_files(open_dialog_setup(command::kOpen)))
      open_file(path);
  });
  routes_.on_command(command::kCloseTab, [this] {
    // With no active tab there is nothing to close.
    if (auto index = active_index()) close_tab_asking(*index);
  });
  routes_.on_command(command::kAbout, [this] {
    host_.show_information(std::string(tr("brisvel 정보", "About brisvel")), about_text());
  });
  routes_.on_command(command::kNextTab, [this] {
    // Wraps from the last tab to the first: with 3 tabs and index 2, (2 + 1) % 3 = 0.
    if (auto index = active_index()) activate_tab((*index + 1) % tabs_.size());
  });
  routes_.on_command(command::kPreviousTab, [this] {
    // Adding size() before subtracting keeps the unsigned value from going below zero: with 3 tabs
    // and index 0, (0 + 3 - 1) % 3 = 2, which is the last tab.
    if (auto index = active_index()) activate_tab((*index + tabs_.size() - 1) % tabs_.size());
  });
  routes_.on_command(command::kContinuous, [this] { set_view_mode(ViewMode::Continuous); });
  routes_.on_command(command::kSinglePage, [this] { set_view_mode(ViewMode::SinglePage); });
  routes_.on_command(command::kTwoPages, [this] { set_view_mode(ViewMode::TwoPages); });
  routes_.on_command(command::kZoomIn, [this] { zoom_active(true); });
  routes_.on_command(command::kZoomOut, [this] { zoom_active(false); });
  routes_.on_command(command::kFitWidth, [this] { set_zoom(ZoomChoice::FitWidth); });
  routes_.on_command(command::kFitPage, [this] { set_zoom(ZoomChoice::FitPage); });
  routes_.on_command(command::kActualSize, [this] { set_zoom(ZoomChoice::ActualSize); });

  // Decoded commands go through run_command, so they get the same live-edit commit and enabled
  // check as menu picks and toolbar clicks.
  routes_.on_key(KeyActionKind::Command, [this](const KeyAction& a) { run_command(a.command); });
  routes_.on_key(KeyActionKind::PromptText, [this](const KeyAction& a) { text_typed(a.text); });
  routes_.on_key(KeyActionKind::PromptBackspace, [this](const KeyAction&) {
    // With no prompt open, this key only repaints.
    if (prompt_) prompt_->backspace();
    host_.invalidate();
  });
  routes_.on_key(KeyActionKind::PromptPaste, [this](const KeyAction&) {
    if (prompt_) prompt_->paste(host_.clipboard_text());
    host_.invalidate();
  });
  routes_.on_key(KeyActionKind::PromptSubmit, [this](const KeyAction&) { submit_open_prompt(); });
  routes_.on_key(KeyActionKind::PromptCancel, [this](const KeyAction&) { close_prompt(); });
  routes_.on_key(KeyActionKind::LeaveTool, [this](const KeyAction&) {
    // Every feature puts its tool down, not only the one holding it, and any gesture in progress
    // is cancelled.
    for (const auto& feature : features_) feature->put_down_tool();
    pointer_cancelled();
  });
  routes_.on_key(KeyActionKind::OpenPasswordPrompt,
                 [this](const KeyAction&) { ask_password_of_active_tab(); });
  // A PromptPassword answer retries opening its document with the password that was typed.
  routes_.on_answer<PromptPassword>(
      [this](PromptPassword& answer) { retry_open_with_password(answer.doc, answer.password); });
}

// ---- commands -----------------------------------------------------------------------------

CommandContext App::command_context() const {
  // The fields about the active tab keep their defaults when no tab is active; tool_command is
  // filled in either way.
  CommandContext context;
  context.tab_count = tabs_.size();
  if (auto index = active_index()) {
    const Tab& tab = *tabs_[*index];
    context.active_ready = tab.load_state == LoadState::Ready;
    // A selection counts only once the tab is Ready, so a leftover selection on a tab that is
    // still loading enables nothing.
    context.text_selected = context.active_ready && tab.text.selection.active;
    context.undo_depth = tab.undo_depth;
    context.view_mode = tab.view.view_mode;
    context.zoom_mode = tab.view.zoom_mode;
  }
  context.tool_command = tool_command();
  return context;
}

CommandState App::command_state(CommandId id) const {
  return routes_.command_state(id, command_context());
}

CommandStates App::command_states() const {
  // The context is built once here and shared by every id that is looked up.
  const CommandContext context = command_context();
  return CommandStates([&](CommandId id) { return routes_.command_state(id, context); });
}

CommandId App::tool_command() const {
  // One tool is in hand at a time (see tool_taken).
  for (const auto& feature : features_)
    if (CommandId tool = feature->tool_command()) return tool;
  // 0 means no tool is in hand; ui_modes tests against it.
  return 0;
}

UiModes App::ui_modes() const {
  UiModes modes;
  modes.prompt_open = prompt_.has_value();
  modes.tool_active = tool_command() != 0;
  if (auto index = active_index())
    modes.active_tab_needs_password = tabs_[*index]->load_state == LoadState::NeedsPassword;
  // Features fill in their own flags after App's three.
  for (const auto& feature : features_) feature->fill_modes(modes);
  return modes;
}

void App::run_command(CommandId id) {
  // For commands that ask for it, text being edited is committed before the command runs, so the
  // command sees that text.
  if (commits_live_edit_first(id))
    for (const auto& feature : features_) feature->commit_live_edit();
  const CommandContext context = command_context();
  // A disabled command is dropped without a word, unless it is one that explains a missing
  // selection. Commands from menus, keys and bar clicks all pass this check.
  if (!routes_.command_state(id, context).enabled && !explains_missing_selection(id, context))
    return;
  routes_.run_command(id);
}

void App::close_tab_asking(size_t index) {
  // The tab is remembered by its document id. If that tab is gone once the question is answered,
  // nothing is closed.
  const DocId doc = tabs_[index]->doc_id;
  // An unchanged tab closes without asking; a changed tab closes only on a yes.
  if (tabs_[index]->changed && !host_.ask_yes_no(confirm_discard_text(1))) return;
  // The question ran a nested event loop: find the tab again.
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i]->doc_id == doc) return close_tab(i);
}

// ---- keys and text ------------------------------------------------------------------------

void App::key_pressed(const KeyInput& input) {
  // Decoding depends on the current modes, so the same key can turn into a different action while
  // a prompt is open, a tool is in hand or the tab needs a password.
  const KeyAction action = decode_key(input, ui_modes());
  // The commit comes before the action, so the action sees the edited text.
  if (action.commit_text_edit_first)
    for (const auto& feature : features_) feature->commit_live_edit();
  routes_.run_key(action);
}

void App::text_typed(std::u16string_view text) {
  // An open prompt takes all typed text; features see none of it.
  if (prompt_) {
    prompt_->type_text(text);
    return host_.invalidate();
  }
  // Features are offered the text in order, and the first that takes it ends the search. Text that
  // no feature takes is dropped.
  for (const auto& feature : features_)
    if (feature->take_text(text)) return;
}

void App::composition_changed(std::u16string_view text, int cursor) {
  // A prompt shows only committed text.
  if (prompt_) return;
  // As with typed text, the first feature that takes the composition ends the search.
  for (const auto& feature : features_)
    if (feature->take_composition(text, cursor)) return;
}

// ---- prompts ------------------------------------------------------------------------------

void App::open_prompt(Prompt prompt) {
  // Replaces any prompt already open and switches text input on, so typed characters arrive.
  prompt_ = std::move(prompt);
  host_.set_text_input(true);
  host_.invalidate();
}

void App::close_prompt() {
  prompt_.reset();
  // The find bar under the prompt still takes what is typed.
  host_.set_text_input(ui_modes().find_bar_open);
  host_.invalidate();
}

void App::submit_open_prompt() {
  if (!prompt_) return;
  // The page count and path are passed only while the prompt's document still has a tab; otherwise
  // submit_prompt gets nothing.
  std::optional<PromptDocument> document;
  if (Tab* tab = tab_by_doc(prompt_->doc))
    document = PromptDocument{tab->view.page_count(), tab->path};
  PromptOutcome outcome = submit_prompt(*prompt_, document);
  // A refused entry leaves the prompt open so it can be corrected.
  if (std::holds_alternative<PromptRefused>(outcome)) return host_.invalidate();
  close_prompt();
  // Closing before routing the answer means a handler that opens a new prompt does not have that
  // prompt closed straight away.
  if (auto* answer = std::get_if<PromptAnswer>(&outcome)) routes_.take_answer(*answer);
}

// ---- menus and drops ----------------------------------------------------------------------

void App::context_menu(double x, double y) {
  // No context menu appears while a modal prompt is open.
  if (prompt_) return;
  // A right click on a tab makes the menu apply to that tab.
  const HoverRegion region = hit_test(bar_scene(*this, client_width_, client_height_), x, y);
  // The index is checked against tabs_, so a hit beyond the last tab activates nothing.
  if (region.kind == HoverKind::Tab && region.index < tabs_.size()) activate_tab(region.index);
  // That tab waits for its password and asks for it now: no menu over the prompt.
  if (prompt_) return;
  // A feature that shows its own menu at this spot takes the click, and App's menu is not shown.
  for (const auto& feature : features_)
    if (feature->context_menu(x, y, region)) return host_.invalidate();
  // The menu is built from the current command states, and a chosen command still passes
  // run_command's checks.
  if (auto chosen = host_.show_menu(build_context_menu(command_states()), x, y))
    run_command(*chosen);
}

void App::run_bar_action(const BarAction& action, double x, double y) {
  switch (action.kind) {
    case BarAction::Kind::ActivateTab: activate_tab(action.tab); break;
    case BarAction::Kind::CloseTab: close_tab_asking(action.tab); break;
    case BarAction::Kind::RunCommand: run_command(action.command); break;
    case BarAction::Kind::OpenMenu: context_menu(x, y); break;
    case BarAction::Kind::None: break;
  }
  // Tabs may have moved under the pointer.
  bar_hover(bar_state_, hit_test(bar_scene(*this, client_width_, client_height_), x, y));
}

bool App::may_close_window() {
  // Counts the changed tabs so the question can say how many would be lost; with none, the window
  // closes without asking.
  const auto changed = static_cast<size_t>(
      std::count_if(tabs_.begin(), tabs_.end(), [](const auto& tab) { return tab->changed; }));
  return changed == 0 || host_.ask_yes_no(confirm_discard_text(changed));
}

void App::files_handed_over(const std::vector<std::filesystem::path>& paths) {
  // An empty hand-over leaves an open prompt in place.
  if (paths.empty()) return;
  // The prompt belonged to what was in front; the new documents come to the front now.
  if (prompt_) close_prompt();
  for (const auto& path : paths) open_file(path);
}

void App::files_dropped(const std::vector<std::filesystem::path>& paths) {
  // Dropped files also bring the window to the front, unlike files handed over by other means.
  files_handed_over(paths);
  host_.bring_to_front();
}

// ---- the pointer --------------------------------------------------------------------------

void App::pointer_pressed(double x, double y) {
  if (prompt_) return;  // the prompt is modal
  const BarScene scene = bar_scene(*this, client_width_, client_height_);
  // The page stays empty unless the press falls in a pane.
  PointerPress press{x, y, hit_test(scene, x, y), std::nullopt};
  // bar_press returns only tab presses, which act at once; other bar elements are remembered and
  // act on release.
  if (auto pressed = bar_press(bar_state_, press.region)) {
    run_bar_action(bar_click(*pressed, scene), x, y);
    return host_.invalidate();
  }
  if (press.region.kind == HoverKind::Pane) {
    // A press in a pane that misses every page does nothing more.
    press.page = page_point(x, y, false);
    if (!press.page) return host_.invalidate();
    // Pressing a page in an inactive pane first activates its tab, so features act on the tab in
    // front.
    if (press.page->tab != active_index()) activate_tab(press.page->tab);
  }
  for (const auto& feature : features_) {
    // The first feature that returns a gesture owns the pointer until release or cancel; features
    // after it are not asked.
    if (auto gesture = feature->press(press)) {
      gesture_ = std::move(gesture);
      gesture_->begin(x, y);
      break;
    }
  }
  host_.invalidate();
}

void App::pointer_left() {
  if (bar_leave(bar_state_)) host_.invalidate();
}

void App::pointer_moved(double x, double y, bool left_button_held) {
  // A move with the button up means the release was missed, so the gesture is cancelled before
  // anything else.
  if (!left_button_held && gesture_) pointer_cancelled();
  // While a gesture is live it takes every move, and the bars see no hover changes.
  if (gesture_) {
    gesture_->move(x, y);
    return host_.invalidate();
  }
  // Repaints only when the hovered bar region has actually changed.
  if (bar_hover(bar_state_, hit_test(bar_scene(*this, client_width_, client_height_), x, y)))
    host_.invalidate();
}

void App::pointer_released(double x, double y) {
  // Out of App first: ending may open a dialog or a document.
  if (auto gesture = std::move(gesture_)) gesture->end(x, y);
  const BarScene scene = bar_scene(*this, client_width_, client_height_);
  // A bar action runs only when the release lands on the same element as the press.
  if (auto region = bar_release(bar_state_, hit_test(scene, x, y)))
    run_bar_action(bar_click(*region, scene), x, y);
  host_.invalidate();
}

void App::pointer_cancelled() {
  // As at release, the gesture is moved out first, so cancel runs with gesture_ already empty.
  if (auto gesture = std::move(gesture_)) gesture->cancel();
  host_.invalidate();
}

void App::page_clicked(const PagePoint& point) {
  // The first feature that handles the click ends the search.
  for (const auto& feature : features_)
    if (feature->click(point)) return;
}

void App::tool_taken(const Feature& by) {
  // Every other feature puts its tool down, which keeps at most one tool in hand; tool_command
  // depends on this.
  for (const auto& feature : features_)
    if (feature.get() != &by) feature->put_down_tool();
}

void App::pointer_double_clicked(double x, double y) {
  if (prompt_) return;
  // A double click off every page does nothing, not even a repaint.
  if (auto point = page_point(x, y, false)) {
    for (const auto& feature : features_)
      if (feature->double_click(*point)) break;
    host_.invalidate();
  }
}

Cursor App::cursor_at(double x, double y) const {
  if (prompt_) return Cursor::Arrow;
  // A gesture in progress chooses the cursor anywhere, even off the page.
  if (gesture_) return gesture_->cursor();
  const auto point = page_point(x, y, false);
  if (!point) return Cursor::Arrow;
  for (const auto& feature : features_)
    if (auto cursor = feature->hover_cursor(*point)) return *cursor;
  return Cursor::Arrow;
}

}  // namespace brisvel
