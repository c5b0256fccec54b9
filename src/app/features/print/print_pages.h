// What the print dialog answered, and the ordered page list it stands for.
// Plain data, so the list rules are checked without a dialog or a printer.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "protocol/print_target.h"

namespace brisvel {

// At most this many ranges are taken from the dialog.
inline constexpr size_t kMaxPrintRanges = 16;

struct PrintChoice {
  enum class Pages : uint8_t { All, Ranges, Current };
  Pages pages = Pages::All;
  // One-based (from, to) pairs as the dialog gave them, in the given order.
  std::vector<std::pair<uint32_t, uint32_t>> ranges;
};

// What the print dialog is opened with.
struct PrintDialogSetup {
  uint32_t page_count = 0;
  uint32_t current_page = 0;  // zero-based
};

// An accepted print dialog: the pages and the printer, ready for the engine.
struct PrintAnswer {
  PrintChoice choice;
  std::shared_ptr<PrintTarget> target;
};

// Zero-based pages in print order. Each range is clamped to 1..page_count and
// skipped when its end falls before its start; duplicates are kept; only the
// first kMaxPrintRanges ranges count. Current: the current page alone. All:
// every page in order.
std::vector<uint32_t> print_page_list(const PrintChoice& choice, uint32_t page_count,
                                      uint32_t current_page);

}  // namespace brisvel
