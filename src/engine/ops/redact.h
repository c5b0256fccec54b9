// Redaction: the page becomes a picture of itself with the marked area
// painted black, and nothing of its text, drawings or annotations stays in
// the document. Saving then rewrites the file at object level (see
// DocumentEntry::redacted_pages), which removes what the page only pointed to.
#pragma once

#include <cstdint>

#include "protocol/documents.h"
#include "protocol/forms.h"

namespace brisvel {

class OpContext;

// The picture a page of w x h points becomes: at most 200 pixels per inch
// and at most 5000 pixels on its longer side.
struct RedactPicture {
  double scale = 1;  // pixels per point
  uint32_t width = 1, height = 1;
};
RedactPicture redact_picture(double w, double h);

// Pixel columns [left, right) and rows [top, bottom).
struct PixelBox {
  uint32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};
// The pixels the black box covers for `rect` (display points): one pixel
// wider than the rectangle on every side, so no antialiased edge of a letter
// stays, clamped to the picture.
PixelBox redact_pixel_box(const RectF& rect, const RedactPicture& picture);

// Paints `box` opaque black in BGRx `pixels` of the picture's size and makes
// every other pixel opaque, so the picture can be stored as BGRA.
void black_out(Pixels& pixels, const RedactPicture& picture, const PixelBox& box);

// DocumentChanged for the page with undo depth 0 on success; a Notice with the
// page as it was otherwise.
void handle(OpContext& context, const Redact& request);

}  // namespace brisvel
