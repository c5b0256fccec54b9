// The invisible text layer over recognised pages: each word set in the
// glyph-less font in render mode 3, placed on its picture and stretched to its
// box. The content lines are plain text built here; adding the objects to a
// document is qpdf's work, behind this header.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "engine/diagnostics.h"

namespace brisvel {

// The font's resource name on every page that receives a layer.
inline constexpr std::string_view kTextLayerFont = "ZizavuVAV";

// Maps a display point (x, y) to PDF user space as
// (a*x + c*y + e, b*x + d*y + f).
struct DisplayToPdf {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  friend bool operator==(const DisplayToPdf&, const DisplayToPdf&) = default;
};

// A recognised word: UTF-8 text and its box in display points of the page
// (origin top-left of the displayed page, y down).
struct RecognizedWord {
  std::string text;
  float x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const RecognizedWord&, const RecognizedWord&) = default;
};

struct RecognizedPage {
  uint32_t page = 0;  // zero-based
  std::vector<RecognizedWord> words;
  DisplayToPdf transform;
};

// One "Tm ... Tj" line for `word`, or none when it has no UTF-16 code unit or
// a side of 0.5 pt or less. The text is written as hex UTF-16 code units (a
// character past U+FFFF as its surrogate pair), never as a literal string, so
// recognised text cannot reach the content syntax.
std::optional<std::string> word_line(const DisplayToPdf& transform, const RecognizedWord& word);

// The content stream added to a page: it closes the shared "q" put before the
// old content, then sets every word of `page` in render mode 3.
std::string layer_content(const RecognizedPage& page);

namespace qpdf {

// `pdf` written again (full rewrite, classic cross-reference table) with the
// glyph-less font and a text layer on every page of `pages`. Fails with
// `refused` when the document does not parse or is encrypted.
std::variant<Bytes, Failure> add_text_layer(std::span<const uint8_t> pdf,
                                            std::span<const RecognizedPage> pages,
                                            const Message& refused);

}  // namespace qpdf
}  // namespace brisvel
