/*
 * Turns AddAnnotation requests into PDFium annotations and answers note queries. For an addition,
 * handle checks permissions and maps kind, variant and payload to a subtype. create_annotation
 * then makes and colours the annotation and visits the payload with Geometry, which converts
 * display points through display_to_user and sets the quads, stroke, border, rectangle or text. A
 * success is pushed to the undo stacks and reported as DocumentChanged; a failure removes what was
 * made and sends a Notice with its cause. A note query scans annotations from last to first for a
 * rectangle holding the point and non-blank Contents.
 */
#include "engine/ops/annotate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "engine/ops/context.h"
#include "unicode/unicode.h"
#include "engine/ops/page_text.h"
#include "engine/pdfium/handles.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

constexpr int kSubtypeText = 1;
constexpr int kSubtypeSquare = 5;
constexpr int kSubtypeCircle = 6;
constexpr int kSubtypeHighlight = 9;
constexpr int kSubtypeUnderline = 10;
constexpr int kSubtypeStrikeout = 12;
constexpr int kSubtypeInk = 15;
constexpr FPDFANNOT_COLORTYPE kColorTypeColor = 0;
// The note icon is a square of this many points whose top-left is the click.
constexpr float kNoteSide = 20;

std::string failed_message() {
  return std::string(tr("주석을 넣지 못했습니다", "Could not add the annotation"));
}

// The bounding box of user-space points, grown by `margin` on every side.
struct Bounds {
  // Starts at infinities so the first add sets all four edges. Every caller adds at least one
  // point before taking the rectangle.
  double left = std::numeric_limits<double>::infinity();
  double bottom = std::numeric_limits<double>::infinity();
  double right = -std::numeric_limits<double>::infinity();
  double top = -std::numeric_limits<double>::infinity();
  void add(UserPoint p) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    bottom = std::min(bottom, p.y);
    top = std::max(top, p.y);
  }
  // FS_RECTF is left, top, right, bottom, with y up, so the margin goes onto top and off bottom:
  // points (10, 20) and (30, 40) with margin 1 give 9, 41, 31, 19.
  FS_RECTF rect(double margin) const {
    return {static_cast<float>(left - margin), static_cast<float>(top + margin),
            static_cast<float>(right + margin), static_cast<float>(bottom - margin)};
  }
};

// Visited on the request's payload. Each overload fills in the annotation that was already created
// and returns false at the first refused step, leaving its removal to create_annotation.
struct Geometry {
  const pdfium::PdfiumLibrary& lib;
  FPDF_PAGE page;
  PageSize size;
  FPDF_ANNOTATION annotation;

  std::optional<UserPoint> user(float x, float y) const {
    return display_to_user(lib, page, size, PointF{x, y});
  }

  // Each rectangle adds one quadrilateral, so a highlight across three lines is one annotation
  // with three quads. Its rectangle is their union, widened by 1 point.
  bool operator()(const MarkupRects& markup) const {
    if (markup.rects.empty()) return false;
    Bounds bounds;
    for (const RectF& r : markup.rects) {
      // Upper left, upper right, lower left, lower right as displayed: the order
      // the quadrilateral's points are defined in.
      const auto ul = user(r.x, r.y), ur = user(r.x + r.w, r.y);
      const auto ll = user(r.x, r.y + r.h), lr = user(r.x + r.w, r.y + r.h);
      if (!ul || !ur || !ll || !lr) return false;
      const FS_QUADPOINTSF quad{
          static_cast<float>(ul->x), static_cast<float>(ul->y), static_cast<float>(ur->x),
          static_cast<float>(ur->y), static_cast<float>(ll->x), static_cast<float>(ll->y),
          static_cast<float>(lr->x), static_cast<float>(lr->y)};
      if (!lib.FPDFAnnot_AppendAttachmentPoints(annotation, &quad)) return false;
      for (const auto& p : {ul, ur, ll, lr}) bounds.add(*p);
    }
    const FS_RECTF rect = bounds.rect(1.0);
    return lib.FPDFAnnot_SetRect(annotation, &rect);
  }

  // A stroke needs at least two points. The rectangle is widened by the stroke width so the line's
  // thickness stays inside it.
  bool operator()(const Ink& ink) const {
    if (ink.points.size() < 2) return false;
    std::vector<FS_POINTF> points;
    Bounds bounds;
    for (const PointF& at : ink.points) {
      const auto p = user(at.x, at.y);
      if (!p) return false;
      points.push_back({static_cast<float>(p->x), static_cast<float>(p->y)});
      bounds.add(*p);
    }
    if (lib.FPDFAnnot_AddInkStroke(annotation, points.data(), points.size()) < 0) return false;
    // The last argument is the line width; both corner radii are 0.
    if (!lib.FPDFAnnot_SetBorder(annotation, 0, 0, ink.width)) return false;
    const FS_RECTF rect = bounds.rect(ink.width);
    return lib.FPDFAnnot_SetRect(annotation, &rect);
  }

