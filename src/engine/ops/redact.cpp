#include "engine/ops/redact.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "engine/ops/context.h"
#include "engine/ops/editable.h"
#include "engine/ops/page_content.h"
#include "engine/ops/page_text.h"
#include "engine/ops/placement.h"
#include "engine/output_render.h"

namespace brisvel {
namespace {

constexpr double kMaxPixelsPerPoint = 200.0 / 72.0;
constexpr double kMaxSide = 5000;

uint32_t clamp_pixel(double value, uint32_t limit) {
  if (!(value > 0)) return 0;
  return value >= limit ? limit : static_cast<uint32_t>(value);
}

// The page's objects, taken off the page but still owned, with the places
// they had: put back on any failure, destroyed only once the picture stands.
class TakenObjects {
 public:
  TakenObjects(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page) : lib_(lib), page_(page) {}
  TakenObjects(const TakenObjects&) = delete;
  TakenObjects& operator=(const TakenObjects&) = delete;

  // False when PDFium refuses to let one go; those taken so far stay taken.
  bool take_all() {
    while (lib_.FPDFPage_CountObjects(page_) > 0) {
      FPDF_PAGEOBJECT object = lib_.FPDFPage_GetObject(page_, 0);
      if (!object || !lib_.FPDFPage_RemoveObject(page_, object)) return false;
      objects_.emplace_back(&lib_, object);
    }
    return true;
  }

  // Back where they were, in their order, and the content written again.
  void put_back() {
    for (size_t i = 0; i < objects_.size(); ++i)
      if (lib_.FPDFPage_InsertObjectAtIndex(page_, objects_[i].get(), i)) objects_[i].release();
    objects_.clear();
    regenerate_page_content(lib_, page_);
  }

