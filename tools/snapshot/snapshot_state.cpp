/*
 * Writes the app's state as "label: value" lines, which the snapshot tool prints with
 * --print-state, and reads "cmd:N" actions. snapshot_state looks up the active tab and each
 * feature through app.feature<T>(). It writes a line only where that feature exists and its state
 * applies, while tab_count, active_tab, panes, toast and prompt are always present.
 * command_of_action accepts only whole decimal numbers within kFirstCommand..kLastCommand.
 */
#include "snapshot_state.h"

#include <charconv>
#include <cstdio>

#include "app/app.h"
#include "app/features/compare/compare_feature.h"
#include "app/features/find/find_feature.h"
#include "app/features/presentation/presentation_feature.h"
#include "app/features/forms/forms_feature.h"
#include "app/features/side_panel/side_panel_feature.h"
#include "app/features/start/start_feature.h"
#include "app/features/text_edit/text_edit_feature.h"
#include "unicode/unicode.h"
#include "text/find_state.h"

namespace brisvel {
namespace {

// The names match the --view values. "?" is returned for a value outside the enumeration.
const char* view_mode_name(ViewMode mode) {
  switch (mode) {
    case ViewMode::Continuous: return "continuous";
    case ViewMode::TwoPages: return "two";
    case ViewMode::SinglePage: return "single";
  }
  return "?";
}

// `label` is the state line's stable name with its ": ".
void line(std::string& out, const char* label, const std::string& value) {
  out += label;
  out += value;
  out += '\n';
}

}  // namespace

std::string snapshot_state(App& app) {
  std::string out;
  const Tab* tab = app.active_tab();
  line(out, "tab_count: ", std::to_string(app.tabs().size()));
  line(out, "active_tab: ", tab ? tab->title : "");
  // Shown only on the start screen, when no tab is open; it counts the cards shown there.
  if (const StartFeature* start = app.feature<StartFeature>(); start && app.tabs().empty())
    line(out, "start: ", std::to_string(start->shown_cards()));
  // The page count is printed even for a tab that has not finished loading.
  if (tab) line(out, "pages: ", std::to_string(tab->view.page_count()));
  if (tab && tab->load_state == LoadState::Ready) {
    // In degrees, as a PDF's /Rotate spells them.
    std::string turns;
    // Rotations are stored as quarter turns, so {0, 1, 3} prints "0,90,270".
    for (uint8_t quarter : tab->rotations)
      turns += (turns.empty() ? "" : ",") + std::to_string(quarter * 90);
    line(out, "rotation: ", turns);
  }
  if (tab && tab->load_state == LoadState::Ready) {
    // The current page is stored from 0 and printed from 1.
    line(out, "current_page: ", std::to_string(tab->view.current_page + 1));
    char zoom[32];
    // A zoom of 1.25 prints "125%"; %.0f rounds to a whole percent.
    std::snprintf(zoom, sizeof zoom, "%.0f%%", double(tab->view.zoom) * 100);
    line(out, "zoom: ", zoom);
    line(out, "view_mode: ", view_mode_name(tab->view.view_mode));
    if (const SidePanelFeature* panel = app.feature<SidePanelFeature>()) {
      // The panel counts as open when its area has width; the mode then picks thumbnails or
      // bookmarks.
      const bool shown = app.side_panel_area().w > 0;
      line(out, "panel: ",
           !shown ? "closed"
                  : panel->mode() == SidePanelMode::Pages ? "thumbnails" : "bookmarks");
      line(out, "bookmarks: ", std::to_string(panel->shown_bookmarks()));
    }
  }
  // Printed only while the find bar is open, with the counter for the active document.
  if (const FindFeature* find = app.feature<FindFeature>(); find && find->bar_open())
    line(out, "find: ",
         counter_text(find->state(), tab ? std::optional<DocId>(tab->doc_id) : std::nullopt));
  line(out, "panes: ", std::to_string(app.panes().size()));
  if (const PresentationFeature* screen = app.feature<PresentationFeature>()) {
    line(out, "presentation: ", screen->mode() == ScreenMode::Presentation ? "on" : "off");
    line(out, "fullscreen: ", screen->mode() == ScreenMode::FullScreen ? "on" : "off");
  }
  // Printed only when changed_words has a value, as first/second.
  if (const CompareFeature* compare = app.feature<CompareFeature>())
    if (const auto words = compare->changed_words())
      line(out, "compare: ", std::to_string(words->first) + "/" + std::to_string(words->second));
  if (const FormsFeature* forms = app.feature<FormsFeature>())
    if (const auto& focus = forms->focus(); focus && tab && focus->doc == tab->doc_id)
      line(out, "field: ", focus->name + "=" + focus->value);
  if (const TextEditFeature* text_edit = app.feature<TextEditFeature>())
    if (const TextEditBuffer* edit = text_edit->edit()) {
      // Paragraph breaks shown as "\n", so the state stays one line each.
      std::string text;
      for (char c : to_utf8(edit->text())) {
        if (c == '\n')
          text += "\\n";
        else
          text += c;
      }
      line(out, "edit: ", text);
      // The caret is printed as edit->caret() gives it.
      line(out, "edit_caret: ", std::to_string(edit->caret()));
      if (!text_edit->composition().empty())
        line(out, "edit_compose: ", utf8_from_utf16(text_edit->composition()));
    }
  // The toast line is always present and empty when there is no toast.
  line(out, "toast: ", app.toast() ? *app.toast() : "");
  if (const auto& prompt = app.prompt()) {
    line(out, "prompt: ", prompt->title);
    line(out, "prompt_text: ",
         prompt->masked ? std::string(prompt->input.size(), '*') : prompt->input_utf8());
  } else {
    // Without a prompt the line is still written, empty, so the line set stays the same.
    line(out, "prompt: ", "");
  }
  return out;
}

// "cmd:12" gives 12 when 12 lies within the command range. "cmd:", "cmd:12x" and a missing prefix
// give nothing, because every character after the prefix must be consumed.
std::optional<CommandId> command_of_action(std::string_view action) {
  constexpr std::string_view kPrefix = "cmd:";
  if (!action.starts_with(kPrefix)) return std::nullopt;
  const std::string_view digits = action.substr(kPrefix.size());
  CommandId id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
    return std::nullopt;
  if (id < kFirstCommand || id > kLastCommand) return std::nullopt;
  return id;
}

}  // namespace brisvel
