/*
 * Reads a PNG or JPEG file, picked by its extension, and decodes it to B G R A pixels. It wraps
 * those pixels in a PDFium bitmap and an image object, fits the object uniformly into the
 * requested rectangle about that rectangle's centre, and regenerates the page content. handle runs
 * these steps in order: the editable-document check, the read, the page load and the insertion. It
 * then sends one Notice for a failure, or pushes an ObjectsAdded undo entry with the new object's
 * index and sends DocumentChanged. A bad_alloc raised along the way becomes a failure notice.
 */
#include "engine/ops/insert_image.h"
#include "engine/ops/page_content.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

#include "engine/codec/png_reader.h"
#include "engine/ops/context.h"
#include "engine/ops/editable.h"
#include "engine/ops/page_text.h"
#include "engine/ops/placement.h"
#include "engine/pdfium/handles.h"
#include "i18n/tr.h"
#include "files/read_file.h"

namespace brisvel {
namespace {

// Larger than any picture within the pixel limits could reasonably be stored in.
constexpr uint64_t kMaxImageFileBytes = 512ull << 20;

Failure unreadable(std::string cause) {
  return {Message(tr("그림 파일을 읽지 못했습니다", "Could not read the image file")),
          std::move(cause)};
}

// Adds the picture to the page; the object's index, or why not.
std::variant<uint32_t, Failure> insert_picture(const pdfium::PdfiumLibrary& lib,
                                               DocumentEntry& entry, FPDF_PAGE page,
                                               PageSize size, const InsertImage& request,
                                               DecodedPicture& picture) {
  const int width = static_cast<int>(picture.width);
  const int height = static_cast<int>(picture.height);
  // The bitmap is built over the decoded pixels with a stride of four bytes per pixel, so a
  // 300-pixel-wide picture gives 1200. It is released as soon as the image object has taken it.
  pdfium::BitmapHandle bitmap(
      &lib, lib.FPDFBitmap_CreateEx(width, height, pdfium::kBitmapBGRA, picture.pixels.data(),
                                    width * 4));
  if (!bitmap) return could_not_change("no bitmap of the picture's size");
  pdfium::PageObjectHandle image(&lib, lib.FPDFPageObj_NewImageObj(entry.document()));
  if (!image) return could_not_change("no image object");
  const bool set = lib.FPDFImageObj_SetBitmap(nullptr, 0, image.get(), bitmap.get());
  bitmap.reset();
  if (!set) return could_not_change("the image object did not take the picture");

  const RectF& r = request.rect;
  // For example, a 400 x 200 picture in a 100 x 100 rectangle gives the scale min(0.25, 0.5) =
  // 0.25, so it becomes 100 x 50.
  const FittedSize fitted = fit_image(width, height, r.w, r.h);
  // The image object is the unit square: its scale is its size.
  const ObjectBox box{fitted.width, fitted.height, fitted.width / 2, fitted.height / 2};
  // The picture is centred on the rectangle's centre with no rotation, so any room left over in
  // the non-fitting direction is split evenly on both sides.
  const Placement at{r.x + r.w / 2.0, r.y + r.h / 2.0, 0};
  if (!place_object(lib, page, size, image, box, at))
    return could_not_change("no display mapping of the page");
  // The page's last object is taken to be the one just placed, and its index is what the undo
  // entry records.
  const int objects = lib.FPDFPage_CountObjects(page);
  FPDF_PAGEOBJECT placed = objects > 0 ? lib.FPDFPage_GetObject(page, objects - 1) : nullptr;
  if (!regenerate_page_content(lib, page) || !placed) {
    // If regeneration fails, the placed object is removed and destroyed, so the page keeps only
    // what it had before.
    if (placed && lib.FPDFPage_RemoveObject(page, placed)) lib.FPDFPageObj_Destroy(placed);
    return could_not_change("the page's content was not regenerated");
  }
  return static_cast<uint32_t>(objects - 1);
}

}  // namespace

std::optional<ImageFormat> image_format_of(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // An empty extension, which is what a name without one or a dot-file gives, and a lone dot are
  // both rejected here.
  if (extension.size() < 2) return std::nullopt;
  // Each character is cast through unsigned char before tolower, which keeps bytes above 127 out
  // of undefined behaviour.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".png" || extension == ".apng") return ImageFormat::Png;
  if (extension == ".jpg" || extension == ".jpeg" || extension == ".jfif")
    return ImageFormat::Jpeg;
  return std::nullopt;
}

std::variant<DecodedPicture, std::string> read_image_file(const std::filesystem::path& path,
                                                          const PictureLimits& limits) {
  const auto format = image_format_of(path);
  if (!format) return std::string("not a PNG or JPEG file name");
  // The read is capped at kMaxImageFileBytes (512 MiB). Getting no bytes back gives the cause
  // string, not an exception.
  const auto bytes = files::read_whole_file(path, kMaxImageFileBytes);
  if (!bytes) return std::string("the file cannot be read");
  if (*format == ImageFormat::Png) return decode_png(*bytes, limits);
  return decode_jpeg(*bytes, PixelLayout::Bgra, limits);
}

// When w/iw is NaN, for example with w = 0 and iw = 0, std::min returns that NaN, so the height
// ratio is used instead: ih = 100 and h = 50 give the scale 0.5 and the size {0, 50}. A NaN in the
// height ratio needs no such step, because min then returns the width ratio.
FittedSize fit_image(double iw, double ih, double w, double h) {
  double s = std::min(w / iw, h / ih);
  if (std::isnan(w / iw)) s = h / ih;
  return {iw * s, ih * s};
}

void handle(OpContext& context, const InsertImage& request) {
  DocumentEntry* entry = editable_document(context, request.doc);
  if (!entry) return;
  // This starts as a failure so that the variant has a value before the attempt. Only a successful
  // insertion replaces it with an index.
  std::variant<uint32_t, Failure> inserted = could_not_change();
  try {
    auto decoded = read_image_file(request.image);
    if (auto* cause = std::get_if<std::string>(&decoded)) {
      inserted = unreadable(std::move(*cause));
    } else {
      const PageSize size = displayed_page_size(context, request.doc, request.page);
      FPDF_PAGE page = context.page(request.doc, request.page);
      if (!page)
        inserted = could_not_change("page " + std::to_string(request.page) + " does not load");
      else
        inserted = insert_picture(context.lib(), *entry, page, size, request,
                                  std::get<DecodedPicture>(decoded));
    }
  } catch (const std::bad_alloc&) {
    inserted = could_not_change(exception_cause(std::current_exception()));
  }
  if (auto* failure = std::get_if<Failure>(&inserted)) {
    context.send(Notice{failure->message, failure->cause});
    return;
  }
  UndoStacks& stacks = context.undo_stacks();
  stacks.push(request.doc, ObjectsAdded{{{request.page, std::get<uint32_t>(inserted)}}});
  context.send(DocumentChanged{request.doc, true, stacks.depth(request.doc), std::nullopt,
                               request.page});
}

}  // namespace brisvel
