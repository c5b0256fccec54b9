// Requests that change pages in place: moving, cropping, stamping text,
// inserting images, and recognising the text of scanned pages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "protocol/columns.h"
#include "protocol/types.h"

namespace brisvel {

// `to` is the index the page has after the move.
struct MovePage {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Leave,
                                          Changes::Document};
  DocId doc = 0;
  uint32_t from = 0, to = 0;
};

// Where page `page` ends up when the page at `from` moves to index `to`: the
// pages in between shift by one towards `from`. Everything either thread holds
// by page index follows a move through this one function.
constexpr uint32_t moved_index(uint32_t page, uint32_t from, uint32_t to) {
  if (page == from) return to;
  if (from < to && page > from && page <= to) return page - 1;
  if (to < from && page >= to && page < from) return page + 1;
  return page;
}

struct PageNumbers {
  std::string format;
  uint8_t position = 0;  // 0..5
};
struct Header {
  std::string text;
};
struct Watermark {
  std::string text;
};
using Stamp = std::variant<PageNumbers, Header, Watermark>;
struct AddText {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Leave,
                                          Changes::Document};
  DocId doc = 0;
  Stamp stamp;
};
struct InsertImage {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Leave,
                                          Changes::Document};
  DocId doc = 0;
  uint32_t page = 0;
  RectF rect;
  std::filesystem::path image;
};
struct CropPages {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Leave,
                                          Changes::Document};
  DocId doc = 0;
  uint32_t page = 0;
  RectF rect;
  bool all_pages = false;
};
struct RecognizeText {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Kill,
                                          Changes::Document};
  DocId doc = 0;
  RequestId id = 0;
};

}  // namespace brisvel
