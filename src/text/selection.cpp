/*
 * Keeps a tab's received page texts and outstanding requests, and turns presses, drags and
 * double-clicks into a selection held as an anchor and a focus position. Positions compare by
 * page, then character, so ordered() puts the earlier end first before any page walk. The
 * rectangle and copy paths both walk the pages between the two ends and skip pages whose text is
 * not in the map, so a selection across unloaded pages still draws and copies what is present.
 * Dropping page text ends the selection, as stored indices may no longer match new text.
 */
#include "text/selection.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "unicode/unicode.h"

namespace brisvel {
namespace {

bool before(const TextPos& a, const TextPos& b) {
  return std::tie(a.page, a.ch) < std::tie(b.page, b.ch);
}

bool copyable(char32_t c) {
  if (c == 0 || c == 0xFFFE || c == 0xFFFF) return false;
  // Encoded, a surrogate or a value past U+10FFFF would make the text invalid UTF-8.
  return c <= 0x10FFFF && !is_surrogate(c);
}

const PageText* find_page(const PageTexts& pages, uint64_t page) {
  // Keys are 32-bit, so a larger page number cannot be present; rejecting it first keeps the
  // narrowing cast from wrapping to an unrelated page.
  if (page > UINT32_MAX) return nullptr;
  auto it = pages.find(static_cast<uint32_t>(page));
  return it == pages.end() ? nullptr : &it->second;
}

}  // namespace

void apply_page_text(TabText& tab, PageTextLoaded event) {
  // Clearing the pending request lets the page be asked for again after a later drop;
  // insert_or_assign replaces any earlier text for that page.
  tab.requested.erase(event.page);
  tab.pages.insert_or_assign(event.page,
                             PageText{event.page, std::move(event.chars), std::move(event.boxes)});
}

void drop_page_texts(TabText& tab, std::optional<uint32_t> page) {
  if (page) {
    tab.pages.erase(*page);
    tab.requested.erase(*page);
  } else {
    tab.pages.clear();
    tab.requested.clear();
  }
  tab.selection.active = false;
}

bool begin_selection(TabText& tab, uint32_t page, PointF at) {
  const PageText* text = find_page(tab.pages, page);
  const std::optional<size_t> hit = text ? hit_char(*text, at) : std::nullopt;
  // A page without loaded text and a press between characters both end the selection.
  if (!hit) {
    tab.selection.active = false;
    return false;
  }
  // Anchor and focus start on the same character, so a press without a drag selects that one
  // character.
  tab.selection = {true, {page, *hit}, {page, *hit}};
  return true;
}

void extend_selection(TabText& tab, uint32_t page, PointF at) {
  if (!tab.selection.active) return;
  const PageText* text = find_page(tab.pages, page);
  if (!text) return;
  // The focus moves only on pages with loaded text; when no character on the page has a box, the
  // focus stays where it was.
  if (auto nearest = nearest_char(*text, at)) tab.selection.focus = {page, *nearest};
}

bool select_word(TabText& tab, uint32_t page, PointF at) {
  const PageText* text = find_page(tab.pages, page);
  if (!text) return false;
  const std::optional<size_t> hit = hit_char(*text, at);
  const std::optional<CharSpan> word = hit ? word_at(*text, *hit) : std::nullopt;
  if (!word) return false;
  tab.selection = {true, {page, word->first}, {page, word->last}};
  return true;
}

std::pair<TextPos, TextPos> ordered(const TextSelection& selection) {
  if (before(selection.focus, selection.anchor)) return {selection.focus, selection.anchor};
  return {selection.anchor, selection.focus};
}

std::vector<PageRects> selection_page_rects(const PageTexts& pages,
                                            const TextSelection& selection) {
  std::vector<PageRects> out;
  if (!selection.active) return out;
  const auto [start, end] = ordered(selection);
  for (uint64_t p = start.page; p <= end.page; ++p) {
    const PageText* text = find_page(pages, p);
    if (!text) continue;
    // Pages strictly between the ends are taken whole: first is 0 and last is SIZE_MAX, which
    // selection_rects clamps to the page's final character.
    const size_t first = p == start.page ? start.ch : 0;
    const size_t last = p == end.page ? end.ch : SIZE_MAX;
    std::vector<RectF> rects = selection_rects(*text, first, last);
    // A page whose selected characters all lack boxes yields no rectangles and is left out of the
    // result.
    if (!rects.empty()) out.push_back({text->page, std::move(rects)});
  }
  return out;
}

std::optional<std::string> selected_text(const PageTexts& pages, const TextSelection& selection) {
  if (!selection.active) return std::nullopt;
  const auto [start, end] = ordered(selection);
  std::string out;
  for (uint64_t p = start.page; p <= end.page; ++p) {
    const PageText* text = find_page(pages, p);
    if (!text) continue;
    const size_t count = text->size();
    const size_t first = p == start.page ? start.ch : 0;
    if (count > 0) {
      // end.ch is clamped to the final character: with 5 characters and end.ch 9, last is 4.
      const size_t last = p == end.page ? std::min<uint64_t>(count - 1, end.ch) : count - 1;
      for (size_t i = first; i <= last; ++i)
        if (copyable(text->chars[i])) append_utf8(out, text->chars[i]);
    }
    // Each page before the last that has text gets a CRLF after it unless the output so far ends
    // in a line feed; a page missing from the map adds none because of the continue above.
    if (p != end.page && (out.empty() || out.back() != '\n')) out += "\r\n";
  }
  // A selection whose characters were all filtered out, or whose pages are all missing, reports
  // none just like an inactive one.
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace brisvel
