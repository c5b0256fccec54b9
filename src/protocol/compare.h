// Comparing the text of two open documents.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/columns.h"
#include "protocol/types.h"

namespace brisvel {

struct CompareDocuments {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Leave,
                                          Changes::Nothing};
  DocId a = 0, b = 0;
  RequestId id = 0;
};

struct TextDifference {
  uint32_t page = 0;
  std::vector<RectF> rects;
};
struct CompareResult {
  DocId doc = 0;
  std::vector<TextDifference> differences;
  // The words (and single signs) of this document that have no partner in the other.
  uint64_t changed_words = 0;
};

}  // namespace brisvel