  // Only two opposite display corners are converted. On a rotated page they can become any pair of
  // opposite corners in user space, and Bounds sorts them into left, right, bottom and top.
  bool operator()(const Shape& shape) const {
    const RectF& r = shape.rect;
    const auto a = user(r.x, r.y), b = user(r.x + r.w, r.y + r.h);
    if (!a || !b) return false;
    if (!lib.FPDFAnnot_SetBorder(annotation, 0, 0, shape.border)) return false;
    Bounds bounds;
    bounds.add(*a);
    bounds.add(*b);
    const FS_RECTF rect = bounds.rect(0);
    return lib.FPDFAnnot_SetRect(annotation, &rect);
  }

  // The square is measured in display points, so after conversion the click can sit at any corner
  // in user space; Bounds sorts the corners out.
  bool operator()(const Note& note) const {
    const auto a = user(note.at.x, note.at.y);
    const auto b = user(note.at.x + kNoteSide, note.at.y + kNoteSide);
    if (!a || !b) return false;
    Bounds bounds;
    bounds.add(*a);
    bounds.add(*b);
    const FS_RECTF rect = bounds.rect(0);
    if (!lib.FPDFAnnot_SetRect(annotation, &rect)) return false;
    const std::u16string text = utf16_from_utf8(note.text);  // keeps its terminating NUL
    return lib.FPDFAnnot_SetStringValue(annotation, "Contents",
                                        reinterpret_cast<FPDF_WIDESTRING>(text.c_str()));
  }
};

// Creates the annotation on the page; its index on success. Whatever this call
// created is removed again on failure, and nothing else: the page may already
// hold the user's annotations.
std::optional<uint32_t> create_annotation(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                          PageSize size, const AddAnnotation& request,
                                          int subtype) {
  // Counted before creation, so the new annotation's index can be known afterwards.
  const int before = lib.FPDFPage_GetAnnotCount(page);
  pdfium::AnnotationHandle annotation(&lib, lib.FPDFPage_CreateAnnot(page, subtype));
  const bool created = static_cast<bool>(annotation);
  const bool ok = created &&
                  lib.FPDFAnnot_SetColor(annotation.get(), kColorTypeColor, request.color.r,
                                         request.color.g, request.color.b, 255) &&
                  std::visit(Geometry{lib, page, size, annotation.get()}, request.payload);
  // The handle is closed before the page's list is counted or changed again.
  annotation.reset();
  // PDFium appends a created annotation, so exactly one more means it sits at
  // the old count; any other count means this call cannot tell which is its own.
  const int after = lib.FPDFPage_GetAnnotCount(page);
  // The before >= 0 test rules out a failed count. For example, 3 annotations before and 4 after
  // put the new one at index 3.
  const bool found = created && before >= 0 && after == before + 1;
  if (ok && found) return static_cast<uint32_t>(before);
  // Removed only when its index is certain; with any other count nothing is removed, so existing
  // annotations stay untouched.
  if (found) lib.FPDFPage_RemoveAnnot(page, before);
  return std::nullopt;
}

// The six ASCII whitespace bytes, checked one at a time; an empty string counts as blank.
bool blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
}

}  // namespace

// For example, 12.3 points gives round(787.2) = 787. Values are clamped before the cast, since
// converting an out-of-range double to int32 is undefined behaviour.
int32_t device_units(double points) {
  const double scaled = std::round(points * 64.0);
  if (std::isnan(scaled)) return 0;
  if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(scaled);
}

std::optional<UserPoint> display_to_user(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                         PageSize size, PointF at) {
  UserPoint p;
  // The virtual device is the displayed page at origin (0, 0), given rotation 0, so the only
  // rotation applied is the page's own.
  if (!lib.FPDF_DeviceToPage(page, 0, 0, device_units(size.w), device_units(size.h), 0,
                             device_units(at.x), device_units(at.y), &p.x, &p.y))
    return std::nullopt;
  return p;
}

// For Markup, the variant indexes highlight, underline and strikeout in that order; for Shape, 0
// is a square and 1 a circle. Any other variant, or a payload of the wrong alternative, gives
// null.
std::optional<int> annotation_subtype(const AddAnnotation& request) {
  switch (request.kind) {
    case AnnotationKind::Markup: {
      if (!std::holds_alternative<MarkupRects>(request.payload)) return std::nullopt;
      constexpr int kMarkup[] = {kSubtypeHighlight, kSubtypeUnderline, kSubtypeStrikeout};
      if (request.variant >= std::size(kMarkup)) return std::nullopt;
      return kMarkup[request.variant];
    }
    case AnnotationKind::Ink:
      if (!std::holds_alternative<Ink>(request.payload)) return std::nullopt;
      return kSubtypeInk;
    case AnnotationKind::Shape:
      if (!std::holds_alternative<Shape>(request.payload) || request.variant > 1)
        return std::nullopt;
      return request.variant == 1 ? kSubtypeCircle : kSubtypeSquare;
    case AnnotationKind::Note:
      if (!std::holds_alternative<Note>(request.payload)) return std::nullopt;
      return kSubtypeText;
  }
  return std::nullopt;
}

