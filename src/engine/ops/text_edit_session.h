// The state of a live text edit between its requests; see text_edit.h.
// Ownership of page objects is explicit: an object on the page belongs to the
// page; a former object taken off belongs to its line's `removed` (then to the
// undo entry); an object the session made and takes off is destroyed at once.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ops/placement.h"
#include "protocol/protocol.h"
#include "engine/undo.h"
#include "text/edit_layout.h"

namespace brisvel {

class OpContext;

// Display points of one page to page space and back.
struct DisplayMap {
  DisplayFrame frame;
  PageSize size;
  double det = 0;

  static std::optional<DisplayMap> of(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                      PageSize size);
  text_edit::Vec to_page(text_edit::Vec display) const;
  text_edit::Vec vector_to_page(text_edit::Vec display) const;
  text_edit::Vec to_display(text_edit::Vec page) const;
  text_edit::Vec vector_to_display(text_edit::Vec page) const;
  bool invertible() const { return std::abs(det) >= 1e-12; }
};

// A font name from a file as UI text: valid UTF-8 of bounded length.
std::string safe_font_name(std::string_view name);

struct OnPage {
  uint32_t index = 0;  // the object's place on the page when the session began
  FPDF_PAGEOBJECT object = nullptr;
};

struct EditLine {
  // The page's own objects that still show this line.
  std::vector<OnPage> formers;
  // Those taken off the page, kept for cancel and undo.
  std::vector<RemovedObject> removed;
  // The object the session made for the line, on the page; null when none.
  FPDF_PAGEOBJECT made = nullptr;
  std::u32string text;
  ObjectMatrix matrix;  // its origin includes the block's movement
  std::optional<std::vector<double>> caret_offsets;
};

struct TextEditSession {
  DocId doc = 0;
  uint32_t page = 0;
  SessionId id = 0;
  std::vector<EditLine> lines;
  std::u32string text;
  std::vector<std::u32string> former_texts;
  std::optional<double> wrap_width;  // none: paragraphs are not wrapped
  std::vector<text_edit::WrapEntry> wrap_cache;
  std::optional<std::string> font_name;
  double size = 12;
  Rgb color;
  text_edit::Vec offset;
  bool new_text = false;
  bool fallback = false;
  text_edit::WordWidths word_widths;  // in the session's style

  void begin_on_block(const pdfium::PdfiumLibrary& lib, const DisplayMap& map,
                      std::span<const FPDF_PAGEOBJECT> texts, std::span<const uint32_t> indices,
                      size_t hit, FPDF_TEXTPAGE text_page);
  void begin_new_text(const DisplayMap& map, text_edit::Vec top_left);
  static std::optional<double> room_of(const DisplayMap& map, const ObjectMatrix& m);

  // Lays `new_text` out and redraws the lines that changed (every line when
  // the style or place changed), then publishes the state.
  void apply(OpContext& context, std::u32string new_text, bool style_same);
  // Sends DocumentChanged for the page and the TextEditState.
  void publish(OpContext& context);
  // Whether the page differs from how the session found it.
  bool touched() const;
  // Keeps the result as one undo entry, or restores the page exactly.
  void finish(OpContext& context, bool commit);

  // The number of visual lines the text occupies now.
  size_t lines_in_use = 1;
};

}  // namespace brisvel
