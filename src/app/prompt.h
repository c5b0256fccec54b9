// The one-line prompt drawn over the window when a command needs a short
// answer: its kinds and texts, typing, validation on Enter, the output step a
// tool prompt leaves, and where the input and caret sit in the field. Plain
// data: App owns at most one Prompt and at most one PendingOutput.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/commands.h"
#include "app/page_range.h"
#include "engine/protocol.h"
#include "unicode/unicode.h"
#include "view/geometry.h"

namespace brisvel {

enum class PromptKind : uint8_t {
  Extract, Delete, Rotate, Split, Insert, SaveImages, SaveText, Protect,
  OpenPassword, Note, StampText, Bookmark,
};

enum class ImageFormat : uint8_t { Jpeg, Png };

// Typing stops here; a paste may go beyond it, up to the paste limit, which
// keeps one pasted line from making every repaint slow.
inline constexpr size_t kPromptTypedLimit = 200;
inline constexpr size_t kPromptPasteLimit = 65536;

struct Prompt {
  PromptKind kind = PromptKind::Extract;
  std::string title, hint;  // already in the UI language
  std::u32string input;
  std::optional<std::string> error;  // shown in place of the key help
  bool masked = false;               // drawn as dots: the password prompts

  // What the kind needs on Enter.
  DocId doc = 0;
  int quarter_turns = 0;                  // Rotate: +1 right, -1 left, +2
  std::filesystem::path insert_file;      // Insert: the PDF chosen before
  ImageFormat format = ImageFormat::Png;  // SaveImages
  uint32_t page = 0;                      // Note
  PointF at;                              // Note, display points
  uint8_t position = 0;                   // StampText: 0-5 page numbers, 6 header, 7 watermark
  std::optional<uint32_t> bookmark_row;   // Bookmark: the row renamed; none adds one

