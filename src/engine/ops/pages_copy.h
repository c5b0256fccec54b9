// The page tools that write a new file and leave the open documents as they
// are: assembling pages from documents and files (extract, delete, rotate,
// insert, both merges), splitting into parts, and changing the page size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ops/tool_outcome.h"
#include "protocol/tools.h"

namespace brisvel {

class OpContext;

// The pages of each part when `count` pages are cut into parts of `per` (0 is
// taken as 1): [first, end) in order, the last part holding what is left.
struct PageSpan {
  uint32_t first = 0, end = 0;
  friend bool operator==(const PageSpan&, const PageSpan&) = default;
};
std::vector<PageSpan> split_parts(uint32_t count, uint32_t per);

// A page's /Rotate after `quarter_turns` more clockwise turns, in 0..3.
constexpr int turned_rotation(int rotation, int32_t quarter_turns) {
  return static_cast<int>((static_cast<uint32_t>(rotation) + static_cast<uint32_t>(quarter_turns)) &
                          3u);
}

ToolOutcome handle(OpContext& context, const AssemblePages& job);
// Writes nothing when any part's name is taken in the folder; a part that
// fails stops the split, and parts already written stay.
ToolOutcome handle(OpContext& context, const SplitDocument& job);
// Every page, flattened, scaled to fit the new size and centred on it.
ToolOutcome handle(OpContext& context, const ResizePages& job);

}  // namespace brisvel
