/*
 * Builds the geometry of an in-place text edit from plain object records. find_block groups
 * candidates into rows by baseline and takes the run of neighbours under the hit. It then walks up
 * and down while the next row lies at line spacing and overlaps the block's growing x range.
 * make_paragraphs joins those lines into paragraphs and keeps each paragraph's original lines.
 * lay_out reuses those lines for unchanged paragraphs and wraps the others at a width from
 * block_wrap_width or new_text_wrap_width.
 */
#include "text/edit_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "unicode/unicode.h"

namespace brisvel::text_edit {
namespace {

constexpr double kSameRow = 0.3;        // baselines closer than this x size share a row
constexpr double kSegmentGap = 2.0;     // a wider gap ends a segment
constexpr double kWordGap = 0.2;        // a wider gap between objects reads as a space
constexpr double kNearestLine = 0.5;    // lines closer than this x size are not the next line
constexpr double kFarthestLine = 1.7;   // nor are lines farther than this
// The cap counts lines from both walks together, so the upward walk may use all of it.
constexpr size_t kMaxLines = 60;
constexpr double kFullLine = 0.75;      // a line this full continues into the next
constexpr double kEdgeMargin = 36;      // points kept free at the page's edge

// A row's baseline is its first member's, the highest, and later candidates are compared with it
// rather than with their neighbour.
struct Row {
  double baseline = 0;
  std::vector<size_t> members;  // candidate positions, sorted by xmin
};

std::vector<Row> rows_of(std::span<const Candidate> candidates, double s) {
  std::vector<size_t> order(candidates.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return candidates[a].baseline > candidates[b].baseline;
  });
  std::vector<Row> rows;
  for (size_t i : order) {
    // Example with s = 10: baselines 100, 98 and 96 give rows {100, 98} and {96}, since 96 is 4
    // from the row's 100, not under 3.
    if (rows.empty() || std::abs(candidates[i].baseline - rows.back().baseline) >= kSameRow * s)
      rows.push_back({candidates[i].baseline, {}});
    rows.back().members.push_back(i);
  }
  for (Row& row : rows)
    std::stable_sort(row.members.begin(), row.members.end(), [&](size_t a, size_t b) {
      return candidates[a].xmin < candidates[b].xmin;
    });
  return rows;
}

// The run of neighbours in `row` reaching into [lo, hi]; empty when none does.
std::vector<size_t> segment(std::span<const Candidate> c, const Row& row, double lo, double hi,
                            double s) {
  const auto& m = row.members;
  // Only the first, leftmost member overlapping [lo, hi] seeds the run; a separate run overlapping
  // the range further right in the row is left out.
  size_t first = m.size();
  for (size_t i = 0; i < m.size(); ++i)
    if (c[m[i]].xmin <= hi && c[m[i]].xmax >= lo) {
      first = i;
      break;
    }
  if (first == m.size()) return {};
  // Gaps under two sizes join: with s = 10 a 15-point gap extends the run and a 25-point one ends
  // it.
  size_t left = first, right = first;
  while (left > 0 && c[m[left]].xmin - c[m[left - 1]].xmax < kSegmentGap * s) --left;
  while (right + 1 < m.size() && c[m[right + 1]].xmin - c[m[right]].xmax < kSegmentGap * s)
    ++right;
  return {m.begin() + static_cast<std::ptrdiff_t>(left),
          m.begin() + static_cast<std::ptrdiff_t>(right) + 1};
}

BlockLine line_of(std::span<const Candidate> c, std::vector<size_t> members, double baseline,
                  double s) {
  BlockLine line;
  line.baseline = baseline;
  line.xmin = std::numeric_limits<double>::infinity();
  line.xmax = -line.xmin;
  for (size_t i = 0; i < members.size(); ++i) {
    const Candidate& object = c[members[i]];
    if (i > 0) {
      const double gap = object.xmin - c[members[i - 1]].xmax;
      // A space already on either side is kept instead of adding a second one.
      const bool spaced = (!line.text.empty() && line.text.back() == U' ') ||
                          (!object.text.empty() && object.text.front() == U' ');
      if (gap > kWordGap * s && !spaced) line.text.push_back(U' ');
    }
    for (char32_t ch : object.text)
      if (!is_control(ch)) line.text.push_back(ch);
    line.xmin = std::min(line.xmin, object.xmin);
    line.xmax = std::max(line.xmax, object.xmax);
  }
  // A space the text page adds after the last object is no character of the line.
  while (!line.text.empty() && line.text.back() == U' ') line.text.pop_back();
  line.members = std::move(members);
  return line;
}

bool blank(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(), [](char32_t c) { return c == U' '; });
}

}  // namespace

