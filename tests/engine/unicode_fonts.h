// Fixtures with text beyond the font's own characters.
//
// /F2 reads every two-byte code as that UTF-16 unit (an identity ToUnicode map),
// so any sequence of units, lone surrogates included, reaches PDFium's text page
// exactly as written. It draws with the glyphs of the embedded /F1 font program
// taken by number, so its boxes mean nothing, but nothing comes from the system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "fixtures/pdf_writer.h"

namespace brisvel::testing {

// A text-showing operation of `text` in /F2 at (x, y).
std::string units_at(float x, float y, float size, std::u16string_view text);

// Writes `document`, which must draw some text with /F1, to `path` with /F2
// beside /F1 on every page.
void write_with_unicode_fonts(const std::filesystem::path& path,
                              const fixtures::FixtureDocument& document);

}  // namespace brisvel::testing
