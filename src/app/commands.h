// The numbered commands: what each is called, its shortcut text, who runs it,
// and when it is enabled or checked. Menus, keys and the toolbar all ask here,
// so a command greyed in one place is greyed everywhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "view/tab_view.h"

namespace brisvel {

using CommandId = uint32_t;

inline constexpr CommandId kFirstCommand = 1;
inline constexpr CommandId kLastCommand = 72;

namespace command {
inline constexpr CommandId kOpen = 1, kCloseTab = 2, kFind = 3, kCopy = 4, kContinuous = 5,
                           kSinglePage = 6, kTwoPages = 7, kZoomIn = 8, kZoomOut = 9,
                           kFitWidth = 10, kFitPage = 11, kActualSize = 12, kSideBySide = 13,
                           kScrollTogether = 14, kPresentation = 15, kFullScreen = 16,
                           kNextTab = 17, kPreviousTab = 18, kCheckUpdates = 19, kAbout = 20,
                           kPrint = 21, kThumbnails = 22, kBookmarks = 23, kExtract = 24,
                           kDelete = 25, kRotateRight = 26, kRotateLeft = 27, kRotate180 = 28,
                           kSplit = 29, kInsertPdf = 30, kMergeOpen = 31, kMergeFiles = 32,
                           kSaveJpg = 33, kSavePng = 34, kSaveText = 35, kHighlight = 36,
                           kUnderline = 37, kStrikethrough = 38, kPen = 39, kRectangle = 40,
                           kEllipse = 41, kNote = 42, kUndo = 43, kSaveAs = 44,
                           kOutputStep = 45, kNoAction = 46, kEditText = 47, kAddText = 48,
                           kInsertImage = 49, kPageNumbers = 50, kHeader = 51, kWatermark = 52,
                           kRecognizeText = 53, kMakeSmaller = 54, kAddPassword = 55,
                           kRemovePassword = 56, kCompare = 57, kNextDifference = 58,
                           kPreviousDifference = 59, kFontMenu = 60, kColourDialog = 61,
                           kRedact = 62, kSign = 63, kAddBookmark = 64, kRenameBookmark = 65,
                           kDeleteBookmark = 66, kCrop = 67, kFormFields = 68, kPageSize = 69,
                           kCropPopup = 70, kFormFieldPopup = 71, kSignaturePlaced = 72;
}  // namespace command

// Window: needs a dialog, a message box or the window itself. App: plain state
// changes and engine requests. None: 46 only.
enum class CommandRoute : uint8_t { None, App, Window };

// Which condition enables a command. The Ready* rules need the active tab's
// document to be Ready as well as their own condition: a selection or undo
// depth left over on a tab that is still opening enables nothing.
enum class EnableRule : uint8_t {
  Always,
  TabExists,
  Ready,
  ReadyWithSelection,
  ReadyWithUndo,
  ReadyWithComparison,
  SideBySideOrTwoTabs,
  SideBySide,
  Internal,  // posted by the program itself; its handler checks its own state
  Never,
};

enum class CheckRule : uint8_t {
  None,
  ViewContinuous,
  ViewSinglePage,
  ViewTwoPages,
  FitWidth,
  FitPage,
  SideBySide,
  ScrollTogether,
  NotNormalWindow,
  Thumbnails,
  Bookmarks,
  ActiveTool,  // checked while the current tool is the one this command picks
};

struct CommandInfo {
  CommandId id = 0;
  std::string_view korean, english;  // empty for commands no menu shows
  std::string_view shortcut;         // as the menu shows it; empty when none
  CommandRoute route = CommandRoute::None;
  EnableRule enable = EnableRule::Never;
  CheckRule check = CheckRule::None;
};

// What the rules read. App fills what its tabs and the tool in hand tell
// before a menu opens and before a key, toolbar press or menu choice runs a
// command. The fields marked "its feature" are filled by the feature that
// runs a command whose rule reads them, in the state it gives with the
// command (FeatureRoutes::on_command); App leaves them as they are here.
// Permission bits grey nothing: a restricted document keeps its items, and
// choosing one says why ("restricted by a password") instead of leaving the
// user guessing.
struct CommandContext {
  size_t tab_count = 0;
  bool active_ready = false;  // an active tab exists and its document is Ready
  bool text_selected = false;  // in the active tab
  uint32_t undo_depth = 0;    // of the active document
  bool comparison_shown = false;  // its feature
  bool side_by_side = false;      // its feature
  bool scroll_together = false;   // its feature
  ViewMode view_mode = ViewMode::Continuous;  // of the active tab
  ZoomMode zoom_mode = ZoomMode::FitWidth;
  bool thumbnails_shown = false, bookmarks_shown = false;  // its feature
  CommandId tool_command = 0;      // the command of the current tool; 0 = no tool
  bool window_not_normal = false;  // full screen or presentation; its feature
};

struct CommandState {
  bool enabled = false;
  bool checked = false;
  friend bool operator==(const CommandState&, const CommandState&) = default;
};

// Ids 1..72 in order.
std::span<const CommandInfo> command_table();
// Null outside 1..72.
const CommandInfo* command_info(CommandId id);

CommandRoute command_route(CommandId id);
// A command whose feature is not written yet: shown and routed, never enabled.
bool command_built(CommandId id);
// What menus, keys and the toolbar obey: never enabled before its feature exists.
CommandState command_state(CommandId id, const CommandContext& context);
// The rules alone, as if every feature existed.
CommandState rule_state(CommandId id, const CommandContext& context);

// Every command's state at one moment, by id: what a menu or the toolbar shows.
class CommandStates {
 public:
  CommandStates() = default;  // nothing enabled
  explicit CommandStates(const std::function<CommandState(CommandId)>& state_of);
  // Nothing enabled outside 1..72.
  CommandState operator[](CommandId id) const;

 private:
  std::array<CommandState, kLastCommand> states_{};
};
// command_state of every command on one context: the table's rules alone.
CommandStates table_states(const CommandContext& context);

// A command arriving from outside the key and menu paths (the window's own
// posted commands after a drag): 1..72 except the output step and 46.
bool accepts_posted_command(CommandId id);
// Every command but the live text editor's own font and colour choices first
// ends an open live text edit with commit.
bool commits_live_edit_first(CommandId id);

// The label in the UI language; empty for commands no menu shows.
std::string command_label(CommandId id);

// The unsaved-changes question: one document, or "(n)" for several.
std::string confirm_discard_text(size_t count);

// A file-type filter of the open and save dialogs. The patterns spell both
// cases because the Linux dialogs match names case-sensitively.
struct FileFilter {
  std::string label;
  std::string patterns;  // space-separated globs
  // "PDF documents (*.[pP][dD][fF])", the form the Qt dialogs take.
  std::string qt_filter() const;
};

FileFilter pdf_filter();
FileFilter all_files_filter();
FileFilter image_filter();
FileFilter text_filter();

// The open dialogs of commands 1 and 32 (several files), 30 (one PDF) and 49
// (one image).
struct OpenDialogSetup {
  bool multiple = false;
  std::vector<FileFilter> filters;
};
OpenDialogSetup open_dialog_setup(CommandId id);

}  // namespace brisvel
