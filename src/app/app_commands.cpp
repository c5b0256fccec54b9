// Commands, keys, menus, prompts and tool runs: how user actions become App
// changes and engine requests.
#include <algorithm>

#include "app/app.h"
#include "app/bar_paint.h"
#include "app/menu_model.h"
#include "i18n/tr.h"
#include "view/navigation.h"
#include "view/scroll_input.h"
#include "view/view_layout.h"

namespace brisvel {
namespace {

// Returns the name and version line that opens the About box's text.
std::string brisvel_version_text() { return "brisvel 1.1.0"; }

}  // namespace

// Gathers what the command rules read of App. tab_count is always set; the remaining fields are
// filled only when a tab is active, so with no tabs they keep CommandContext's defaults.
// text_selected needs a Ready tab as well as an active selection.
CommandContext App::command_context() const {
  CommandContext context;
  context.tab_count = tabs_.size();
  if (auto index = active_index()) {
    const Tab& tab = *tabs_[*index];
    context.active_ready = tab.load_state == LoadState::Ready;
    context.undo_depth = tab.undo_depth;
    context.view_mode = tab.view.view_mode;
    context.zoom_mode = tab.view.zoom_mode;
    context.text_selected = tab.load_state == LoadState::Ready && tab.text.selection.active;
  }
  // Maps the tool in hand to the command that toggles it, so that command can show as checked;
  // Tool::None leaves tool_command at its default.
  switch (tool_) {
    case Tool::Pen: context.tool_command = command::kPen; break;
    case Tool::Rectangle: context.tool_command = command::kRectangle; break;
    case Tool::Ellipse: context.tool_command = command::kEllipse; break;
    case Tool::Note: context.tool_command = command::kNote; break;
    case Tool::None: break;
  }
  return context;
}

// The modes decode_key reads to decide what a key means. pending_selection is true when any tab,
// active or not, holds an active selection, matching ClearPending in key_pressed, which resets the
// selection of every tab.
UiModes App::ui_modes() const {
  UiModes modes;
  modes.prompt_open = prompt_.has_value();
  modes.find_bar_open = find_.query.has_value();
  modes.tool_active = tool_ != Tool::None;
  modes.pending_selection = std::any_of(tabs_.begin(), tabs_.end(), [](const auto& tab) {
    return tab->text.selection.active;
  });
  if (auto index = active_index())
    modes.active_tab_needs_password = tabs_[*index]->load_state == LoadState::NeedsPassword;
  return modes;
}

// The one gate used by keys, menus and toolbar actions: a disabled command is dropped without
// feedback. Window-route commands go through host dialogs or close tabs; every other command acts
// on the active tab or on App's own state.
void App::run_command(CommandId id) {
  if (!command_state(id, command_context()).enabled) return;
  if (command_route(id) == CommandRoute::Window)
    run_window_command(id);
  else
    execute_command(id);
}

// Each case either returns the void result of a helper or does its work inline and returns.
// markup_selection's argument picks the markup: 0 highlight, 1 underline, 2 strikethrough.
void App::execute_command(CommandId id) {
  auto index = active_index();
  switch (id) {
    case command::kContinuous:
      return set_view_mode(ViewMode::Continuous);
    case command::kSinglePage:
      return set_view_mode(ViewMode::SinglePage);
    case command::kTwoPages:
      return set_view_mode(ViewMode::TwoPages);
    case command::kZoomIn:
      return zoom_active(true);
    case command::kZoomOut:
      return zoom_active(false);
    case command::kFitWidth:
      return set_zoom(ZoomChoice::FitWidth);
    case command::kFitPage:
      return set_zoom(ZoomChoice::FitPage);
    case command::kActualSize:
      return set_zoom(ZoomChoice::ActualSize);
    case command::kFind:
      return open_find_bar();
    case command::kCopy:
      return copy_selection();
    case command::kHighlight:
      return markup_selection(0);
    case command::kUnderline:
      return markup_selection(1);
    case command::kStrikethrough:
      return markup_selection(2);
    case command::kPen:
      return set_tool(Tool::Pen);
    case command::kRectangle:
      return set_tool(Tool::Rectangle);
    case command::kEllipse:
      return set_tool(Tool::Ellipse);
    case command::kNote:
      return set_tool(Tool::Note);
    case command::kUndo:
      // The engine performs the undo; its DocumentChanged event then updates undo_depth, drops
      // stale text and bitmaps and repaints.
      if (Tab* tab = active_tab()) queue_->push(Undo{tab->doc_id});
      return;
    case command::kNextTab:
      // Wraps around: with 3 tabs and index 2, (2 + 1) % 3 = 0 activates the first tab.
      if (index) activate_tab((*index + 1) % tabs_.size());
      return;
    case command::kPreviousTab:
      // tabs_.size() is added before subtracting so index 0 cannot underflow the unsigned value:
      // with 3 tabs, (0 + 3 - 1) % 3 = 2, the last tab.
      if (index) activate_tab((*index + tabs_.size() - 1) % tabs_.size());
      return;
    default:
      return;
  }
}

void App::run_window_command(CommandId id) {
  switch (id) {
    case command::kOpen:
      // Each chosen path opens in its own tab, or activates the tab already showing it; cancelling
      // the dialog opens nothing.
      for (const auto& path : host_.ask_open_files(open_dialog_setup(id))) open_file(path);
      return;
    case command::kCloseTab:
      if (auto index = active_index()) close_tab_asking(*index);
      return;
    case command::kAbout:
      host_.show_information(std::string(tr("brisvel 정보", "About brisvel")),
                             brisvel_version_text() + "\n\n" + std::string(tr("", "")) +
                                 "\n\nRadovaDUV\n\nPDFium (BSD-3-Clause, Apache-2.0)");
      return;
    // Only a Ready tab can be saved. The output is stored in pending_output_ and run_output_step
    // asks for the path; the SaveAs job starts with an empty path that with_output_path fills in,
    // and the written file replaces the tab.
    case command::kSaveAs: {
      Tab* tab = active_tab();
      if (!tab || tab->load_state != LoadState::Ready) return;
      PendingOutput output;
      output.doc = tab->doc_id;
      output.proposed = output_path(tab->path, tr("수정", "edited"));
      output.extension = "pdf";
      output.open_result = true;
      output.replace_tab = true;
      output.job = SaveAs{tab->doc_id, {}};
      pending_output_ = std::move(output);
      return run_output_step();
    }
    case command::kOutputStep:
      return run_output_step();
    default:
      return;
  }
}

// An unsaved tab is closed only when the user agrees to discard its changes.
void App::close_tab_asking(size_t index) {
  const DocId doc = tabs_[index]->doc_id;
  if (tabs_[index]->changed && !host_.ask_yes_no(confirm_discard_text(1))) return;
  // The question ran a nested event loop: find the tab again.
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i]->doc_id == doc) return close_tab(i);
}

