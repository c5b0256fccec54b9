// Putting a new page object where the user sees it: from a box in the page's
// display space (points, origin top-left of the page as shown, y down) to the
// object's matrix in PDF user space (y up, before /Rotate). Images, stamps and
// every later object placed by a display rectangle go through here, so the
// flip between the two y directions is made in one place.
#pragma once

#include <optional>

#include "engine/pdfium/handles.h"
#include "protocol/types.h"

namespace brisvel {

struct PageVector {
  double x = 0, y = 0;
};

// How display space lies in user space: the user-space image of the display
// origin, and of one display point along display x and along display y.
struct DisplayFrame {
  PageVector origin;
  PageVector along_x;
  PageVector along_y;
};

// The object as it is before placing: the scale to give it, and the centre of
// its box in its own space once scaled (where it sits on the display point).
struct ObjectBox {
  double scale_x = 1, scale_y = 1;
  double centre_x = 0, centre_y = 0;
};

// Where the box goes: its centre on display point (x, y), turned by `degrees`
// counter-clockwise as seen on the screen.
struct Placement {
  double x = 0, y = 0;
  double degrees = 0;
};

// A PDF matrix [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f.
struct ObjectMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// The matrix that takes the object, as it is, to its place. The object's own
// up (+y) ends up pointing to the top of the screen, whatever the page's
// rotation.
ObjectMatrix placement_matrix(const DisplayFrame& frame, const ObjectBox& box,
                              const Placement& at);

// The frame of a page displayed at `size`, through the same device mapping as
// every other display-to-page conversion; none when PDFium refuses it.
std::optional<DisplayFrame> display_frame(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                          PageSize size);

// Transforms the object into place and inserts it into the page, which then
// owns it (the handle is released). False, with the object still held by
// `object`, when the page's frame cannot be had.
bool place_object(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page, PageSize size,
                  pdfium::PageObjectHandle& object, const ObjectBox& box, const Placement& at);

}  // namespace brisvel
