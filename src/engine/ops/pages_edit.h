// Page changes made in place on an open document: moving a page and cropping.
// Both answer DocumentChanged with fresh page sizes, or a Notice saying why
// nothing changed.
#pragma once

#include <optional>

#include "protocol/pages.h"
#include "engine/undo.h"

namespace brisvel {

class OpContext;

// A crop rectangle in display points (origin top-left, y down) as its two
// corners after clamping to a page of `page` size.
struct CropCorners {
  float left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const CropCorners&, const CropCorners&) = default;
};

// The part of `rect` a page of size `page` can keep: the top-left corner is
// held inside the page, less one point; the bottom-right is held at the page's
// far edges. A NaN coordinate is taken as the bound it is held to. Nothing when
// what is left is narrower or lower than 2 points.
std::optional<CropCorners> clamp_crop(RectF rect, PageSize page);

// `from` and `to` are checked against the document as it is now, since the UI
// may have sent them before another change. Entries of the undo stack follow
// the move (see UndoStacks::renumber_after_page_move).
void handle(OpContext& context, const MovePage& request);

// One undo entry holds every page the request cropped.
void handle(OpContext& context, const CropPages& request);

// Puts each page's box back as it was before the crop. A page that does not
// load is skipped: there is nothing of it to restore.
void restore_crop_boxes(OpContext& context, DocId doc, const CropBoxes& crop);

}  // namespace brisvel
