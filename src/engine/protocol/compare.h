// Comparing the text of two open documents.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/protocol/types.h"

namespace brisvel {

struct CompareDocuments {
  static constexpr RequestKind request_kind = RequestKind::CompareDocuments;
  DocId a = 0, b = 0;
};

struct TextDifference {
  uint32_t page = 0;
  std::vector<RectF> rects;
};
struct CompareResult {
  static constexpr EventKind event_kind = EventKind::CompareResult;
  DocId doc = 0;
  std::vector<TextDifference> differences;
  // The words (and single signs) of this document that have no partner in the other.
  uint64_t changed_words = 0;
};

}  // namespace brisvel
