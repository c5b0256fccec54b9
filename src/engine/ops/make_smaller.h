// "Make the file smaller": a copy of the document with its large images
// recompressed, duplicates merged and its objects packed, written only when it
// saves at least 5 %, followed by a notice of the two sizes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ops/tool_outcome.h"
#include "protocol/tools.h"

namespace brisvel {

class OpContext;

// "640 KB" below 1 MiB (kilobytes rounded up), "1.5 MB" from 1 MiB on (one
// decimal, rounded to nearest).
std::string format_size(uint64_t bytes);

// Whether a copy of `new_length` bytes saves at least 5 % of `original`.
constexpr bool worth_writing(uint64_t new_length, uint64_t original) {
  return new_length * 100 < original * 95;
}

// "Made smaller: 1.5 MB → 640 KB", in the UI language.
std::string size_report(uint64_t original, uint64_t new_length);

ToolOutcome handle(OpContext& context, const MakeSmaller& job);

}  // namespace brisvel
