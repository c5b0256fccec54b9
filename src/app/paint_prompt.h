// Painting the prompt dialog over the whole client area. Where things sit comes
// from prompt_layout and prompt_field_view, so the painter and the prompt agree
// on the field, the scroll of a long input and the caret.
#pragma once

#include "app/paint.h"
#include "app/palette.h"
#include "app/prompt.h"
#include "gfx/canvas.h"

namespace brisvel {

// Dims everything painted before it, then draws the box, its texts, the input
// field with the input (or dots for a masked one), the caret and the bottom line.
void paint_prompt(const Prompt& prompt, Canvas& canvas, const FrameSize& frame,
                  const Palette& colours);

}  // namespace brisvel
