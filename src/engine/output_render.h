// Pictures of whole pages for what leaves the program as pixels: exported
// images, text recognition and redaction all render through here, so they
// agree with each other and with the screen.
#pragma once

#include <cstdint>
#include <variant>

#include "protocol/documents.h"

namespace brisvel {

class OpContext;

enum class OutputRenderFailure { PageNotLoaded, NoBitmap };
using OutputRender = std::variant<Pixels, OutputRenderFailure>;

// Page `page` of open document `doc` as `width` x `height` BGRx pixels
// (stride width * 4): white behind the page, no rotation beyond the page's
// own, annotations drawn, and form fields drawn without the screen's highlight
// tint. NoBitmap covers a size PDFium refuses and memory that cannot be had.
OutputRender render_for_output(OpContext& context, DocId doc, uint32_t page, uint32_t width,
                               uint32_t height);

}  // namespace brisvel
