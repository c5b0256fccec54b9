// The export prompts: which pages to save as pictures or as text. An accepted
// one builds the export job, its folder or text file left for the dialog.
#pragma once

#include <cstdint>

#include "app/prompt/tool_prompt.h"

namespace brisvel {

struct Prompt;  // app/prompt.h, which callers include

enum class ImageFormat : uint8_t { Jpeg, Png };

struct SaveImagesPrompt {
  ImageFormat format = ImageFormat::Png;
  ToolPromptResult enter(const PromptBase& prompt, const PromptDocument& document) const;
};
struct SaveTextPrompt {
  ToolPromptResult enter(const PromptBase& prompt, const PromptDocument& document) const;
};

Prompt make_save_images_prompt(DocId doc, ImageFormat format);
Prompt make_save_text_prompt(DocId doc);

}  // namespace brisvel