std::string utf8_from_utf16_units(std::span<const FPDF_WCHAR> units) {
  // Stops at the first NUL, or at the span's end when there is none.
  const auto end = std::find(units.begin(), units.end(), FPDF_WCHAR{0});
  return utf8_from_utf16(std::u16string(units.begin(), end));
}

std::string annotation_string(const pdfium::PdfiumLibrary& lib, FPDF_ANNOTATION annotation,
                              const char* key) {
  // The first call, with no buffer, only asks for the length in bytes; fewer than 2 bytes hold no
  // whole UTF-16 unit.
  const unsigned long length = lib.FPDFAnnot_GetStringValue(annotation, key, nullptr, 0);
  if (length < 2) return {};
  // Rounded down to whole code units, with room for a NUL PDFium may not write.
  std::vector<FPDF_WCHAR> buffer((length & ~1ul) / 2 + 1, 0);
  lib.FPDFAnnot_GetStringValue(annotation, key, buffer.data(), buffer.size() * 2);
  return utf8_from_utf16_units(buffer);
}

void handle(OpContext& context, const AddAnnotation& request) {
  UndoStacks& stacks = context.undo_stacks();
  DocumentEntry* entry = context.document(request.doc);
  // Only a document that was found is checked here; a missing one falls through to the failure
  // path below with its own cause.
  if (entry && !may_annotate(entry->permissions())) {
    context.send(Notice{restricted_by_password().message});
    return;
  }
  const std::optional<int> subtype = annotation_subtype(request);
  // No page is loaded for a request already known to be invalid, so the chain of causes below can
  // tell which step failed.
  FPDF_PAGE page = entry && subtype ? context.page(request.doc, request.page) : nullptr;
  std::optional<uint32_t> index;
  Cause cause;
  try {
    if (page)
      index = create_annotation(context.lib(), page,
                                displayed_page_size(context, request.doc, request.page), request,
                                *subtype);
    // The undo entry records the page and the index the annotation received.
    if (index) stacks.push(request.doc, AnnotationAdded{request.page, *index});
  } catch (const std::bad_alloc&) {
    // The annotation is already in the page when only the undo entry does not
    // fit: take it out again, since it could not be undone.
    if (index) context.lib().FPDFPage_RemoveAnnot(page, static_cast<int>(*index));
    index.reset();
    cause = exception_cause(std::current_exception());
  }
  if (!index) {
    // The causes follow the order the checks ran in; a cause already set by the bad_alloc handler
    // is kept.
    if (cause.empty())
      cause = !entry     ? "no open document " + std::to_string(request.doc)
              : !subtype ? "kind, variant and payload do not belong together"
              : !page    ? "page " + std::to_string(request.page) + " does not load"
                         : "the annotation was not made on the page";
    context.send(Notice{failed_message(), std::move(cause)});
    return;
  }
  context.send(DocumentChanged{request.doc, true, stacks.depth(request.doc), std::nullopt,
                               request.page});
}

void handle(OpContext& context, const QueryAnnotationNote& request) {
  FPDF_PAGE page = context.page(request.doc, request.page);
  if (!page) return;
  const pdfium::PdfiumLibrary& lib = context.lib();
  const PageSize size = displayed_page_size(context, request.doc, request.page);
  const auto at = display_to_user(lib, page, size, request.at);
  if (!at) return;
  try {
    // Walks from the last index down, since later annotations are drawn on top, so the topmost hit
    // wins.
    for (int i = lib.FPDFPage_GetAnnotCount(page) - 1; i >= 0; --i) {
      // Owned, so every annotation opened here is closed on every path.
      pdfium::AnnotationHandle annotation(&lib, lib.FPDFPage_GetAnnot(page, i));
      FS_RECTF r{};
      if (!annotation || !lib.FPDFAnnot_GetRect(annotation.get(), &r)) continue;
      // Taking min and max on each axis copes with a rectangle stored with its edges swapped;
      // points on an edge count as inside.
      const bool hit = std::min(r.left, r.right) <= at->x && at->x <= std::max(r.left, r.right) &&
                       std::min(r.bottom, r.top) <= at->y && at->y <= std::max(r.bottom, r.top);
      if (!hit) continue;
      std::string text = annotation_string(lib, annotation.get(), "Contents");
      // A blank note lets the search go on to annotations lying underneath.
      if (blank(text)) continue;
      context.send(AnnotationNote{std::move(text)});
      return;
    }
  } catch (const std::bad_alloc&) {
    // A note too large to read shows nothing, like a click beside every note.
  }
}

}  // namespace brisvel
