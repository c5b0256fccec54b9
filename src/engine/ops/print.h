// Printing: each listed page rendered in bands at the printer's resolution,
// fitted into the printable area and centred. Form documents print from a
// flattened copy in memory, so filled-in values appear as on the screen.
#pragma once

#include <cstdint>

#include "engine/ops/tool_outcome.h"
#include "protocol/tools.h"

namespace brisvel {

class OpContext;

// Rows rendered at a time: a page at 300 dpi never holds more than one band.
inline constexpr uint32_t kPrintBandRows = 512;

// Where a page lands in the printable area: scaled by the smaller of the two
// ratios (never rotated), the size truncated, the offset halved toward zero.
struct PrintPlacement {
  uint32_t width = 0, height = 0;
  int32_t x = 0, y = 0;
  friend bool operator==(const PrintPlacement&, const PrintPlacement&) = default;
};
PrintPlacement place_on_paper(uint32_t area_width, uint32_t area_height, float page_width,
                              float page_height);

// The PrintDocument job. Success carries no file.
ToolOutcome handle(OpContext& context, const PrintDocument& job);

}  // namespace brisvel
