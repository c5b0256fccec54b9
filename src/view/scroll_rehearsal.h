// A scripted scroll through a whole document against an engine that renders every
// wished item at once: the layout-plus-plan work of a real scroll, with counts of
// what was rendered and the memory the caches reached. For benchmarks and for
// checking that a steady scroll renders every page once.
#pragma once

#include <cstdint>

#include "protocol/types.h"
#include "view/tab_view.h"

namespace brisvel {

struct ScrollRehearsal {
  uint32_t page_count = 1000;
  PageSize page_size{595, 842};
  ViewMode view_mode = ViewMode::Continuous;
  ZoomMode zoom_mode = ZoomMode::FitWidth;
  float zoom_factor = 1.0f;
  Viewport viewport{1600, 1000, 1.0};
  // Scroll distance of each pass; one wheel notch when 0.
  double step = 0;
};

struct RehearsalReport {
  uint64_t passes = 0;
  // Distinct pages that were in view at some pass.
  uint64_t pages_shown = 0;
  uint64_t base_renders = 0, detail_renders = 0;
  // Base renders of a page at a size it had been rendered at before.
  uint64_t repeated_base_renders = 0;
  // After the budget was enforced on each pass.
  uint64_t peak_base_bytes = 0, peak_detail_bytes = 0;
  // Whether the final plans came out empty.
  bool settled = false;
};

// The document of the rehearsal, laid out at its top.
TabView rehearsal_view(const ScrollRehearsal& setup);

// From the top to the bottom of the document.
RehearsalReport rehearse_scroll(const ScrollRehearsal& setup);

}  // namespace brisvel
