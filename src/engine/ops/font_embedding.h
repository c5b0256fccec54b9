// The default font inside documents: loading it into a document, recording
// the characters written with it, and cutting it down to those characters
// when the document is saved.
#pragma once

#include <set>
#include <string_view>

#include "engine/ops/save.h"

namespace brisvel {

class DocumentEntry;
class OpContext;

namespace fonts {
class DefaultFont;
}

// The document's own handle of the default font, loaded on first use; null
// when PDFium refuses the font. The first load also notes whether the
// document as opened already held the whole font.
FPDF_FONT document_font(const pdfium::PdfiumLibrary& lib, DocumentEntry& entry,
                        const fonts::DefaultFont& font);

// Notes that `text` was written with the document's default font handle.
void record_font_use(DocumentEntry& entry, std::u32string_view text);

// Whether saving the document must rewrite PDFium's output to cut the
// default font down: the program wrote text with it, and the document did not
// hold the whole font before.
bool needs_font_subset(const DocumentEntry& entry);

// `saved` with every stream that is the whole default font replaced by its
// subset for `used_chars`. `saved` comes back unchanged when nothing matched
// or anything fails on the way: the larger file is still a correct one.
Bytes subset_default_font(Bytes saved, const fonts::DefaultFont& font,
                          const std::set<char32_t>& used_chars);

// PDFium's save of `entry` with `flags`, its default font cut down to the
// characters every open document wrote with it.
BytesOrFailure save_with_font_subset(OpContext& context, DocumentEntry& entry, FPDF_DWORD flags);

}  // namespace brisvel
