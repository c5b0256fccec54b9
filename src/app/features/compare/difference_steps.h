// F7 and Shift+F7: the next or previous page with marks, wrapping around.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "protocol/types.h"

namespace brisvel {

using PageMarks = std::map<uint32_t, std::vector<RectF>>;

// The first marked page after `current`, else the first marked page; none without marks.
std::optional<uint32_t> next_marked(const PageMarks& marks, uint32_t current);
// The last marked page before `current`, else the last marked page.
std::optional<uint32_t> previous_marked(const PageMarks& marks, uint32_t current);

}  // namespace brisvel
