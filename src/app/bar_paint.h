// Painting the tab strip, the toolbar and the toolbar's tooltip through the
// Canvas, and reading the App state they show. Where things lie comes from
// bar_layout, so what is drawn and what the pointer hits always agree.
#pragma once

#include <string>
#include <string_view>

#include "app/bar_layout.h"
#include "app/palette.h"
#include "gfx/canvas.h"

namespace brisvel {

class App;

// The bars' view of App for a client area of width x height device pixels;
// the pointer code hit-tests the same scene the frame was painted from.
BarScene bar_scene(const App& app, double width, double height);

// The strip, then (while a tab is open, outside presentation) the toolbar and
// the tooltip of the hovered button. Goes over the panes and the side panel
// and under the find bar and the prompt.
void paint_bars(const BarScene& scene, const BarState& state, const Palette& colours,
                Canvas& canvas);

// `text` when it fits in max_width, else its longest start (whole code points,
// trailing spaces dropped) followed by "…"; empty when not even "…" fits. The
// canvas has no eliding of its own, so this measures.
std::string fit_text(std::string_view text, double max_width, TextFormat format, Canvas& canvas);

}  // namespace brisvel
