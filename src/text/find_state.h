// The find side of the UI: every document's hits, the current hit, which
// documents the running search still waits for, stepping through hits across
// documents, and the counter the find bar shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "protocol/text.h"

namespace brisvel {

// One hit: a rectangle per line it covers, in display points.
using FindHit = std::vector<RectF>;

struct HitRef {
  uint32_t page = 0;
  size_t index = 0;  // into that page's hits
  friend bool operator==(const HitRef&, const HitRef&) = default;
};

struct DocFind {
  std::map<uint32_t, std::vector<FindHit>> pages;  // only pages with hits
  std::optional<HitRef> current;
  bool searching = false;
  FindGeneration searched_generation = 0;

  size_t hit_count() const;
};

struct FindState {
  std::optional<std::string> query;  // absent while the find bar is closed
  FindGeneration generation = 0;
  // The documents the running search still waits for. A set rather than a
  // count: a document leaves it when it finishes or when its tab closes, and a
  // FindFinished for one that has left already must not count again.
  std::set<DocId> pending;
  std::map<DocId, DocFind> docs;
};

// What an event asks of the window.
struct FindOutcome {
  bool repaint = false;
  bool scroll_to_current = false;  // the active document just got its first current hit
  bool no_matches = false;         // show "No matches found"
};

// Starts a new generation over `ready_docs` (the active document first) and
// returns the request for the engine. Every document's hits are forgotten.
StartFind start_search(FindState& state, const std::vector<DocId>& ready_docs);

// Closes the bar and returns the request that ends the engine's job.
StartFind close_search(FindState& state);

// Engine events. One of an older generation, or for a document the search no
// longer waits for, changes nothing.
FindOutcome on_find_hits(FindState& state, FindHits event);
FindOutcome on_find_finished(FindState& state, const FindFinished& event,
                             std::optional<DocId> active);

// The document's tab closed. When the search was waiting only for it, the
// search ends here, and the engine's FindFinished for it is ignored later.
FindOutcome forget_document(FindState& state, DocId doc);

// The document changed: the hits of one page, or all, are gone. A current hit
// that pointed into them is cleared, one past the end of its page clamped.
void drop_page_hits(FindState& state, DocId doc, std::optional<uint32_t> page);

// The current hit of a document, if it still names an existing hit.
std::optional<HitRef> current_hit(const FindState& state, DocId doc);
const FindHit* find_hit(const FindState& state, DocId doc, HitRef ref);

struct HitTarget {
  DocId doc = 0;
  HitRef hit;
  friend bool operator==(const HitTarget&, const HitTarget&) = default;
};
// F3 (direction +1) and Shift+F3 (-1): the next hit in the active document, or
// the first (last) hit of the next (previous) document in `tab_order` that has
// any, cyclically, wrapping within the active one when it is the only one. The
// target becomes its document's current hit; the caller activates its tab and
// scrolls to it. None when there is no hit anywhere.
std::optional<HitTarget> step_hit(FindState& state, const std::vector<DocId>& tab_order,
                                  DocId active, int direction);

// "3 / 10", "0 / 5  +7" (hits in other documents), "…" appended while searching;
// "…" alone or "0 / 0" when nothing is found; empty for an empty query.
std::string counter_text(const FindState& state, std::optional<DocId> active);

}  // namespace brisvel
