// Opening, closing and drawing documents: the document core of the protocol,
// with page sizes, previews and the outline.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "protocol/pages.h"
#include "protocol/permissions.h"
#include "protocol/columns.h"
#include "protocol/types.h"

namespace brisvel {

// A bookmark: its title, its level (0 = top) and the zero-based page it goes
// to, -1 when it names no page of this document. Lists are in pre-order: each
// item is followed by its descendants.
struct OutlineItem {
  std::string title;
  uint32_t depth = 0;
  int32_t page = -1;
  // The item's place in the document's outline as read from the file, so a
  // rewrite can keep what the list does not carry (a web link, colour, style);
  // -1 for an item added since.
  int32_t source = -1;
  friend bool operator==(const OutlineItem&, const OutlineItem&) = default;
};

// Bookmarks follow the page at `from` moving to `to`, on either thread.
inline void remap_after_move(std::vector<OutlineItem>& items, uint32_t from, uint32_t to) {
  for (OutlineItem& item : items)
    if (item.page >= 0)
      item.page = static_cast<int32_t>(moved_index(static_cast<uint32_t>(item.page), from, to));
}

struct RenderItem {
  DocId doc = 0;
  uint32_t page = 0;
  uint32_t page_width_px = 0, page_height_px = 0;
  uint32_t clip_x = 0, clip_y = 0;
  uint32_t bitmap_width = 0, bitmap_height = 0;
  uint8_t flag = 0;
  friend bool operator==(const RenderItem&, const RenderItem&) = default;
};

struct PreviewItem {
  std::filesystem::path path;
  uint8_t flag = 0;
  uint32_t width_px = 0;
};

// ---- Requests ----

struct OpenDocument {
  static constexpr RequestColumns columns{LiveEditFirst::Leave, FormFocusFirst::Leave,
                                          Changes::Nothing};
  std::filesystem::path path;
  std::optional<std::string> password;
  DocId doc = 0;
};
struct CloseDocument {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Kill,
                                          Changes::Nothing};
  DocId doc = 0;
};
struct LoadOutline {
  static constexpr RequestColumns columns{LiveEditFirst::Leave, FormFocusFirst::Leave,
                                          Changes::Nothing};
  DocId doc = 0;
};
struct ReplaceOutline {
  static constexpr RequestColumns columns{LiveEditFirst::Commit, FormFocusFirst::Leave,
                                          Changes::Document};
  DocId doc = 0;
  std::vector<OutlineItem> items;
};

// ---- Events ----

// How many pages, from the first, have their /Rotate reported with the page
// metrics: reading a page's rotation means loading the page.
inline constexpr uint32_t kReportedRotations = 20;

struct DocumentOpened {
  std::vector<PageSize> page_sizes;
  DocId doc = 0;
  Permissions permissions = 0;
  bool has_form = false;
  // Quarter turns (0..3) of the first kReportedRotations pages. Left empty at
  // open: reading them loads those pages, so they follow in a PageSizesChanged
  // once the first page has had its turn.
  std::vector<uint8_t> rotations = {};
};
struct OutlineLoaded {
  DocId doc = 0;
  std::vector<OutlineItem> items;
};
struct DocumentChanged {
  DocId doc = 0;
  bool changed = false;
  uint32_t undo_depth = 0;
  std::optional<std::vector<PageSize>> page_sizes;
  std::optional<uint32_t> page;
  // Sent with page_sizes: as DocumentOpened::rotations.
  std::vector<uint8_t> rotations = {};
};
struct PageSizesChanged {
  std::vector<PageSize> sizes;
  uint32_t first_page = 0;
  DocId doc = 0;
  // The quarter turns of the first kReportedRotations pages, once read after
  // the open; with no sizes.
  std::optional<std::vector<uint8_t>> rotations = std::nullopt;
};
struct OpenFailed {
  Message message;
  DocId doc = 0;
  bool needs_password = false;
  Cause cause = {};
};
struct PageRendered {
  Pixels pixels;
  RenderItem item;
};
struct RecentPreview {
  std::filesystem::path path;
  uint8_t flag = 0;
  uint32_t width_px = 0;
  Pixels pixels;  // may be empty
  uint32_t width = 0, height = 0;
};
struct EngineFailed {
  Message message;
  Cause cause = {};
};

}  // namespace brisvel
