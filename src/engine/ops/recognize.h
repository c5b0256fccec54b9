// Text recognition: the pages of a document without text are rendered, their
// words recognised, and an invisible text layer added over the word pictures,
// in the open document (undoable) or in a new file. The pure pieces (which
// pages, at what scale, the page transform) are here to be checked alone.
#pragma once

#include <cstdint>
#include <span>

#include "engine/ops/tool_outcome.h"
#include "protocol/pages.h"
#include "protocol/tools.h"
#include "engine/qpdf/text_layer.h"

namespace brisvel {

class OpContext;

// Longest bitmap side a page is rendered at for recognition, and its bounds.
inline constexpr uint32_t kOcrDefaultLimit = 2600;
inline constexpr uint32_t kOcrMinLimit = 500;
inline constexpr uint32_t kOcrMaxLimit = 10000;
// At most 220 pixels per inch.
inline constexpr double kOcrMaxScale = 220.0 / 72.0;

// Whether a page whose text is these PDFium per-index values needs
// recognition: fewer than 3 characters that are not white space, surrogate
// pairs counted as one character, U+0000, U+FFFE, U+FFFF and lone halves not
// counted at all.
bool needs_ocr(std::span<const uint32_t> units);

struct OcrScale {
  double scale = 1;
  uint32_t width = 1, height = 1;
  friend bool operator==(const OcrScale&, const OcrScale&) = default;
};
// The render of a w x h point page: its longer side at most `limit` pixels
// (clamped to kOcrMinLimit..kOcrMaxLimit) and at most kOcrMaxScale; each side
// rounded and at least 1.
OcrScale ocr_scale(float w, float h, uint32_t limit);

struct PdfPoint {
  double x = 0, y = 0;
};
// The transform from the images in PDF space of display points (0,0),
// (100,0) and (0,100).
DisplayToPdf display_to_pdf(PdfPoint origin, PdfPoint x100, PdfPoint y100);

// The RecognizeText request: the open document gains the layer in place.
void handle(OpContext& context, const RecognizeText& request);
// The job: the document with the layer is written to the job's output.
ToolOutcome handle(OpContext& context, const RecognizeTextToFile& job);

}  // namespace brisvel
