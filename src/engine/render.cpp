/*
 * Renders PDFium pages into BGRx buffers the caller owns. render_page_area does the bitmap work
 * for one area. render_item checks an item against PDFium's limits and turns its clip into a
 * negative start, so the bitmap is a tile of the page rendered at page_width_px × page_height_px.
 * render_preview opens a file, loads its first page and scales it to width_px on the longer side.
 */
#include "engine/render.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/pdfium/file_access.h"
#include "engine/pdfium/handles.h"

namespace brisvel {
std::optional<Pixels> render_page_area(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                       FPDF_FORMHANDLE form, const PageArea& area, int flags) {
  // White in BGRx is every byte 0xFF: one memset is the first touch of the
  // fresh pages, where PDFium's rectangle fill walks the bitmap pixel by pixel.
  Pixels pixels(static_cast<size_t>(area.width) * area.height * 4);
  std::memset(pixels.data(), 0xFF, pixels.size());
  // The bitmap writes straight into `pixels` with a stride of four bytes per pixel; the handle is
  // released on return while the vector keeps the pixels.
  pdfium::BitmapHandle bitmap(
      &lib, lib.FPDFBitmap_CreateEx(static_cast<int>(area.width), static_cast<int>(area.height),
                                    pdfium::kBitmapBGRx, pixels.data(),
                                    static_cast<int>(area.width * 4)));
  if (!bitmap) return std::nullopt;
  lib.FPDF_RenderPageBitmap(bitmap.get(), page, area.start_x, area.start_y, area.size_x,
                            area.size_y, 0, flags);
  // Form fields are drawn after the page, so they appear above it.
  if (form)
    lib.FPDF_FFLDraw(form, bitmap.get(), page, area.start_x, area.start_y, area.size_x,
                     area.size_y, 0, flags);
  return pixels;
}

bool renderable(const RenderItem& item) {
  // render_item casts these values to int and negates the clip, so each must be at most INT_MAX: a
  // clip_x of 3000000000 is refused.
  auto fits_int = [](uint32_t v) { return v <= static_cast<uint32_t>(INT_MAX); };
  return item.bitmap_width >= 1 && item.bitmap_width <= kMaxBitmapSide &&
         item.bitmap_height >= 1 && item.bitmap_height <= kMaxBitmapSide &&
         fits_int(item.page_width_px) && fits_int(item.page_height_px) &&
         fits_int(item.clip_x) && fits_int(item.clip_y);
}

std::optional<Pixels> render_item(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                  FPDF_FORMHANDLE form, const RenderItem& item) {
  if (!renderable(item) || !page) return std::nullopt;
  // The start is minus the clip: a clip of (512, 256) shifts the page so that pixel (512, 256) of
  // the full rendering lands at the bitmap's top-left.
  const PageArea area{item.bitmap_width,
                      item.bitmap_height,
                      -static_cast<int>(item.clip_x),
                      -static_cast<int>(item.clip_y),
                      static_cast<int>(item.page_width_px),
                      static_cast<int>(item.page_height_px)};
  return render_page_area(lib, page, form, area, pdfium::kRenderAnnotations);
}

RecentPreview render_preview(const pdfium::PdfiumLibrary& lib, const PreviewItem& item) {
  RecentPreview out{item.path, item.flag, item.width_px, {}, 0, 0};
  auto opened = pdfium::open_reader(item.path);
  auto* reader = std::get_if<std::unique_ptr<pdfium::FileReader>>(&opened);
  // An empty file is refused before PDFium sees it.
  if (!reader || (*reader)->length() == 0) return out;
  // Destruction runs in reverse order: the page closes before the document, and the document
  // before the reader it reads through.
  pdfium::DocumentHandle document(&lib, lib.FPDF_LoadCustomDocument((*reader)->access(), nullptr));
  if (!document) return out;
  pdfium::PageHandle page(&lib, lib.FPDF_LoadPage(document.get(), 0));
  if (!page) return out;
  FS_SIZEF size{};
  if (!lib.FPDF_GetPageSizeByIndexF(document.get(), 0, &size)) return out;
  if (!(size.width > 0) || !(size.height > 0)) return out;

  // A 612 × 792 pt page at width_px 200 gives scale 200 / 792, so w = round(154.5…) = 155 and h =
  // 200.
  const double scale = item.width_px / std::max<double>(size.width, size.height);
  const auto side = [&](float points) {
    const double px = std::round(points * scale);
    // Each side is at least one pixel, so a very thin page still renders, and at most
    // kMaxBitmapSide.
    return static_cast<uint32_t>(std::clamp(px, 1.0, double(kMaxBitmapSide)));
  };
  const uint32_t w = side(size.width), h = side(size.height);
  auto pixels = render_page_area(lib, page.get(), nullptr, {w, h, 0, 0, int(w), int(h)},
                                 pdfium::kRenderAnnotations);
  if (!pixels) return out;
  out.pixels = std::move(*pixels);
  out.width = w;
  out.height = h;
  return out;
}

}  // namespace brisvel
