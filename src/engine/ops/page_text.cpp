/*
 * Turns a page's text into characters with boxes in display points. load_page_text loads the page
 * and its text page, reads PDFium's per-index values, maps each character's box through a device
 * 64 units per point at the displayed page size, and joins surrogate pairs. handle answers each
 * LoadPageText with that result or, when memory runs out, an empty one.
 */
#include "engine/ops/page_text.h"

#include <climits>
#include <cmath>
#include <new>

#include "engine/ops/context.h"
#include "engine/pdfium/handles.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

constexpr double kUnitsPerPoint = 64.0;

// 595 points become 38080 units; NaN becomes 0, and values beyond the int range are clamped before
// the cast.
int device_units(float points) {
  const double units = std::round(static_cast<double>(points) * kUnitsPerPoint);
  if (std::isnan(units)) return 0;
  return static_cast<int>(
      std::clamp(units, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// A box whose width is not positive, the all-zero box or NaN included, counts as absent. {0,0,2,2}
// with {1,1,3,3} gives {0,0,4,4}.
CharBox united(const CharBox& a, const CharBox& b) {
  if (!(a.w > 0)) return b;
  if (!(b.w > 0)) return a;
  const float left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  return {left, top, std::max(a.x + a.w, b.x + b.w) - left, std::max(a.y + a.h, b.y + b.h) - top};
}

}  // namespace

std::vector<CharBox> char_boxes(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                FPDF_TEXTPAGE text, PageSize size, int first, int end) {
  std::vector<CharBox> boxes;
  if (first >= end) return boxes;
  boxes.reserve(static_cast<size_t>(end - first));
  const int size_x = device_units(size.w), size_y = device_units(size.h);
  for (int i = first; i < end; ++i) {
    double left = 0, right = 0, bottom = 0, top = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // A failed lookup, an empty or NaN box, or a failed mapping still pushes a box, so boxes stay
    // aligned with the character indices.
    if (!lib.FPDFText_GetCharBox(text, i, &left, &right, &bottom, &top) || !(left < right) ||
        !(bottom < top) ||
        !lib.FPDF_PageToDevice(page, 0, 0, size_x, size_y, 0, left, top, &x1, &y1) ||
        !lib.FPDF_PageToDevice(page, 0, 0, size_x, size_y, 0, right, bottom, &x2, &y2)) {
      boxes.push_back({});
      continue;
    }
    // The two corners may come back in either order once /Rotate applies; min and max find the top
    // left. x1 = 6400 gives 100 points.
    const double x = std::min(x1, x2), y = std::min(y1, y2);
    boxes.push_back({static_cast<float>(x / kUnitsPerPoint), static_cast<float>(y / kUnitsPerPoint),
                     static_cast<float>((std::max(x1, x2) - x) / kUnitsPerPoint),
                     static_cast<float>((std::max(y1, y2) - y) / kUnitsPerPoint)});
  }
  return boxes;
}

PageChars join_code_units(std::span<const uint32_t> units, std::span<const CharBox> boxes) {
  PageChars out;
  // Values beyond the shorter of the two lists are dropped.
  const size_t count = std::min(units.size(), boxes.size());
  out.chars.reserve(count);
  out.boxes.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t u = units[i];
    // 0xD83D followed by 0xDE00 becomes U+1F600 with one box over both, and the loop skips the low
    // half.
    if (is_high_surrogate(u) && i + 1 < count && is_low_surrogate(units[i + 1])) {
      out.chars.push_back(join_surrogates(u, units[i + 1]));
      out.boxes.push_back(united(boxes[i], boxes[i + 1]));
      ++i;
      continue;
    }
    // A lone surrogate or a value past 0x10FFFF becomes U+FFFD and keeps its own box.
    const bool scalar = u <= 0x10FFFF && !is_surrogate(u);
    out.chars.push_back(scalar ? static_cast<char32_t>(u) : kReplacementCharacter);
    out.boxes.push_back(boxes[i]);
  }
  return out;
}

PageSize displayed_page_size(OpContext& context, DocId doc, uint32_t page) {
  DocumentEntry* entry = context.document(doc);
  FS_SIZEF size{};
  // A closed document or a size PDFium cannot read gives the fallback size.
  if (!entry ||
      !context.lib().FPDF_GetPageSizeByIndexF(entry->document(), static_cast<int>(page), &size))
    return kFallbackPageSize;
  return {size.width, size.height};
}

std::vector<uint32_t> page_code_units(OpContext& context, DocId doc, uint32_t page) {
  std::vector<uint32_t> units;
  const pdfium::PdfiumLibrary& lib = context.lib();
  if (FPDF_PAGE loaded = context.page(doc, page)) {
    pdfium::TextPageHandle text(&lib, lib.FPDFText_LoadPage(loaded));
    // A text page that fails to load reads as 0 characters, and a negative count reserves nothing.
    const int count = text ? lib.FPDFText_CountChars(text.get()) : 0;
    units.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) units.push_back(lib.FPDFText_GetUnicode(text.get(), i));
  }
  return units;
}

PageChars load_page_text(OpContext& context, DocId doc, uint32_t index) {
  FPDF_PAGE page = context.page(doc, index);
  if (!page) return {};
  const pdfium::PdfiumLibrary& lib = context.lib();
  pdfium::TextPageHandle text(&lib, lib.FPDFText_LoadPage(page));
  if (!text) return {};
  const int count = std::max(0, lib.FPDFText_CountChars(text.get()));
  std::vector<uint32_t> units(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    units[static_cast<size_t>(i)] = lib.FPDFText_GetUnicode(text.get(), i);
  const std::vector<CharBox> boxes =
      char_boxes(lib, page, text.get(), displayed_page_size(context, doc, index), 0, count);
  return join_code_units(units, boxes);
}

void handle(OpContext& context, const LoadPageText& request) {
  PageChars text;
  try {
    // Only bad_alloc is caught here; any other exception leaves handle.
    text = load_page_text(context, request.doc, request.page);
  } catch (const std::bad_alloc&) {
    // The UI waits for an answer for every page it asks about; a page too big
    // for memory answers as a page without text, like one that cannot load.
    text = {};
  }
  context.send(
      PageTextLoaded{request.doc, request.page, std::move(text.chars), std::move(text.boxes)});
}

}  // namespace brisvel