// The pending output is moved out and reset first, so it is consumed whether the dialog is
// cancelled, the tab has closed meanwhile, or the job starts. The tab's edits count at this moment
// goes into the JobContext; on_tool_finished compares it later to see whether the tab was edited
// while the job ran.
void App::run_output_step() {
  if (!pending_output_) return;
  PendingOutput output = std::move(*pending_output_);
  pending_output_.reset();
  const auto path = host_.ask_output_path(output_dialog_setup(output));
  if (!path) return;
  Tab* tab = tab_by_doc(output.doc);
  if (!tab) return;
  const JobContext context{output.open_result, output.replace_tab, output.doc, tab->edits};
  run_tool(with_output_path(std::move(output.job), *path), context);
}

// Job ids start at 1, by pre-increment from 0. The context waits in jobs_ until a ToolFinished
// with the same id arrives, and the "working" toast stays until the outcome replaces it.
void App::run_tool(ToolJob job, JobContext context) {
  const JobId id = ++next_job_id_;
  jobs_[id] = context;
  queue_->push(RunTool{std::move(job), id});
  show_toast(std::string(tr("작업 중…", "Working…")));
}

void App::on_tool_finished(ToolFinished& event) {
  // Unknown ids are ignored. The context is copied out before its entry is erased.
  auto found = jobs_.find(event.job_id);
  if (found == jobs_.end()) return;
  const JobContext context = found->second;
  jobs_.erase(found);
  // A Message result is a failure and is shown as it is; any other result is the list of written
  // files.
  if (auto* failure = std::get_if<Message>(&event.result)) return show_toast(*failure);
  const auto& files = std::get<std::vector<std::filesystem::path>>(event.result);
  const std::string saved(tr("저장했습니다", "Saved"));
  // No file means the job printed. Several files report only the first name with the count, for
  // example "Saved: part-1.pdf (3)", and never open.
  if (files.empty()) return show_toast(std::string(tr("인쇄를 보냈습니다", "Sent to the printer")));
  if (files.size() > 1) {
    show_toast(saved + ": " + files.front().filename().string() + " (" +
               std::to_string(files.size()) + ")");
    return;
  }
  show_toast(saved + ": " + files.front().filename().string());
  // Only a single written file can open, and only when the job asked for it.
  if (!context.open_result) return;
  Tab* source = tab_by_doc(context.doc);
  // A tab edited while the job ran keeps those edits: the result opens beside it.
  const bool replace = context.replace_tab && source && source->edits == context.edits;
  // A replacing tab keeps the old tab's remembered page; a result opened beside it starts at page
  // 0.
  const std::optional<uint32_t> page =
      replace ? std::optional<uint32_t>(source->remembered_page()) : std::optional<uint32_t>(0);
  // The active document is noted before open_file, which activates the new tab. Doc ids start at
  // 1, so 0 here means that no tab was active.
  const DocId keep_active = active_tab() ? active_tab()->doc_id : 0;
  const bool source_was_active = source && keep_active == context.doc;
  open_file(files.front(), page);
  if (!replace) return;
  const DocId opened = tabs_.back()->doc_id;
  // The source is found again by doc id, because indexes have shifted since open_file added a tab.
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i]->doc_id == context.doc) {
      close_tab(i);
      break;
    }
  // The copy takes the old tab's place as the active one when that was active.
  const DocId wanted = source_was_active ? opened : keep_active;
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i]->doc_id == wanted) activate_tab(i);
}

