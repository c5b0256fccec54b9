/*
 * Renders one page into a width by height pixel buffer with annotations and form fields, the form
 * highlight hidden, and reports a page that does not load or a bitmap that cannot be made as
 * failure values.
 */
#include "engine/output_render.h"

#include <climits>
#include <new>

#include "engine/ops/context.h"
#include "engine/render.h"

namespace brisvel {

OutputRender render_for_output(OpContext& context, DocId doc, uint32_t page, uint32_t width,
                               uint32_t height) {
  DocumentEntry* entry = context.document(doc);
  FPDF_PAGE loaded = entry ? context.page(doc, page) : nullptr;
  if (!loaded) return OutputRenderFailure::PageNotLoaded;
  // Keeps a 4-byte-per-pixel row within int.
  if (width == 0 || height == 0 || width > INT_MAX / 4 || height > INT_MAX)
    return OutputRenderFailure::NoBitmap;
  try {
    FormEnvironment* form = entry->form();
    // Hides the highlight while this object lives.
    const FormHighlightHidden untinted(context.lib(), form);
    const PageArea area{width, height, 0, 0, static_cast<int>(width), static_cast<int>(height)};
    auto pixels = render_page_area(context.lib(), loaded, form ? form->handle.get() : nullptr,
                                   area, pdfium::kRenderAnnotations);
    if (!pixels) return OutputRenderFailure::NoBitmap;
    return std::move(*pixels);
  } catch (const std::bad_alloc&) {
    return OutputRenderFailure::NoBitmap;
  }
}

}  // namespace brisvel