std::vector<BlockLine> find_block(std::span<const Candidate> candidates, size_t hit, double size) {
  if (hit >= candidates.size()) return {};
  // Sizes below one point are raised to one, so the gap and spacing thresholds never drop to zero.
  const double s = std::max(size, 1.0);
  const std::vector<Row> rows = rows_of(candidates, s);
  size_t hit_row = 0;
  for (size_t r = 0; r < rows.size(); ++r)
    if (std::find(rows[r].members.begin(), rows[r].members.end(), hit) != rows[r].members.end())
      hit_row = r;

  std::vector<BlockLine> lines;
  // The first line is the hit row's run around the hit itself, which overlaps its own range, so
  // this line is never empty.
  lines.push_back(line_of(candidates,
                          segment(candidates, rows[hit_row], candidates[hit].xmin,
                                  candidates[hit].xmax, s),
                          rows[hit_row].baseline, s));
  // lo and hi widen with each accepted line, so a later row may join by overlapping any line
  // already taken, not only the nearest.
  double lo = lines.front().xmin, hi = lines.front().xmax;
  // Walks away from the hit row; `step` is -1 upwards (rows are highest first).
  auto walk = [&](int step) {
    for (auto r = static_cast<std::ptrdiff_t>(hit_row) + step;
         r >= 0 && r < static_cast<std::ptrdiff_t>(rows.size()); r += step) {
      if (lines.size() >= kMaxLines) return;
      const Row& row = rows[static_cast<size_t>(r)];
      // Spacing is measured from the line nearest the row: the top line going up, the bottom line
      // going down.
      const BlockLine& edge = step < 0 ? lines.front() : lines.back();
      const double distance = std::abs(edge.baseline - row.baseline);
      // With s = 10 a row 12 points away continues the block, while one 4 or 20 points away ends
      // this direction's walk.
      if (distance < kNearestLine * s || distance > kFarthestLine * s) return;
      std::vector<size_t> members = segment(candidates, row, lo, hi, s);
      if (members.empty()) return;
      BlockLine line = line_of(candidates, std::move(members), row.baseline, s);
      lo = std::min(lo, line.xmin);
      hi = std::max(hi, line.xmax);
      if (step < 0)
        lines.insert(lines.begin(), std::move(line));
      else
        lines.push_back(std::move(line));
    }
  };
  walk(-1);
  walk(+1);
  return lines;
}

Paragraphs make_paragraphs(std::span<const BlockLine> lines) {
  Paragraphs out;
  for (const BlockLine& line : lines) out.widest = std::max(out.widest, line.width());
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool continues = i > 0 && lines[i - 1].width() >= kFullLine * out.widest &&
                           !blank(lines[i - 1].text) && !blank(lines[i].text);
    if (continues) {
      WrapEntry& last = out.cache.back();
      last.paragraph += U' ';
      last.paragraph += lines[i].text;
      last.lines.push_back(lines[i].text);
    } else {
      // Each paragraph keeps its own lines so an unedited paragraph can be shown with its original
      // breaks.
      out.cache.push_back({lines[i].text, {lines[i].text}});
    }
  }
  for (size_t p = 0; p < out.cache.size(); ++p) {
    if (p > 0) out.text += U'\n';
    out.text += out.cache[p].paragraph;
  }
  return out;
}

std::vector<std::u32string> wrap(std::u32string_view paragraph, const WidthFn& width,
                                 std::optional<double> wrap_width) {
  if (!wrap_width) return {std::u32string(paragraph)};
  std::vector<std::u32string> words;
  size_t start = 0;
  // Splitting at every space makes consecutive spaces give empty words, which rejoin with their
  // spaces, so no character is lost.
  for (size_t i = 0; i <= paragraph.size(); ++i)
    if (i == paragraph.size() || paragraph[i] == U' ') {
      words.emplace_back(paragraph.substr(start, i - start));
      start = i + 1;
    }
  std::vector<std::u32string> lines;
  std::u32string current = words.front();
  for (size_t w = 1; w < words.size(); ++w) {
    std::u32string candidate = current + U' ' + words[w];
    if (width(candidate) <= *wrap_width) {
      current = std::move(candidate);
    } else {
      lines.push_back(std::move(current));
      current = words[w];
    }
  }
  lines.push_back(std::move(current));
  return lines;
}

double WordWidths::line(std::u32string_view line, const WidthFn& measure) {
  // The space's width is the difference one space makes between two measured strings, taken once
  // and kept until clear; a negative difference counts as zero.
  if (!space_) space_ = std::max(0.0, measure(U"x x") - measure(U"xx"));
  double width = 0;
  size_t start = 0;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] != U' ') continue;
    const std::u32string_view word = line.substr(start, i - start);
    if (!word.empty()) {
      auto known = words_.find(word);
      // The std::less<> comparator lets the string_view be looked up without building a string;
      // only a miss copies it.
      if (known == words_.end()) known = words_.emplace(std::u32string(word), measure(word)).first;
      width += known->second;
    }
    // Every space adds its width, so "ab cd" is w(ab) + space + w(cd), and a run of spaces counts
    // each one.
    if (i < line.size()) width += *space_;
    start = i + 1;
  }
  return width;
}

void WordWidths::clear() {
  words_.clear();
  space_.reset();
}

