// PDFium's file-write callback into memory.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/pdfium/pdfium_api.h"

namespace brisvel::pdfium {

// PDFium hands the FPDF_FILEWRITE pointer back to the callback, so it must be the
// first member of a standard-layout writer for the cast back to be valid.
struct MemoryWriter {
  FPDF_FILEWRITE base{1, &MemoryWriter::write_block};
  std::vector<uint8_t> bytes;

  static int write_block(FPDF_FILEWRITE* self, const void* data, unsigned long size);
};
static_assert(std::is_standard_layout_v<MemoryWriter>);

}  // namespace brisvel::pdfium
