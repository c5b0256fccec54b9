#include "engine/pdfium/file_write.h"

#include <new>

namespace brisvel::pdfium {

int MemoryWriter::write_block(FPDF_FILEWRITE* self, const void* data, unsigned long size) {
  auto* writer = reinterpret_cast<MemoryWriter*>(self);
  try {
    const auto* begin = static_cast<const uint8_t*>(data);
    writer->bytes.insert(writer->bytes.end(), begin, begin + size);
    return 1;
  } catch (const std::bad_alloc&) {
    // An exception must not unwind through PDFium's frames.
    return 0;
  }
}

}  // namespace brisvel::pdfium
