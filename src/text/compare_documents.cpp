/*
 * Compares the texts of two documents with two passes of changed_items. Pages are tokenised once,
 * and align_pages finds the pages that differ, then pair_run matches runs of them by their shared
 * token texts. Each matched pair gets a token-level comparison whose changed tokens become
 * rectangles, and a page standing alone is marked whole. compare_documents gathers the rectangles
 * by page index and counts the changed tokens on each side.
 */
#include "text/compare_documents.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>

#include "text/line_boxes.h"
#include "text/compare_lcs.h"

namespace brisvel {
namespace {

RectF whole_page(const ComparePage& page) { return {0, 0, page.width, page.height}; }

// A side's rectangles for its changed tokens.
std::vector<RectF> token_rects(const ComparePage& page, const PageTokens& tokens,
                               const std::vector<bool>& changed) {
  std::vector<RectF> rects;
  // Tokens index characters, and a box exists only where both lists reach, so characters beyond
  // the shorter list add no rectangle.
  const size_t count = std::min(page.chars.size(), page.boxes.size());
  bool any_changed = false;
  for (size_t t = 0; t < tokens.tokens.size(); ++t) {
    if (!changed[t]) continue;
    any_changed = true;
    // Rectangles of different tokens stay apart: each token starts its own run.
    std::vector<RectF> own;
    const CompareToken& token = tokens.tokens[t];
    for (size_t c = token.first; c <= token.last && c < count; ++c) add_line_box(own, page.boxes[c]);
    rects.insert(rects.end(), own.begin(), own.end());
  }
  // Changed tokens without any box, or a page without tokens, get the whole page. With no changed
  // tokens the list stays empty and the page is dropped later.
  if (rects.empty() && (any_changed || tokens.tokens.empty())) rects.push_back(whole_page(page));
  return rects;
}

// Pairs first with first, and the longer run's leftovers stand alone, with A's listed before B's.
// Runs {3, 4, 5} and {7} give (3, 7), (4, none), (5, none).
void pair_in_order(std::span<const uint32_t> run_a, std::span<const uint32_t> run_b,
                   std::vector<PagePairing>& out) {
  const size_t both = std::min(run_a.size(), run_b.size());
  for (size_t k = 0; k < both; ++k) out.push_back({run_a[k], run_b[k]});
  for (size_t k = both; k < run_a.size(); ++k) out.push_back({run_a[k], std::nullopt});
  for (size_t k = both; k < run_b.size(); ++k) out.push_back({std::nullopt, run_b[k]});
}

// Pairs two runs of changed pages by the most similarity in total, keeping
// their order. sim is computed once and the walk compares against the very
// sums the table holds, so float rounding cannot derail it.
void pair_run(std::span<const PageTokens> a, std::span<const PageTokens> b,
              std::span<const uint32_t> run_a, std::span<const uint32_t> run_b,
              std::vector<PagePairing>& out) {
  const size_t ra = run_a.size(), rb = run_b.size();
  // The product is taken in 64 bits before it is compared with the limit.
  if (ra == 0 || rb == 0 || static_cast<uint64_t>(ra) * rb > kRunPairingCellLimit)
    return pair_in_order(run_a, run_b, out);
  std::vector<float> sim(ra * rb);
  for (size_t i = 0; i < ra; ++i)
    for (size_t j = 0; j < rb; ++j) sim[i * rb + j] = token_similarity(a[run_a[i]], b[run_b[j]]);
  const auto allowed = [&](size_t i, size_t j) { return sim[i * rb + j] >= kPairingSimilarity; };
  const size_t row = rb + 1;
  // best(i, j) is the most total similarity from pairing run_a[i..] with run_b[j..] in order,
  // using allowed pairs only. The extra row and column stand for exhausted runs, worth 0.
  std::vector<float> best((ra + 1) * row, 0.0f);
  const auto d = [&](size_t i, size_t j) -> float& { return best[i * row + j]; };
  for (size_t i = ra; i-- > 0;)
    for (size_t j = rb; j-- > 0;) {
      float value = std::max(d(i + 1, j), d(i, j + 1));
      if (allowed(i, j)) value = std::max(value, d(i + 1, j + 1) + sim[i * rb + j]);
      d(i, j) = value;
    }
  // Pairs (i, j) when that pair made the value. Otherwise B's page stands alone if skipping A's
  // would lose value, else A's does. One A page against B pages of similarity 0.1 and 0.6 gives
  // (none, B0), then (A0, B1).
  size_t i = 0, j = 0;
  while (i < ra && j < rb) {
    if (allowed(i, j) && d(i, j) == d(i + 1, j + 1) + sim[i * rb + j]) {
      out.push_back({run_a[i++], run_b[j++]});
    } else if (d(i, j) != d(i + 1, j)) {
      out.push_back({std::nullopt, run_b[j++]});
    } else {
      out.push_back({run_a[i++], std::nullopt});
    }
  }
  pair_in_order(run_a.subspan(i), run_b.subspan(j), out);
}

// The map iterates by ascending page, which keeps the output in page order. The rectangles are
// moved out, leaving the map's lists empty.
std::vector<TextDifference> differences_of(std::map<uint32_t, std::vector<RectF>>& marks) {
  std::vector<TextDifference> out;
  for (auto& [page, rects] : marks)
    if (!rects.empty()) out.push_back({page, std::move(rects)});
  return out;
}

}  // namespace

PageTokens page_tokens(const ComparePage& page) {
  PageTokens result;
  result.tokens = compare_tokens(page.chars);
  result.hash = token_hash(result.tokens);
  for (const CompareToken& token : result.tokens) result.distinct.push_back(token.text);
  // Sorted and deduplicated so that token_similarity can count the common texts in one merge walk.
  std::sort(result.distinct.begin(), result.distinct.end());
  result.distinct.erase(std::unique(result.distinct.begin(), result.distinct.end()),
                        result.distinct.end());
  return result;
}

float token_similarity(const PageTokens& a, const PageTokens& b) {
  if (a.distinct.empty() && b.distinct.empty()) return 0;
  size_t common = 0;
  for (auto x = a.distinct.begin(), y = b.distinct.begin();
       x != a.distinct.end() && y != b.distinct.end();) {
    if (*x < *y) {
      ++x;
    } else if (*y < *x) {
      ++y;
    } else {
      ++common, ++x, ++y;
    }
  }
  // For example, {a, b, c} and {b, c, d} share 2 of 4 distinct texts, giving 0.5.
  const size_t all = a.distinct.size() + b.distinct.size() - common;
  return static_cast<float>(common) / static_cast<float>(all);
}

std::vector<PagePairing> align_pages(std::span<const PageTokens> a, std::span<const PageTokens> b) {
  const ChangedItems changed = changed_items(a.size(), b.size(), [&](size_t i, size_t j) {
    // The hash rejects most unequal pages cheaply, and same_texts decides when the hashes match.
    return a[i].hash == b[j].hash && same_texts(a[i].tokens, b[j].tokens);
  });
  std::vector<PagePairing> pairs;
  size_t i = 0, j = 0;
  for (;;) {
    std::vector<uint32_t> run_a, run_b;
    for (; i < a.size() && changed.a[i]; ++i) run_a.push_back(static_cast<uint32_t>(i));
    for (; j < b.size() && changed.b[j]; ++j) run_b.push_back(static_cast<uint32_t>(j));
    pair_run(a, b, run_a, run_b, pairs);
    // changed_items leaves equally many unchanged pages on each side, in matching order, so
    // stepping both by one passes exactly one equal pair.
    if (i >= a.size() || j >= b.size()) break;
    ++i, ++j;  // a pair of equal pages
  }
  return pairs;
}

PairMarks mark_changed_pair(const ComparePage& page_a, const PageTokens& tokens_a,
                            const ComparePage& page_b, const PageTokens& tokens_b) {
  const ChangedItems changed =
      changed_items(tokens_a.tokens.size(), tokens_b.tokens.size(), [&](size_t i, size_t j) {
        return tokens_a.tokens[i].text == tokens_b.tokens[j].text;
      });
  return {token_rects(page_a, tokens_a, changed.a), token_rects(page_b, tokens_b, changed.b),
          static_cast<size_t>(std::count(changed.a.begin(), changed.a.end(), true)),
          static_cast<size_t>(std::count(changed.b.begin(), changed.b.end(), true))};
}

ComparedDocuments compare_documents(std::span<const ComparePage> a,
                                    std::span<const ComparePage> b) {
  std::vector<PageTokens> tokens_a, tokens_b;
  tokens_a.reserve(a.size());
  tokens_b.reserve(b.size());
  for (const ComparePage& page : a) tokens_a.push_back(page_tokens(page));
  for (const ComparePage& page : b) tokens_b.push_back(page_tokens(page));
  std::map<uint32_t, std::vector<RectF>> marks_a, marks_b;
  size_t changed_a = 0, changed_b = 0;
  for (const PagePairing& pair : align_pages(tokens_a, tokens_b)) {
    if (pair.a && pair.b) {
      PairMarks marks =
          mark_changed_pair(a[*pair.a], tokens_a[*pair.a], b[*pair.b], tokens_b[*pair.b]);
      marks_a[*pair.a] = std::move(marks.a);
      marks_b[*pair.b] = std::move(marks.b);
      changed_a += marks.changed_a;
      changed_b += marks.changed_b;
    } else if (pair.a) {
      // A page standing alone is marked whole even when it has no tokens, and all of its tokens
      // count as changed.
      marks_a[*pair.a] = {whole_page(a[*pair.a])};
      changed_a += tokens_a[*pair.a].tokens.size();
    } else if (pair.b) {
      marks_b[*pair.b] = {whole_page(b[*pair.b])};
      changed_b += tokens_b[*pair.b].tokens.size();
    }
  }
  return {differences_of(marks_a), differences_of(marks_b), changed_a, changed_b};
}

}  // namespace brisvel
