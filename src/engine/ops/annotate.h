// Annotations added through PDFium's annotation interface, and the note under
// a point. Requests carry display points; they are turned into PDF user space
// here, through the displayed page, so a rotated page is marked where the user
// saw the text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/pdfium/pdfium_library.h"
#include "protocol/annotations.h"
#include "protocol/documents.h"

namespace brisvel {

class OpContext;

// Points of PDF user space (origin bottom-left of the unrotated page, y up).
struct UserPoint {
  double x = 0, y = 0;
};

// round(points * 64), saturated to the int32 range; NaN gives 0.
int32_t device_units(double points);

// A display point of a page displayed at `size` to user space, through a
// virtual device of 64 units per point so that the page's /Rotate applies and
// positions keep 1/64 point. Null when PDFium refuses the conversion.
std::optional<UserPoint> display_to_user(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                         PageSize size, PointF at);

// PDFium's annotation subtype for a request; null when its kind, variant and
// payload do not belong together.
std::optional<int> annotation_subtype(const AddAnnotation& request);

// UTF-16LE code units to UTF-8, ending at the first NUL; unpaired surrogates
// become U+FFFD.
std::string utf8_from_utf16_units(std::span<const FPDF_WCHAR> units);

// A string value of an annotation, read with the two-call pattern; empty when
// it is missing.
std::string annotation_string(const pdfium::PdfiumLibrary& lib, FPDF_ANNOTATION annotation,
                              const char* key);

// Adds the annotation and pushes its undo entry: DocumentChanged on success,
// otherwise a Notice, with the page left as it was.
void handle(OpContext& context, const AddAnnotation& request);

// Sends AnnotationNote with the text of the topmost annotation under the point
// whose Contents is not blank; nothing when there is none.
void handle(OpContext& context, const QueryAnnotationNote& request);

}  // namespace brisvel
