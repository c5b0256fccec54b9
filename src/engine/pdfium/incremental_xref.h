// A repair of PDFium's incremental save. When the file's cross-references are
// a stream, the update PDFium appends ends in a new cross-reference stream
// that lacks /Type /XRef and the endobj closing it. PDFium reads its own
// output back; qpdf and other readers take the file for damaged.
#pragma once

#include <cstdint>
#include <vector>

namespace brisvel::pdfium {

// Completes the last cross-reference stream of `bytes` (the one startxref names)
// when it has those two faults; anything else is left as it is. Only bytes
// after that object's start move, so every offset the file states still holds.
// Returns whether it changed anything.
bool complete_incremental_xref_stream(std::vector<uint8_t>& bytes);

}  // namespace brisvel::pdfium
