// The prompt for the text stamped on every page: the page-number format, a
// header or a watermark.
#pragma once

#include <cstdint>
#include <string>

#include "app/prompt/prompt_base.h"
#include "protocol/pages.h"

namespace brisvel {

struct Prompt;  // app/prompt.h, which callers include

// Enter with some text: stamp it at the position.
struct PromptStampText {
  DocId doc = 0;
  uint8_t position = 0;
  std::string text;
};

struct StampTextPrompt {
  uint8_t position = 0;  // 0-5 page numbers, 6 header, 7 watermark
  PromptStampText enter(DocId doc, std::string text) const;
};

// A position past 7 is taken as the watermark.
Prompt make_stamp_prompt(DocId doc, uint8_t position);

// The request the entered text sends: page numbers for positions 0-5, the
// header for 6, the watermark for 7 and past.
AddText stamp_request(const PromptStampText& entered);

struct MenuModel;
// The page-number positions, numbered 1-6: choice k is position k - 1.
MenuModel stamp_position_menu();

}  // namespace brisvel