VisualLines lay_out(std::u32string_view text, std::span<const WrapEntry> cache, bool use_cache,
                    const WidthFn& width, std::optional<double> wrap_width) {
  VisualLines out;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    // A final piece after the last newline, or an empty text, still forms a paragraph, so every
    // call yields at least one.
    if (i < text.size() && text[i] != U'\n') continue;
    const std::u32string_view paragraph = text.substr(start, i - start);
    start = i + 1;
    std::vector<std::u32string> lines;
    const auto cached = std::find_if(cache.begin(), cache.end(), [&](const WrapEntry& e) {
      return e.paragraph == paragraph;
    });
    // Cached lines are used only on an exact paragraph match, so any edit to a paragraph rewraps
    // it; the first matching entry wins.
    if (use_cache && cached != cache.end())
      lines = cached->lines;
    else
      lines = wrap(paragraph, width, wrap_width);
    for (size_t l = 0; l < lines.size(); ++l) {
      out.lines.push_back(lines[l]);
      out.ends_paragraph.push_back(l + 1 == lines.size());
    }
    out.cache.push_back({std::u32string(paragraph), std::move(lines)});
  }
  return out;
}

std::optional<double> room(Vec origin, Vec direction, double w, double h) {
  const double length = std::hypot(direction.x, direction.y);
  if (length < 1e-12) return std::nullopt;
  const Vec d{direction.x / length, direction.y / length};
  // The ray leaves the box at the nearest of the edges it runs towards.
  double exit = std::numeric_limits<double>::infinity();
  if (d.x > 1e-12) exit = std::min(exit, (w - origin.x) / d.x);
  if (d.x < -1e-12) exit = std::min(exit, -origin.x / d.x);
  if (d.y > 1e-12) exit = std::min(exit, (h - origin.y) / d.y);
  if (d.y < -1e-12) exit = std::min(exit, -origin.y / d.y);
  if (!std::isfinite(exit) || exit < 0) return std::nullopt;
  // Example: origin (100, 0), direction (2, 0), w = 600 gives an exit 500 away and (500 − 36) / 2
  // = 232; inside the margin the value is negative.
  return (exit - kEdgeMargin) / length;
}

std::optional<double> block_wrap_width(size_t line_count, double widest, double size,
                                       std::optional<double> room) {
  // Example: widest 400 gives 1.01 × 400 + 0.5 = 404.5, a little slack over the widest line.
  if (line_count >= 2) return 1.01 * widest + 0.5;
  if (!room) return std::nullopt;
  return std::max(widest + size, *room);
}

std::optional<double> new_text_wrap_width(std::optional<double> room, double size) {
  if (room && *room > 4 * size) return room;
  return std::nullopt;
}

DominantStyle dominant_style(std::span<const StyleUse> uses) {
  // Keyed by name and doubled size, so 10.5 and 10.6 points are one style.
  std::map<std::pair<std::string, long>, size_t> counts;
  // Example: 10.5 and 10.6 both double and round to 21, so their counts add.
  for (const StyleUse& use : uses) counts[{use.font, std::lround(use.size * 2)}] += use.chars;
  // Ties between two sizes of one font therefore go to the larger size.
  const std::pair<std::string, long>* best = nullptr;
  size_t best_count = 0;
  // The map runs in ascending order, so a later equal count is the greater key.
  for (const auto& [key, count] : counts)
    if (!best || count >= best_count) {
      best = &key;
      best_count = count;
    }
  if (!best) return {};
  return {best->first, std::clamp(static_cast<double>(best->second) / 2, 6.0, 72.0)};
}

std::vector<double> caret_positions(size_t chars, double end,
                                    const std::optional<std::vector<double>>& offsets,
                                    std::span<const double> origins) {
  if (offsets && offsets->size() == chars + 1) return *offsets;
  std::vector<double> positions;
  // A text page may add a space after an object; it lies beyond the characters.
  if (chars > 0 && origins.size() >= chars) {
    // Example: 3 characters, origins {0, 5, 10, 15}, end 14: sorting and keeping three gives {0,
    // 5, 10}, then max(14, 10) = 14 closes the list.
    positions.assign(origins.begin(), origins.end());
    std::sort(positions.begin(), positions.end());
    positions.resize(chars);
    positions.push_back(std::max(end, positions.back()));
    return positions;
  }
  if (chars == 0) return {0};
  for (size_t k = 0; k <= chars; ++k)
    positions.push_back(end * static_cast<double>(k) / static_cast<double>(chars));
  return positions;
}

Vec next_line_origin(std::span<const Vec> origins, Vec down_one_size_step) {
  const Vec& last = origins.back();
  if (origins.size() < 2)
    return {last.x + 1.2 * down_one_size_step.x, last.y + 1.2 * down_one_size_step.y};
  const Vec& before = origins[origins.size() - 2];
  // Two or more origins continue their spacing: a line at y 700 followed by one at 686 gives 672.
  return {2 * last.x - before.x, 2 * last.y - before.y};
}

}  // namespace brisvel::text_edit
