// What tests of placed page objects look at: a page rendered as it is
// displayed, and user-space points taken back to display points.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/ops/placement.h"
#include "engine/pdfium/handles.h"

namespace brisvel::testing {

// The display point a user-space point is shown at.
inline PageVector display_of(const DisplayFrame& f, double ux, double uy) {
  const double det = f.along_x.x * f.along_y.y - f.along_y.x * f.along_x.y;
  const double px = ux - f.origin.x, py = uy - f.origin.y;
  return {(px * f.along_y.y - py * f.along_y.x) / det,
          (py * f.along_x.x - px * f.along_x.y) / det};
}

// A page rendered at one pixel a display point over white, BGRx.
struct Rendered {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;

  struct Colour {
    int r = 0, g = 0, b = 0;
  };
  Colour at(double x, double y) const {
    const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
    const size_t i = (static_cast<size_t>(py) * width + px) * 4;
    return {pixels[i + 2], pixels[i + 1], pixels[i]};
  }
};

inline Rendered render_displayed(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                 PageSize size) {
  Rendered out{static_cast<int>(std::lround(size.w)), static_cast<int>(std::lround(size.h)), {}};
  out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  pdfium::BitmapHandle bitmap(&lib, lib.FPDFBitmap_CreateEx(out.width, out.height,
                                                            pdfium::kBitmapBGRx,
                                                            out.pixels.data(), out.width * 4));
  lib.FPDFBitmap_FillRect(bitmap.get(), 0, 0, out.width, out.height, 0xFFFFFFFF);
  lib.FPDF_RenderPageBitmap(bitmap.get(), page, 0, 0, out.width, out.height, 0, 0);
  return out;
}

}  // namespace brisvel::testing
