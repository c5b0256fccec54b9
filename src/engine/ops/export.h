// Export to pictures and text: pages of an open document written as one JPEG
// or PNG file each, or their text as one UTF-8 file. The pure pieces (sizes,
// names, text assembly) are here so they can be checked without PDFium.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/ops/tool_outcome.h"
#include "protocol/tools.h"

namespace brisvel {

class OpContext;

// No side of an exported picture is longer than this.
inline constexpr uint32_t kMaxExportSide = 16000;

struct ExportSize {
  uint32_t width = 0, height = 0;
  friend bool operator==(const ExportSize&, const ExportSize&) = default;
};

// A page of w x h points at `dpi`, scaled down so its longer side stays within
// kMaxExportSide. Each side is rounded and saturated to u32 (negative and NaN
// to 0), then raised to at least 1.
ExportSize export_pixel_size(float w, float h, uint32_t dpi);

// The file name of every listed page (zero-based), in list order, numbered by
// the document's own one-based page numbers.
std::vector<std::string> image_names(const std::string& stem, std::span<const uint32_t> pages,
                                     uint32_t page_count, const std::string& extension);

// The UTF-8 text of a page from PDFium's per-index values: surrogate pairs
// joined into one character; unpaired halves, U+0000, U+FFFE, U+FFFF and
// anything past U+10FFFF left out.
std::string page_text(std::span<const uint32_t> units);
// The text file's bytes: a UTF-8 byte-order mark, then the page texts with
// CR LF CR LF between consecutive pages.
std::string assemble_text(std::span<const std::string> pages);

ToolOutcome handle(OpContext& context, const ExportImages& job);
ToolOutcome handle(OpContext& context, const ExportText& job);

}  // namespace brisvel
