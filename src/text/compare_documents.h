// Comparing the texts of two documents: which pages correspond, which words
// changed on the pages that differ, and where on the page those words are.
// Plain data in, plain data out; the engine only gathers the pages.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/compare.h"
#include "protocol/text.h"
#include "text/compare_tokens.h"

namespace brisvel {

// One page as the comparison reads it: its characters with their boxes in
// display points, and the displayed size (the whole-page mark).
struct ComparePage {
  std::vector<char32_t> chars;
  std::vector<CharBox> boxes;
  float width = 595, height = 842;
};

struct PageTokens {
  std::vector<CompareToken> tokens;
  std::vector<std::string> distinct;  // sorted
  uint64_t hash = 0;
};
PageTokens page_tokens(const ComparePage& page);

// A pair of changed pages matched to each other, or a page that stands alone
// (removed from A, or inserted in B). Pages whose text is equal are not listed.
struct PagePairing {
  std::optional<uint32_t> a, b;
  friend bool operator==(const PagePairing&, const PagePairing&) = default;
};

// Two changed pages are matched only when this share of their distinct token
// texts is common to both.
inline constexpr float kPairingSimilarity = 0.25f;
// Runs of changed pages whose product exceeds this are paired first with first.
// Documents whose every page differs (a running "Page X of N" after an inserted
// page) fall back to that beyond about 140 pages.
inline constexpr uint64_t kRunPairingCellLimit = 20'000;

// |A ∩ B| / |A ∪ B| of the distinct token texts; 0 when both are empty.
float token_similarity(const PageTokens& a, const PageTokens& b);

std::vector<PagePairing> align_pages(std::span<const PageTokens> a, std::span<const PageTokens> b);

// The marks of a matched pair of changed pages: rectangles around the changed
// tokens of each side. A side that has changed tokens (or no tokens at all)
// but no usable box is marked whole, so a difference is never lost.
struct PairMarks {
  std::vector<RectF> a, b;
  size_t changed_a = 0, changed_b = 0;  // tokens
};
PairMarks mark_changed_pair(const ComparePage& page_a, const PageTokens& tokens_a,
                            const ComparePage& page_b, const PageTokens& tokens_b);

struct ComparedDocuments {
  // Only pages with at least one rectangle, in page order.
  std::vector<TextDifference> a, b;
  // Tokens without a partner on each side; a page standing alone counts all of its own.
  size_t changed_tokens_a = 0, changed_tokens_b = 0;
};
ComparedDocuments compare_documents(std::span<const ComparePage> a, std::span<const ComparePage> b);

}  // namespace brisvel