// The engine reports an edit or an undo. Every report bumps edits, which on_tool_finished compares
// with a job's snapshot, while changed is only ever set here, never cleared. The cached text and
// find hits of the page are dropped. A single changed page has only its bitmap marked changed; new
// page sizes replace the sizes and drop every bitmap; otherwise every page is marked changed.
void App::on_document_changed(DocumentChanged& event) {
  Tab* tab = tab_by_doc(event.doc);
  if (!tab) return;
  tab->undo_depth = event.undo_depth;
  if (event.changed) tab->changed = true;
  ++tab->edits;
  drop_page_texts(tab->text, event.page);
  drop_page_hits(find_, event.doc, event.page);
  if (event.page) {
    const uint32_t page = *event.page;
    render_state_.pages_changed(tab->bitmaps, std::span<const uint32_t>(&page, 1));
  } else if (event.page_sizes) {
    tab->view.page_sizes = std::move(*event.page_sizes);
    tab->bitmaps.clear();
  } else {
    render_state_.all_pages_changed(tab->bitmaps);
  }
  // A non-empty query is searched again so its hits follow the new text.
  if (find_.query && !find_.query->empty()) start_search();
}

// ---- keys and text ------------------------------------------------------------------------

void App::key_pressed(const KeyInput& input) {
  // decode_key turns the key into one action according to the current modes: prompt, find bar,
  // tool and pending selection.
  const KeyAction action = decode_key(input, ui_modes());
  switch (action.kind) {
    case KeyActionKind::Command:
      return run_command(action.command);
    case KeyActionKind::PromptText:
      return text_typed(action.text);
    case KeyActionKind::FindText:
      return edit_find_query(action.text, false);
    case KeyActionKind::FindBackspace:
      return edit_find_query({}, true);
    case KeyActionKind::FindPaste: {
      // Only the clipboard's first line is pasted into the query, cut to 200 UTF-16 units;
      // edit_find_query then drops control characters and caps the query at 200 code points.
      std::u16string line = host_.clipboard_text();
      line = line.substr(0, line.find_first_of(u"\r\n"));
      return edit_find_query(line.substr(0, 200), false);
    }
    case KeyActionKind::FindNext:
      return find_step_hit(+1);
    case KeyActionKind::FindPrevious:
      return find_step_hit(-1);
    case KeyActionKind::FindClose:
      return close_find_bar();
    case KeyActionKind::LeaveTool:
      // Leaving the tool also drops any stroke still being drawn.
      tool_ = Tool::None;
      stroke_.reset();
      host_.invalidate();
      return;
    case KeyActionKind::ClearPending:
      for (auto& tab : tabs_) tab->text.selection = TextSelection{};
      host_.invalidate();
      return;
    case KeyActionKind::PromptBackspace:
      if (prompt_) prompt_->backspace();
      host_.invalidate();
      return;
    case KeyActionKind::PromptPaste:
      if (prompt_) prompt_->paste(host_.clipboard_text());
      host_.invalidate();
      return;
    case KeyActionKind::PromptSubmit:
      return submit_open_prompt();
    case KeyActionKind::PromptCancel:
      return close_prompt();
    case KeyActionKind::OpenPasswordPrompt:
      // The password prompt opens only for an active tab still waiting for its password, and it is
      // told whether a password was already tried.
      if (Tab* tab = active_tab(); tab && tab->load_state == LoadState::NeedsPassword)
        open_prompt(make_password_prompt(tab->doc_id, tab->title, tab->password_tried));
      return;
    case KeyActionKind::Scroll:
      return scroll_key(action.scroll);
    default:
      return;
  }
}

