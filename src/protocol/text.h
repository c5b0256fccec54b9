// The text of pages and searching it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/columns.h"
#include "protocol/types.h"

namespace brisvel {

// w <= 0 means the character has no box.
struct CharBox {
  float x = 0, y = 0, w = 0, h = 0;
};
struct TextPos {
  uint64_t page = 0, ch = 0;
};

struct LoadPageText {
  static constexpr RequestColumns columns{LiveEditFirst::Leave, FormFocusFirst::Leave,
                                          Changes::Nothing};
  DocId doc = 0;
  uint32_t page = 0;
};
struct StartFind {
  static constexpr RequestColumns columns{LiveEditFirst::Leave, FormFocusFirst::Leave,
                                          Changes::Nothing};
  std::vector<DocId> docs;
  std::string query;
  // FindHits and FindFinished carry the same field, which ties each answer to the search that
  // asked for it.
  FindGeneration generation = 0;
  uint8_t option = 0;
};

struct PageTextLoaded {
  DocId doc = 0;
  uint32_t page = 0;
  // boxes holds the box of each character at the same index; a character without one has w <= 0.
  std::vector<char32_t> chars;
  std::vector<CharBox> boxes;
};
struct FindHits {
  FindGeneration generation = 0;
  DocId doc = 0;
  uint32_t page = 0;
  // One entry per hit on this page, each hit given as a list of rectangles in display points.
  std::vector<std::vector<RectF>> hits;
};
struct FindFinished {
  FindGeneration generation = 0;
  DocId doc = 0;
};

}  // namespace brisvel
