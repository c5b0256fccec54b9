// The document the benchmarks share: letter pages full of text lines and a
// row of coloured squares, made in memory so every run measures the same thing.
#pragma once

#include <string>

#include "fixtures/pdf_writer.h"

namespace brisvel {

inline std::string generated_document(int pages) {
  fixtures::FixtureDocument doc;
  for (int p = 0; p < pages; ++p) {
    std::string content;
    for (int line = 0; line < 45; ++line)
      content += fixtures::text_at(40, 760 - line * 16, 11,
                                   "Line " + std::to_string(line) +
                                       " of a generated page with enough words to fill it");
    for (int box = 0; box < 20; ++box)
      content += fixtures::filled_rect(30 + box * 27, 40, 20, 20, box / 20.0f, 0.3f, 0.6f);
    doc.pages.push_back({612, 792, 0, content});
  }
  return fixtures::make_pdf(doc);
}

}  // namespace brisvel