void App::text_typed(std::u16string_view text) {
  // With no prompt open, typed text goes to the find query, which ignores it when the find bar is
  // closed.
  if (!prompt_) return edit_find_query(text, false);
  prompt_->type_text(text);
  host_.invalidate();
}

void App::scroll_key(ScrollKey key) {
  // change_active_view hands the active tab's view and its viewport to the lambda.
  change_active_view(
      [&](TabView& view, const Viewport& viewport) { scroll_by_key(view, viewport, key); });
}

void App::zoom_active(bool zoom_in) {
  change_active_view(
      [&](TabView& view, const Viewport& viewport) { zoom_step(view, viewport, zoom_in); });
}

// ---- prompts ------------------------------------------------------------------------------

void App::open_prompt(Prompt prompt) {
  prompt_ = std::move(prompt);
  // The prompt and the find bar share the host's text input; opening a prompt turns it on.
  host_.set_text_input(true);
  host_.invalidate();
}

void App::close_prompt() {
  prompt_.reset();
  host_.set_text_input(false);
  host_.invalidate();
}

// The prompt closes only when submit_prompt accepts the input: PromptRefused keeps it open and
// just repaints. The document is passed only while the prompt's tab still exists.
void App::submit_open_prompt() {
  if (!prompt_) return;
  std::optional<PromptDocument> document;
  if (Tab* tab = tab_by_doc(prompt_->doc))
    document = PromptDocument{tab->view.page_count(), tab->path};
  PromptOutcome outcome = submit_prompt(*prompt_, document);
  if (std::holds_alternative<PromptRefused>(outcome)) return host_.invalidate();
  close_prompt();
  // After closing, a password retries the open, note text becomes a Note annotation at the chosen
  // page point, and an output choice resumes the output step.
  if (auto* password = std::get_if<PromptPassword>(&outcome))
    return retry_open_with_password(password->doc, password->password);
  if (auto* note = std::get_if<PromptNoteText>(&outcome)) {
    queue_->push(AddAnnotation{note->doc, note->page, AnnotationKind::Note, 0, Rgb{255, 193, 7},
                               Note{note->at, note->text}});
    return;
  }
  if (auto* output = std::get_if<PromptOutput>(&outcome)) {
    pending_output_ = std::move(output->output);
    return run_output_step();
  }
}

// ---- menus and drops ----------------------------------------------------------------------

void App::context_menu(double x, double y) {
  // No context menu appears while a prompt is open.
  if (prompt_) return;
  // A right click on a tab makes the menu apply to that tab.
  const HoverRegion region = hit_test(bar_scene(*this, client_width_, client_height_), x, y);
  if (region.kind == HoverKind::Tab && region.index < tabs_.size()) activate_tab(region.index);
  // show_menu returns nothing when the menu is dismissed; a chosen command still passes
  // run_command's enabled check.
  if (auto chosen = host_.show_menu(build_context_menu(command_context()), x, y))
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
  // Unsaved tabs are counted so the question can say how many; with none, the window closes
  // without asking.
  const auto changed = static_cast<size_t>(
      std::count_if(tabs_.begin(), tabs_.end(), [](const auto& tab) { return tab->changed; }));
  return changed == 0 || host_.ask_yes_no(confirm_discard_text(changed));
}

void App::files_dropped(const std::vector<std::filesystem::path>& paths) {
  // Every dropped path opens, then the window comes to the front.
  for (const auto& path : paths) open_file(path);
  host_.bring_to_front();
}

}  // namespace brisvel
