// A tab's page texts and its text selection: what the engine has sent, what is
// still asked for, the selection made by pressing on one character and dragging
// to another (across lines and pages), and what that selection covers and copies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "protocol/text.h"
#include "text/page_text.h"

namespace brisvel {

// Anchor is where the drag began, focus where it is now; either may come first.
struct TextSelection {
  bool active = false;
  TextPos anchor, focus;
};

using PageTexts = std::unordered_map<uint32_t, PageText>;

struct TabText {
  PageTexts pages;
  std::unordered_set<uint32_t> requested;  // asked for, not yet arrived
  TextSelection selection;
};

// Stores the text of a PageTextLoaded event, replacing an older one.
void apply_page_text(TabText& tab, PageTextLoaded event);

// Forgets one page's text, or every page's, after the document changed; the
// selection may name characters that no longer exist, so it ends too.
void drop_page_texts(TabText& tab, std::optional<uint32_t> page);

// A press at a point of a page: a hit character starts a selection there (true:
// a drag begins); anywhere else the selection ends.
bool begin_selection(TabText& tab, uint32_t page, PointF at);

// The drag reached a point of a page: the focus moves to the nearest character.
void extend_selection(TabText& tab, uint32_t page, PointF at);

// A double-click: selects the word under the point; anywhere else nothing changes.
bool select_word(TabText& tab, uint32_t page, PointF at);

// The selection from its smaller to its larger position.
std::pair<TextPos, TextPos> ordered(const TextSelection& selection);

struct PageRects {
  uint32_t page = 0;
  std::vector<RectF> rects;
};
// The selection's merged rectangles on every page it spans that has text.
std::vector<PageRects> selection_page_rects(const PageTexts& pages, const TextSelection& selection);

// The selected characters as UTF-8, pages joined by "\r\n" unless the text
// already ends with "\n". U+0000, U+FFFE and U+FFFF are left out, as no
// application can paste them. None when nothing is selected.
std::optional<std::string> selected_text(const PageTexts& pages, const TextSelection& selection);

}  // namespace brisvel
