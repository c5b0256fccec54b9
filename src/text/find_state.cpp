/*
 * Tracks find results per document and turns engine events into UI outcomes. start_search and
 * close_search bump a generation that every later engine event must carry, so events of an earlier
 * search fall through. pending lists the documents still being searched. Hits arrive page by page
 * into DocFind::pages, which keeps only pages with hits, and settle_current keeps each current hit
 * inside them. step_hit, current_hit and counter_text read this state.
 */
#include "text/find_state.h"

#include <algorithm>

namespace brisvel {
namespace {

constexpr const char* kEllipsis = "\u2026";

// Pages ascending, hits in the order found.
std::vector<HitRef> hits_in_order(const DocFind& doc) {
  // std::map iterates pages in ascending order, which gives the document-wide order that stepping
  // and the counter rely on.
  std::vector<HitRef> out;
  for (const auto& [page, hits] : doc.pages)
    for (size_t i = 0; i < hits.size(); ++i) out.push_back({page, i});
  return out;
}

bool names_hit(const DocFind& doc, HitRef ref) {
  auto it = doc.pages.find(ref.page);
  return it != doc.pages.end() && ref.index < it->second.size();
}

void settle_current(DocFind& doc) {
  if (!doc.current) return;
  auto it = doc.pages.find(doc.current->page);
  // Example: a current index 5 on a page now holding 3 hits becomes 2; a page that is gone or
  // empty clears it.
  if (it == doc.pages.end() || it->second.empty())
    doc.current.reset();
  else if (doc.current->index >= it->second.size())
    doc.current->index = it->second.size() - 1;
}

bool any_hits(const FindState& state) {
  return std::any_of(state.docs.begin(), state.docs.end(),
                     [](const auto& entry) { return !entry.second.pages.empty(); });
}

bool searching_for_something(const FindState& state) {
  // A present but empty query starts nothing: it requests no document and shows no counter.
  return state.query && !state.query->empty();
}

}  // namespace

size_t DocFind::hit_count() const {
  size_t n = 0;
  for (const auto& [page, hits] : pages) n += hits.size();
  return n;
}

StartFind start_search(FindState& state, const std::vector<DocId>& ready_docs) {
  ++state.generation;
  state.docs.clear();
  state.pending.clear();
  StartFind request{{}, state.query.value_or(std::string()), state.generation, 0};
  for (DocId doc : ready_docs) {
    DocFind& entry = state.docs[doc];
    entry.searched_generation = state.generation;
    // Each ready document gets an entry, but it is requested only with a non-empty query, and a
    // DocId listed twice is requested once.
    if (!searching_for_something(state) || !state.pending.insert(doc).second) continue;
    entry.searching = true;
    request.docs.push_back(doc);
  }
  return request;
}

StartFind close_search(FindState& state) {
  state.query.reset();
  ++state.generation;
  state.pending.clear();
  state.docs.clear();
  return StartFind{{}, std::string(), state.generation, 0};
}

FindOutcome on_find_hits(FindState& state, FindHits event) {
  auto it = state.docs.find(event.doc);
  if (event.generation != state.generation || it == state.docs.end()) return {};
  DocFind& doc = it->second;
  // Hits without rectangles are dropped; if none remain the page is erased, so pages holds only
  // pages with hits, and a repeat report for a page replaces the earlier one.
  std::erase_if(event.hits, [](const FindHit& hit) { return hit.empty(); });
  if (event.hits.empty())
    doc.pages.erase(event.page);
  else
    doc.pages.insert_or_assign(event.page, std::move(event.hits));
  settle_current(doc);
  return {.repaint = true};
}

FindOutcome on_find_finished(FindState& state, const FindFinished& event,
                             std::optional<DocId> active) {
  // erase returning zero means the document already left pending, so a second FindFinished, or one
  // after its tab closed, does nothing.
  if (event.generation != state.generation || !state.pending.erase(event.doc)) return {};
  FindOutcome outcome{.repaint = true};
  auto it = state.docs.find(event.doc);
  if (it != state.docs.end()) {
    DocFind& doc = it->second;
    doc.searching = false;
    // Only the active document gets a first current hit, the first hit of its lowest page, and
    // only if it has none yet.
    if (active == event.doc && !current_hit(state, event.doc) && !doc.pages.empty()) {
      doc.current = HitRef{doc.pages.begin()->first, 0};
      outcome.scroll_to_current = true;
    }
  }
  outcome.no_matches = state.pending.empty() && !any_hits(state);
  return outcome;
}

FindOutcome forget_document(FindState& state, DocId doc) {
  state.docs.erase(doc);
  // Its hits are forgotten either way; an outcome comes only when the search was still waiting for
  // it.
  if (!state.pending.erase(doc)) return {};
  return {
      .repaint = true,
      .no_matches = state.pending.empty() && searching_for_something(state) && !any_hits(state)};
}

void drop_page_hits(FindState& state, DocId doc, std::optional<uint32_t> page) {
  auto it = state.docs.find(doc);
  if (it == state.docs.end()) return;
  if (page)
    it->second.pages.erase(*page);
  else
    it->second.pages.clear();
  settle_current(it->second);
}

std::optional<HitRef> current_hit(const FindState& state, DocId doc) {
  auto it = state.docs.find(doc);
  if (it == state.docs.end() || !it->second.current) return std::nullopt;
  if (!names_hit(it->second, *it->second.current)) return std::nullopt;
  return it->second.current;
}

const FindHit* find_hit(const FindState& state, DocId doc, HitRef ref) {
  auto it = state.docs.find(doc);
  if (it == state.docs.end() || !names_hit(it->second, ref)) return nullptr;
  return &it->second.pages.at(ref.page)[ref.index];
}

std::optional<HitTarget> step_hit(FindState& state, const std::vector<DocId>& tab_order,
                                  DocId active, int direction) {
  const bool forward = direction >= 0;
  const std::vector<HitRef> own =
      state.docs.count(active) ? hits_in_order(state.docs[active]) : std::vector<HitRef>{};
  if (const std::optional<HitRef> current = current_hit(state, active)) {
    const auto at = std::find(own.begin(), own.end(), *current) - own.begin();
    const auto target = at + (forward ? 1 : -1);
    // Example: with 5 hits and the current at index 4, stepping forward gives 5, which is out of
    // range, so the search moves on to other documents.
    if (target >= 0 && target < static_cast<std::ptrdiff_t>(own.size())) {
      state.docs[active].current = own[static_cast<size_t>(target)];
      return HitTarget{active, own[static_cast<size_t>(target)]};
    }
  } else if (!own.empty()) {
    state.docs[active].current = own.front();
    return HitTarget{active, own.front()};
  }

  // Past either end of the active document: the next document with hits, in
  // the direction of travel, or the active one again.
  DocId chosen = active;
  const auto self = std::find(tab_order.begin(), tab_order.end(), active);
  if (self != tab_order.end()) {
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(tab_order.size());
    const std::ptrdiff_t from = self - tab_order.begin();
    for (std::ptrdiff_t step = 1; step < n; ++step) {
      // Backward steps add n − step to stay non-negative: with n = 4 and the active tab at 1, the
      // first backward look is (1 + 3) % 4 = 0.
      const DocId doc = tab_order[static_cast<size_t>((from + (forward ? step : n - step)) % n)];
      auto it = state.docs.find(doc);
      if (it != state.docs.end() && !it->second.pages.empty()) {
        chosen = doc;
        break;
      }
    }
  }
  // When no other tab has hits, chosen is still the active document and the step wraps to its
  // first or last hit.
  auto it = state.docs.find(chosen);
  if (it == state.docs.end()) return std::nullopt;
  const std::vector<HitRef> hits = hits_in_order(it->second);
  if (hits.empty()) {
    it->second.current.reset();
    return std::nullopt;
  }
  it->second.current = forward ? hits.front() : hits.back();
  return HitTarget{chosen, *it->second.current};
}

std::string counter_text(const FindState& state, std::optional<DocId> active) {
  if (!searching_for_something(state)) return {};
  size_t ordinal = 0, own = 0, others = 0;
  for (const auto& [doc, find] : state.docs) {
    if (doc != active) {
      others += find.hit_count();
      continue;
    }
    own = find.hit_count();
    if (const std::optional<HitRef> current = current_hit(state, doc)) {
      const std::vector<HitRef> hits = hits_in_order(find);
      // The ordinal is 1-based; it stays 0 when the active document has no current hit, giving "0
      // / 5".
      ordinal =
          static_cast<size_t>(std::find(hits.begin(), hits.end(), *current) - hits.begin()) + 1;
    }
  }
  const bool searching = !state.pending.empty();
  if (ordinal == 0 && own == 0 && others == 0) return searching ? kEllipsis : "0 / 0";
  std::string text = std::to_string(ordinal) + " / " + std::to_string(own);
  if (others > 0) text += "  +" + std::to_string(others);
  if (searching) text += kEllipsis;
  return text;
}

}  // namespace brisvel