  // Keyboard and input-method text, UTF-16 as Qt hands it over: surrogate
  // pairs are joined, lone halves and control characters dropped, and nothing
  // is added beyond the typed limit. Clears the error when something is typed.
  void type_text(std::u16string_view text);
  void backspace();  // the last character; the error stays
  // Appends the first line of the clipboard text. A password containing NUL is
  // refused with a message instead, since it could not be what the user meant.
  void paste(std::u16string_view clipboard);
  std::string input_utf8() const;
};

// ---- opening ----
// `current_page` is the tab's zero-based current page; Extract, Delete and
// Insert offer it (one-based) as the default.
Prompt make_extract_prompt(DocId doc, uint32_t current_page);
Prompt make_delete_prompt(DocId doc, uint32_t current_page);
Prompt make_rotate_prompt(DocId doc, int quarter_turns);
Prompt make_split_prompt(DocId doc);
Prompt make_insert_prompt(DocId doc, uint32_t current_page, std::filesystem::path file);
Prompt make_save_images_prompt(DocId doc, ImageFormat format);
Prompt make_save_text_prompt(DocId doc);
Prompt make_protect_prompt(DocId doc);
// After a wrong password the prompt opens with the error already showing.
Prompt make_password_prompt(DocId doc, std::string_view tab_title, bool password_tried);
Prompt make_note_prompt(DocId doc, uint32_t page, PointF at);
Prompt make_stamp_prompt(DocId doc, uint8_t position);
Prompt make_add_bookmark_prompt(DocId doc, uint32_t current_page);
Prompt make_rename_bookmark_prompt(DocId doc, uint32_t row, std::string_view title);

// ---- the output step ----
// The values a tool job is built from, captured when the prompt is accepted.
struct SaveCopy {};
struct ExtractPages {
  std::vector<uint32_t> pages;  // in the order written
};
struct KeepPages {
  std::vector<uint32_t> pages;  // ascending: every page the delete list leaves
};
struct RotatePages {
  std::vector<uint32_t> pages;  // each turned by quarter_turns
  int quarter_turns = 0;
};
struct SplitEvery {
  uint32_t pages_per_file = 1;
  std::string stem;
};
struct InsertFile {
  uint32_t after = 0;  // pages of this document before the file
  std::filesystem::path file;
};
struct ExportImagePages {
  std::vector<uint32_t> pages;
  ImageFormat format = ImageFormat::Png;
  std::string stem;
};
struct ExportTextPages {
  std::vector<uint32_t> pages;
};
struct ProtectCopy {
  std::string password;
};
using ToolValues = std::variant<SaveCopy, ExtractPages, KeepPages, RotatePages, SplitEvery,
                                InsertFile, ExportImagePages, ExportTextPages, ProtectCopy>;

// What the save or folder dialog needs, and what follows it. A new one
// replaces the old, whose values are dropped unused. The tool's own code
// turns values plus the chosen path into its job.
struct PendingOutput {
  DocId doc = 0;
  std::filesystem::path proposed;
  std::string extension;  // "pdf" or "txt"; empty when a folder is chosen
  bool pick_folder = false;
  // The job context: open the produced file, in place of the tab of `doc`.
  // The tool prompts leave both off; Save as turns both on.
  bool open_result = false, replace_tab = false;
  ToolValues values;
};

struct OutputDialogSetup {
  bool folder = false;
  std::string title;        // folder dialog only
  FileFilter filter;        // save dialog only
  std::string suffix;       // default suffix, save dialog only
  std::filesystem::path directory;
  std::string file_name;    // save dialog only
};
OutputDialogSetup output_dialog_setup(const PendingOutput& output);

// The last path component without the text from its last "." on; ".." and a
// name whose only "." leads stay whole; no last component gives "document".
std::string name_stem(const std::filesystem::path& path);
// "/d/report.pdf" with "extract" gives "/d/report (extract).pdf". The suffix
// is passed translated.
std::filesystem::path output_path(const std::filesystem::path& document, std::string_view suffix);

// ---- submitting ----
// The prompt's document as it is when Enter is pressed, looked up again by
// DocId: the tab may have changed or closed while the prompt was open.
struct PromptDocument {
  uint32_t page_count = 0;
  std::filesystem::path path;
};

struct PromptRefused {};  // the prompt stays, with its input and the new error
struct PromptClosed {};   // nothing else happens
struct PromptOutput {
  PendingOutput output;
};
struct PromptPassword {
  DocId doc = 0;
  std::string password;
};
struct PromptNoteText {
  DocId doc = 0;
  uint32_t page = 0;
  PointF at;
  std::string text;
};
struct PromptStampText {
  DocId doc = 0;
  uint8_t position = 0;
  std::string text;
};
struct PromptBookmarkName {
  DocId doc = 0;
  std::optional<uint32_t> row;
  std::string name;
};
using PromptOutcome = std::variant<PromptRefused, PromptClosed, PromptOutput, PromptPassword,
                                   PromptNoteText, PromptStampText, PromptBookmarkName>;

// Enter. Everything but PromptRefused closes the prompt; the caller then
// carries out the outcome (PromptOutput: store it and run the output step).
PromptOutcome submit_prompt(Prompt& prompt, const std::optional<PromptDocument>& document);

// ---- where things sit (device pixels; s = the UI scale) ----
struct PromptLayout {
  RectD box, title, hint, field, text, bottom_line;
};
PromptLayout prompt_layout(double client_width, double client_height, double s);

// `text_width` measures text as the painter lays it out, trailing white space
// included. Long input is shifted left so its end and the caret stay in view.
struct PromptFieldView {
  double scroll = 0;   // how far the input is drawn left of the text start
  double caret_x = 0;  // from the text start, scroll applied
  size_t dots = 0;     // masked input: dots to draw
};
using TextWidth = std::function<double(std::u32string_view)>;
PromptFieldView prompt_field_view(const Prompt& prompt, double text_width_available, double s,
                                  const TextWidth& text_width);

// The key help line, or the error when there is one.
std::string prompt_bottom_line(const Prompt& prompt);

}  // namespace brisvel
