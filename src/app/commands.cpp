/*
 * Holds the fixed table of commands and derives each command's enabled and checked state from an
 * EnableRule and a CheckRule evaluated against a CommandContext. Each row gives the command's id,
 * Korean and English labels, shortcut text, route and rules. command_state gates rule_state
 * through command_built, and CommandStates caches one state per id so callers can index by id. The
 * rest maps ids to labels, dialog texts and file-dialog filters.
 */
#include "app/commands.h"

#include <algorithm>
#include <array>

#include "i18n/tr.h"

namespace brisvel {
namespace {

using R = CommandRoute;
using E = EnableRule;
using C = CheckRule;

// Row n must hold id n. command_info indexes by id - 1, so rows stay in id order with no gaps; for
// example, id 3 reads kCommands[2], Find. Rows with empty labels get no text from command_label.
constexpr std::array<CommandInfo, kLastCommand> kCommands{{
    {1, "열기…", "Open…", "Ctrl+O", R::Window, E::Always, C::None},
    {2, "탭 닫기", "Close tab", "Ctrl+W", R::Window, E::TabExists, C::None},
    {3, "찾기", "Find", "Ctrl+F", R::App, E::Ready, C::None},
    {4, "복사", "Copy", "Ctrl+C", R::App, E::ReadyWithSelection, C::None},
    {5, "이어서 보기", "Continuous scroll", "Ctrl+4", R::App, E::Ready, C::ViewContinuous},
    {6, "한 쪽씩 보기", "Single page", "Ctrl+5", R::App, E::Ready, C::ViewSinglePage},
    {7, "두 쪽씩 보기", "Two pages", "Ctrl+6", R::App, E::Ready, C::ViewTwoPages},
    {8, "확대", "Zoom in", "Ctrl++", R::App, E::Ready, C::None},
    {9, "축소", "Zoom out", "Ctrl+-", R::App, E::Ready, C::None},
    {10, "폭에 맞춤", "Fit width", "Ctrl+2", R::App, E::Ready, C::FitWidth},
    {11, "쪽에 맞춤", "Fit page", "Ctrl+0", R::App, E::Ready, C::FitPage},
    {12, "실제 크기 (100%)", "Actual size (100%)", "Ctrl+1", R::App, E::Ready, C::None},
    {13, "두 문서 나란히 보기", "View two documents side by side", "Ctrl+\\", R::App,
     E::SideBySideOrTwoTabs, C::SideBySide},
    {14, "함께 스크롤", "Scroll together", "", R::App, E::SideBySide, C::ScrollTogether},
    {15, "프레젠테이션", "Presentation", "F5", R::App, E::Ready, C::None},
    {16, "전체 화면", "Full screen", "F11", R::App, E::Always, C::NotNormalWindow},
    {17, "", "", "Ctrl+Tab", R::App, E::TabExists, C::None},
    {18, "", "", "Ctrl+Shift+Tab", R::App, E::TabExists, C::None},
    {19, "업데이트 확인", "Check for updates", "", R::Window, E::Always, C::None},
    {20, "brisvel 정보", "About brisvel", "", R::Window, E::Always, C::None},
    {21, "인쇄…", "Print…", "Ctrl+P", R::Window, E::Ready, C::None},
    {22, "쪽 썸네일", "Page thumbnails", "F4", R::App, E::Ready, C::Thumbnails},
    {23, "책갈피", "Bookmarks", "Shift+F4", R::App, E::Ready, C::Bookmarks},
    {24, "쪽 추출…", "Extract pages…", "", R::App, E::Ready, C::None},
    {25, "쪽 삭제…", "Delete pages…", "", R::App, E::Ready, C::None},
    {26, "오른쪽으로 90° 회전…", "Rotate 90° right…", "", R::App, E::Ready, C::None},
    {27, "왼쪽으로 90° 회전…", "Rotate 90° left…", "", R::App, E::Ready, C::None},
    {28, "180° 회전…", "Rotate 180°…", "", R::App, E::Ready, C::None},
    {29, "문서 나누기…", "Split document…", "", R::App, E::Ready, C::None},
    {30, "다른 PDF 삽입…", "Insert another PDF…", "", R::Window, E::Ready, C::None},
    {31, "열린 문서 모두 합치기…", "Merge all open documents…", "", R::Window, E::Ready, C::None},
    {32, "PDF 파일 합치기…", "Merge PDF files…", "", R::Window, E::Always, C::None},
    {33, "JPG 이미지로 저장…", "Save as JPG images…", "", R::App, E::Ready, C::None},
    {34, "PNG 이미지로 저장…", "Save as PNG images…", "", R::App, E::Ready, C::None},
    {35, "텍스트로 저장…", "Save as text…", "", R::App, E::Ready, C::None},
    {36, "형광펜", "Highlight", "H", R::App, E::ReadyWithSelection, C::None},
    {37, "밑줄", "Underline", "U", R::App, E::ReadyWithSelection, C::None},
    {38, "취소선", "Strikethrough", "K", R::App, E::ReadyWithSelection, C::None},
    {39, "펜", "Pen", "P", R::App, E::Ready, C::ActiveTool},
    {40, "사각형", "Rectangle", "R", R::App, E::Ready, C::ActiveTool},
    {41, "타원", "Ellipse", "E", R::App, E::Ready, C::ActiveTool},
    {42, "메모", "Note", "N", R::App, E::Ready, C::ActiveTool},
    {43, "되돌리기", "Undo", "Ctrl+Z", R::App, E::ReadyWithUndo, C::None},
    {44, "다른 이름으로 저장…", "Save as…", "Ctrl+S", R::Window, E::Ready, C::None},
    {45, "", "", "", R::Window, E::Internal, C::None},
    {46, "", "", "", R::None, E::Never, C::None},
    {47, "글자 고치기", "Edit text", "T", R::App, E::Ready, C::ActiveTool},
    {48, "글자 넣기", "Add text", "", R::App, E::Ready, C::ActiveTool},
    {49, "그림 넣기 (서명·도장)…", "Insert image (signature, stamp)…", "", R::Window, E::Ready,
     C::ActiveTool},
    {50, "쪽 번호 넣기…", "Add page numbers…", "", R::Window, E::Ready, C::None},
    {51, "머리글 넣기…", "Add a header…", "", R::App, E::Ready, C::None},
    {52, "워터마크 넣기…", "Add a watermark…", "", R::App, E::Ready, C::None},
    {53, "글자 인식 (OCR)", "Recognize text (OCR)", "", R::App, E::Ready, C::None},
    {54, "용량 줄이기…", "Make the file smaller…", "", R::Window, E::Ready, C::None},
    {55, "암호 걸기…", "Add a password…", "", R::App, E::Ready, C::None},
    {56, "암호 풀기…", "Remove the password…", "", R::Window, E::Ready, C::None},
    {57, "나란히 놓은 두 문서 비교", "Compare the two documents side by side", "", R::App, E::Ready,
     C::None},
    {58, "다음 다른 곳", "Next difference", "F7", R::App, E::ReadyWithComparison, C::None},
    {59, "이전 다른 곳", "Previous difference", "Shift+F7", R::App, E::ReadyWithComparison,
     C::None},
    {60, "", "", "", R::Window, E::Internal, C::None},
    {61, "", "", "", R::Window, E::Internal, C::None},
    {62, "내용 가리기", "Redact", "", R::App, E::Ready, C::ActiveTool},
    {63, "전자 서명 (인증서)…", "Sign with a certificate…", "", R::Window, E::Ready, C::None},
    {64, "이 쪽을 책갈피로 추가…", "Bookmark this page…", "", R::App, E::Ready, C::None},
    {65, "이름 바꾸기…", "Rename…", "", R::App, E::Ready, C::None},
    {66, "책갈피 지우기", "Delete bookmark", "", R::App, E::Ready, C::None},
    {67, "쪽 자르기", "Crop pages", "", R::App, E::Ready, C::ActiveTool},
    {68, "양식 칸 만들기", "Create form fields", "", R::App, E::Ready, C::ActiveTool},
    {69, "쪽 크기 바꾸기…", "Change page size…", "", R::Window, E::Ready, C::None},
    {70, "", "", "", R::Window, E::Internal, C::None},
    {71, "", "", "", R::Window, E::Internal, C::None},
    {72, "", "", "", R::Window, E::Internal, C::None},
}};

// The one place that says which features are still missing. A feature's work
// removes its ids here and nothing else changes: menus, keys and the toolbar
// follow command_state.
constexpr std::array<CommandId, 0> kNotBuilt{};

// Internal commands always count as enabled. The return after the switch is reached only for a
// value outside the enum.
bool enabled_by_rule(EnableRule rule, const CommandContext& c) {
  switch (rule) {
    case E::Always: return true;
    case E::TabExists: return c.tab_count > 0;
    case E::Ready: return c.active_ready;
    case E::ReadyWithSelection: return c.active_ready && c.text_selected;
    case E::ReadyWithUndo: return c.active_ready && c.undo_depth > 0;
    case E::ReadyWithComparison: return c.active_ready && c.comparison_shown;
    case E::SideBySideOrTwoTabs: return c.side_by_side || c.tab_count >= 2;
    case E::SideBySide: return c.side_by_side;
    case E::Internal: return true;
    case E::Never: return false;
  }
  return false;
}

// Takes the id because ActiveTool rows share one rule and only the row whose id equals
// tool_command is checked.
bool checked_by_rule(CheckRule rule, CommandId id, const CommandContext& c) {
  switch (rule) {
    case C::None: return false;
    // An arrangement or fit only shows for a document that has one.
    case C::ViewContinuous: return c.active_ready && c.view_mode == ViewMode::Continuous;
    case C::ViewSinglePage: return c.active_ready && c.view_mode == ViewMode::SinglePage;
    case C::ViewTwoPages: return c.active_ready && c.view_mode == ViewMode::TwoPages;
    case C::FitWidth: return c.active_ready && c.zoom_mode == ZoomMode::FitWidth;
    case C::FitPage: return c.active_ready && c.zoom_mode == ZoomMode::FitPage;
    case C::SideBySide: return c.side_by_side;
    case C::ScrollTogether: return c.scroll_together;
    case C::NotNormalWindow: return c.window_not_normal;
    case C::Thumbnails: return c.thumbnails_shown;
    case C::Bookmarks: return c.bookmarks_shown;
    // The zero test keeps "no tool" from checking anything; with tool_command = 40 only the
    // Rectangle row is checked.
    case C::ActiveTool: return c.tool_command != 0 && c.tool_command == id;
  }
  return false;
}

}  // namespace

std::span<const CommandInfo> command_table() { return kCommands; }

// Returns null for ids outside the table, and every other lookup here treats null as an unknown
// command.
const CommandInfo* command_info(CommandId id) {
  if (id < kFirstCommand || id > kLastCommand) return nullptr;
  return &kCommands[id - 1];
}

CommandRoute command_route(CommandId id) {
  const CommandInfo* info = command_info(id);
  return info ? info->route : CommandRoute::None;
}

bool command_built(CommandId id) {
  // kNoAction is never built, so its state is always all false.
  if (!command_info(id) || id == command::kNoAction) return false;
  // While kNotBuilt is empty, every other valid id counts as built.
  return std::find(std::begin(kNotBuilt), std::end(kNotBuilt), id) == std::end(kNotBuilt);
}

// An unknown id gives the default state, neither enabled nor checked.
CommandState rule_state(CommandId id, const CommandContext& context) {
  const CommandInfo* info = command_info(id);
  if (!info) return {};
  return {enabled_by_rule(info->enable, context), checked_by_rule(info->check, id, context)};
}

CommandState command_state(CommandId id, const CommandContext& context) {
  return command_built(id) ? rule_state(id, context) : CommandState{};
}

// Calls state_of once per id from first to last, in order, and stores the result at id -
// kFirstCommand.
CommandStates::CommandStates(const std::function<CommandState(CommandId)>& state_of) {
  for (CommandId id = kFirstCommand; id <= kLastCommand; ++id)
    states_[id - kFirstCommand] = state_of(id);
}

// Out-of-range ids read as the default state instead of indexing past the array.
CommandState CommandStates::operator[](CommandId id) const {
  if (id < kFirstCommand || id > kLastCommand) return {};
  return states_[id - kFirstCommand];
}

CommandStates table_states(const CommandContext& context) {
  return CommandStates([&](CommandId id) { return command_state(id, context); });
}

// The output-step and no-action ids are refused, as is any id not in the table.
bool accepts_posted_command(CommandId id) {
  return command_info(id) && id != command::kOutputStep && id != command::kNoAction;
}

// Every known command except the font menu and the colour dialog asks for the live edit to be
// committed first; unknown ids get false.
bool commits_live_edit_first(CommandId id) {
  return command_info(id) && id != command::kFontMenu && id != command::kColourDialog;
}

std::string command_label(CommandId id) {
  const CommandInfo* info = command_info(id);
  // Rows with an empty English label give an empty string, and no translation is looked up for
  // them.
  if (!info || info->english.empty()) return {};
  return std::string(tr(info->korean, info->english));
}

std::string confirm_discard_text(size_t count) {
  std::string text;
  // A count of 0 or 1 uses the single-document wording. A count of 3 gives the plural wording
  // followed by " (3)".
  if (count <= 1) {
    text = tr("이 문서에 저장하지 않은 변경이 있습니다.",
              "This document has changes that are not saved.");
  } else {
    text = tr("저장하지 않은 변경이 있는 문서가 있습니다.",
              "Some documents have changes that are not saved.");
    text += " (" + std::to_string(count) + ")";
  }
  // The question always follows after a blank line, whichever count was given.
  text += "\n\n";
  text += tr("저장하지 않고 닫을까요? 저장하려면 '아니요'를 누르고 Ctrl+S 로 저장하세요.",
             "Close without saving? To save, choose No and press Ctrl+S.");
  return text;
}

// Joins the label and the space-separated patterns as "label (patterns)".
std::string FileFilter::qt_filter() const { return label + " (" + patterns + ")"; }

// Each bracket class matches either case of one letter, so both "a.pdf" and "a.PDF" match.
FileFilter pdf_filter() { return {std::string(tr("PDF 문서", "PDF documents")), "*.[pP][dD][fF]"}; }

// Linux names need no dot, so "*" and not "*.*".
FileFilter all_files_filter() { return {std::string(tr("모든 파일", "All files")), "*"}; }

FileFilter image_filter() {
  return {std::string(tr("그림 파일 (PNG, JPG)", "Images (PNG, JPG)")),
          "*.[pP][nN][gG] *.[jJ][pP][gG] *.[jJ][pP][eE][gG] *.[aA][pP][nN][gG] "
          "*.[jJ][fF][iI][fF]"};
}

FileFilter text_filter() { return {std::string(tr("텍스트 파일", "Text files")), "*.[tT][xX][tT]"}; }

OpenDialogSetup open_dialog_setup(CommandId id) {
  // Inserting an image picks one file and offers image files only.
  if (id == command::kInsertImage) return {false, {image_filter()}};
  // Only Open and Merge files allow picking several files. Every other command picks one, with the
  // PDF filter listed before all files.
  const bool multiple = id == command::kOpen || id == command::kMergeFiles;
  return {multiple, {pdf_filter(), all_files_filter()}};
}

}  // namespace brisvel
