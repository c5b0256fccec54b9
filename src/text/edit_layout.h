// The geometry of a live text edit with no PDF in sight: which text objects
// form the block under a click, how its lines become paragraphs, how a
// paragraph wraps again, and where each caret position lies. The engine
// measures objects and hands them here as plain records.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisvel::text_edit {

// One text object of the block's style, in the hit object's text space.
struct Candidate {
  size_t index = 0;  // the object's place in the page's object list
  double xmin = 0, xmax = 0;
  double baseline = 0;
  std::u32string text;
};

// A visual line of the block: the candidates that make it, in x order.
struct BlockLine {
  std::vector<size_t> members;  // positions in the candidate list
  double xmin = 0, xmax = 0;
  double baseline = 0;
  std::u32string text;
  double width() const { return xmax - xmin; }
};

// The lines of the block that holds candidate `hit`, top to bottom. `size` is
// the font size of the block.
std::vector<BlockLine> find_block(std::span<const Candidate> candidates, size_t hit, double size);

// A paragraph and the visual lines it was last laid out as.
struct WrapEntry {
  std::u32string paragraph;
  std::vector<std::u32string> lines;
};

struct Paragraphs {
  std::u32string text;  // paragraphs joined by "\n"
  std::vector<WrapEntry> cache;
  double widest = 0;  // the widest line's width
};

// Lines whose predecessor fills most of the block's width continue its paragraph.
Paragraphs make_paragraphs(std::span<const BlockLine> lines);

using WidthFn = std::function<double(std::u32string_view)>;

// The visual lines of one paragraph: greedy word wrapping at `wrap_width`, or
// the paragraph as one line without it. A break consumes the space it is
// made at, so the lines hold exactly the paragraph's characters less one per
// break; a word wider than the width stays alone on its line.
std::vector<std::u32string> wrap(std::u32string_view paragraph, const WidthFn& width,
                                 std::optional<double> wrap_width);

// Line widths for wrapping, as the sum of their words' and spaces' widths:
// a line object of a simple font is as wide as its characters' advances, so
// each word is measured once per style instead of every candidate line.
class WordWidths {
 public:
  double line(std::u32string_view line, const WidthFn& measure);
  // The style changed: every width is measured again.
  void clear();

 private:
  std::map<std::u32string, double, std::less<>> words_;
  std::optional<double> space_;
};

// The visual lines of the whole text, paragraph after paragraph, taking a
// paragraph's lines from `cache` when it is there unchanged (and `use_cache`).
// `paragraph_of_line` receives, for each visual line, whether it ends its
// paragraph.
struct VisualLines {
  std::vector<std::u32string> lines;
  std::vector<bool> ends_paragraph;
  std::vector<WrapEntry> cache;
};
VisualLines lay_out(std::u32string_view text, std::span<const WrapEntry> cache, bool use_cache,
                    const WidthFn& width, std::optional<double> wrap_width);

// How far text may run from `origin` along `direction` before it comes within
// 36 points of the edge of the box [0, w] x [0, h], in units of |direction|;
// none when it never leaves the box that way.
struct Vec {
  double x = 0, y = 0;
};
std::optional<double> room(Vec origin, Vec direction, double w, double h);

// Where a block wraps: blocks of two or more lines just past their widest
// line; one line at the line plus a size's width, or further when the page
// gives room; none means no wrapping.
std::optional<double> block_wrap_width(size_t line_count, double widest, double size,
                                       std::optional<double> room);
// New text wraps only where the page leaves room for more than a few words.
std::optional<double> new_text_wrap_width(std::optional<double> room, double size);

// The font and size most of a page's characters are drawn in.
struct StyleUse {
  std::string font;  // base name without subset tag
  double size = 0;
  size_t chars = 0;
};
struct DominantStyle {
  std::optional<std::string> font;  // none: a page without text
  double size = 12;
};
DominantStyle dominant_style(std::span<const StyleUse> uses);

// The caret positions of one line along its baseline, as distances from its
// origin: the measured offsets when there is one per position, else the
// characters' origins (the first in x order) followed by the line's end when
// there is at least one per character, else evenly spread up to the end.
std::vector<double> caret_positions(size_t chars, double end,
                                    const std::optional<std::vector<double>>& offsets,
                                    std::span<const double> origins);

// Origins of the new lines a paragraph grows into: one line below the first
// at 1.2 sizes, then the spacing of the two lines before.
Vec next_line_origin(std::span<const Vec> origins, Vec down_one_size_step);

}  // namespace brisvel::text_edit