 private:
  const pdfium::PdfiumLibrary& lib_;
  FPDF_PAGE page_;
  std::vector<pdfium::PageObjectHandle> objects_;
};

std::variant<pdfium::PageObjectHandle, Failure> picture_object(OpContext& context, DocId doc,
                                                               uint32_t page_index,
                                                               PageSize size, const RectF& rect) {
  const RedactPicture picture = redact_picture(size.w, size.h);
  OutputRender rendered =
      render_for_output(context, doc, page_index, picture.width, picture.height);
  if (auto* failed = std::get_if<OutputRenderFailure>(&rendered))
    return could_not_change(*failed == OutputRenderFailure::PageNotLoaded
                                ? "the page does not load"
                                : "no picture of the page's size");
  Pixels& pixels = std::get<Pixels>(rendered);
  black_out(pixels, picture, redact_pixel_box(rect, picture));

  const pdfium::PdfiumLibrary& lib = context.lib();
  const int width = static_cast<int>(picture.width);
  // Stored as BGRx: every pixel is opaque, and BGRA would add a soft mask of
  // nothing but opaque pixels to the file.
  pdfium::BitmapHandle bitmap(&lib, lib.FPDFBitmap_CreateEx(width,
                                                            static_cast<int>(picture.height),
                                                            pdfium::kBitmapBGRx, pixels.data(),
                                                            width * 4));
  if (!bitmap) return could_not_change("no bitmap for the picture");
  pdfium::PageObjectHandle image(&lib,
                                 lib.FPDFPageObj_NewImageObj(context.document(doc)->document()));
  if (!image || !lib.FPDFImageObj_SetBitmap(nullptr, 0, image.get(), bitmap.get()))
    return could_not_change("the image object did not take the picture");
  return image;
}

// Replaces the page's objects and annotations by `image`; the page is as it
// was when this fails, but for annotations, which go last because PDFium
// cannot put one back.
std::optional<Failure> replace_page(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                    PageSize size, pdfium::PageObjectHandle image) {
  TakenObjects taken(lib, page);
  if (!taken.take_all()) {
    taken.put_back();
    return could_not_change("a page object could not be removed");
  }
  // The image is the unit square: scaled to the page and centred on it.
  const ObjectBox box{size.w, size.h, size.w / 2.0, size.h / 2.0};
  const Placement at{size.w / 2.0, size.h / 2.0, 0};
  if (!place_object(lib, page, size, image, box, at)) {
    taken.put_back();
    return could_not_change("no display mapping of the page");
  }
  auto remove_picture = [&] {
    if (FPDF_PAGEOBJECT placed = lib.FPDFPage_GetObject(page, 0))
      if (lib.FPDFPage_RemoveObject(page, placed)) lib.FPDFPageObj_Destroy(placed);
  };
  if (!regenerate_page_content(lib, page)) {
    remove_picture();
    taken.put_back();
    return could_not_change("the page's content was not regenerated");
  }
  while (lib.FPDFPage_GetAnnotCount(page) > 0)
    if (!lib.FPDFPage_RemoveAnnot(page, 0)) {
      remove_picture();
      taken.put_back();
      return could_not_change("an annotation could not be removed");
    }
  return std::nullopt;
}

}  // namespace

RedactPicture redact_picture(double w, double h) {
  const double scale = std::min(kMaxSide / std::max(1.0, std::max(w, h)), kMaxPixelsPerPoint);
  auto side = [scale](double points) {
    return static_cast<uint32_t>(std::max(1.0, std::round(points * scale)));
  };
  return {scale, side(w), side(h)};
}

PixelBox redact_pixel_box(const RectF& rect, const RedactPicture& picture) {
  const double s = picture.scale;
  return {clamp_pixel(std::floor(rect.x * s) - 1, picture.width),
          clamp_pixel(std::floor(rect.y * s) - 1, picture.height),
          clamp_pixel(std::ceil((rect.x + rect.w) * s) + 1, picture.width),
          clamp_pixel(std::ceil((rect.y + rect.h) * s) + 1, picture.height)};
}

void black_out(Pixels& pixels, const RedactPicture& picture, const PixelBox& box) {
  const size_t stride = static_cast<size_t>(picture.width) * 4;
  for (uint32_t y = 0; y < picture.height; ++y) {
    uint8_t* row = pixels.data() + y * stride;
    const bool covered_row = y >= box.top && y < box.bottom;
    for (uint32_t x = 0; x < picture.width; ++x) {
      uint8_t* pixel = row + static_cast<size_t>(x) * 4;
      if (covered_row && x >= box.left && x < box.right) pixel[0] = pixel[1] = pixel[2] = 0;
      pixel[3] = 0xFF;
    }
  }
}

void handle(OpContext& context, const Redact& request) {
  DocumentEntry* entry = editable_document(context, request.doc);
  if (!entry) return;
  const pdfium::PdfiumLibrary& lib = context.lib();
  std::optional<Failure> failed;
  try {
    if (lib.FPDF_GetSecurityHandlerRevision(entry->document()) >= 0) {
      failed = password_protected();
    } else if (FPDF_PAGE page = context.page(request.doc, request.page); !page) {
      failed = could_not_change("page " + std::to_string(request.page) + " does not load");
    } else {
      const PageSize size = displayed_page_size(context, request.doc, request.page);
      auto image = picture_object(context, request.doc, request.page, size, request.rect);
      if (auto* failure = std::get_if<Failure>(&image))
        failed = std::move(*failure);
      else if (FPDF_PAGE rendered = context.page(request.doc, request.page))
        // Asked for again: rendering may have loaded other pages in between.
        failed = replace_page(lib, rendered, size,
                              std::move(std::get<pdfium::PageObjectHandle>(image)));
      else
        failed = could_not_change("the page went after rendering");
    }
  } catch (const std::bad_alloc&) {
    failed = could_not_change(exception_cause(std::current_exception()));
  }
  if (failed) {
    context.send(Notice{failed->message, failed->cause});
    return;
  }
  // The form filler keeps its own list of the page's widgets: the page is
  // loaded afresh, so the removed ones are not drawn over the picture.
  entry->close_pages();
  entry->redacted_pages().insert(request.page);
  context.undo_stacks().clear(request.doc);
  context.send(DocumentChanged{request.doc, true, 0, std::nullopt, request.page});
}

}  // namespace brisvel
