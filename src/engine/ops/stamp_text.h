// One line of text stamped on every page in place (page numbers, a header, a
// watermark), made of real page content in the font policy's fonts, and taken
// back by one Undo.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ops/placement.h"
#include "protocol/pages.h"

namespace brisvel {

class OpContext;
struct FontMapEntry;

// 0-5 the page-number positions, 6 the header, 7 the watermark.
uint8_t stamp_position(const Stamp& stamp);
// The format, header or watermark text before its placeholders are filled.
const std::string& stamp_format(const Stamp& stamp);

// Every "{n}" becomes the 1-based page number, then every "{N}" the page count.
std::string fill_placeholders(std::string_view format, uint32_t number, uint32_t count);

// The document font a page-number or header line is written in: of the
// page's fonts, merged by name without subset tags and taken by most
// characters drawn (then by name), the first of which one font has already
// drawn every character of `text` (a space needs none). None when no font
// of the page can be trusted with the text.
std::optional<std::string> page_font_for(const std::vector<FontMapEntry>& map,
                                         std::u32string_view text);

// Where the centre of the stamp's box goes on a page displayed at w x h, for
// a line `width` points wide, and the angle it runs at.
Placement stamp_anchor(uint8_t position, double w, double h, double width);

// The enlargement that makes a watermark `width` points wide span about 60 %
// of the page's diagonal, kept within 0.15 and 3.
double watermark_scale(double w, double h, double width);

// Stamps every page and pushes one undo entry for the pages stamped, then
// sends DocumentChanged; a failure is sent as a Notice after that, so pages
// stamped before a failing page can still be undone.
void handle(OpContext& context, const AddText& request);

}  // namespace brisvel
