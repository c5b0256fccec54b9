/*
 * Builds the image and text export prompts and turns an accepted page list into an export job.
 * Both prompts share the page hint and the refusal for a bad range.
 */
#include "app/features/export/export_prompts.h"

#include <utility>

#include "app/prompt.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

// Pictures are always written at this resolution.
constexpr uint32_t kExportDpi = 150;

std::string_view pages_to_save_hint() {
  return tr("저장할 쪽 (예: 1-3, 5). 비워 두면 전체",
            "Pages to save (e.g. 1-3, 5). Leave empty for all");
}

}  // namespace

ToolPromptResult SaveImagesPrompt::enter(const PromptBase& p, const PromptDocument& d) const {
  auto pages = listed_pages_or_all(p.input, d.page_count);
  // Input that yields no page list refuses the entry and builds no job.
  if (!pages) return page_range_refusal();
  // Images go to a folder chosen later, named from the document's stem, at kExportDpi. The flag is
  // true only for JPEG.
  return folder_output(p.doc, d,
                       ExportImages{p.doc, std::move(*pages), {}, name_stem(d.path), kExportDpi,
                                    format == ImageFormat::Jpeg});
}

ToolPromptResult SaveTextPrompt::enter(const PromptBase& p, const PromptDocument& d) const {
  auto pages = listed_pages_or_all(p.input, d.page_count);
  if (!pages) return page_range_refusal();
  PendingOutput out;
  out.doc = p.doc;
  // The text file is proposed beside the document, named from its stem plus .txt. The dialog then
  // settles the final path.
  out.proposed = d.path.parent_path() / (name_stem(d.path) + ".txt");
  out.extension = "txt";
  out.job = ExportText{p.doc, std::move(*pages), {}};
  return PromptOutput{std::move(out)};
}

Prompt make_save_images_prompt(DocId doc, ImageFormat format) {
  return make_prompt(SaveImagesPrompt{format}, doc, tr("이미지로 저장", "Save as images"),
                     pages_to_save_hint());
}

Prompt make_save_text_prompt(DocId doc) {
  return make_prompt(SaveTextPrompt{}, doc, tr("텍스트로 저장", "Save as text"),
                     pages_to_save_hint());
}

}  // namespace brisvel
