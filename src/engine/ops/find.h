// The engine's search job: one query over a list of open documents, searched one
// page per turn of the engine loop so that requests and renders never wait for it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/text.h"

namespace brisvel {

class OpContext;

struct FindJob {
  std::optional<DocId> current;  // none: no search runs
  uint32_t page = 0;             // the next page of `current` to search
  std::deque<DocId> waiting;     // documents after `current`, in search order
  std::u16string query;
  std::u16string query_key;  // find_key(query)
  FindGeneration generation = 0;
  uint8_t option = 0;  // PDFium's search flags; 0 is case-insensitive substrings

  bool active() const { return current.has_value(); }
};

// Replaces any running job. An empty query or an empty list only ends the old
// one; no event is sent for it, as its generation is stale in the UI already.
void start_find_job(FindJob& job, const StartFind& request);
// StartFind: starts the context's job.
void handle(OpContext& context, const StartFind& request);

// Searches the next page of the job: FindHits when the page has hits, and
// FindFinished for a document that is done or no longer open. Pages whose
// kept text cannot hold the query are passed over in the same turn, up to the
// next page PDFium has to read.
void search_one_page(OpContext& context, FindJob& job);

// A document is closing: when the job still owes it a search, it is taken out
// and its FindFinished is sent at once, so the UI's count of documents still
// searching reaches zero. The job ends with the last document.
void end_find_for_document(OpContext& context, FindJob& job, DocId doc);

// What the text kept for find may take in all, over every open document: a
// 2,400-page manual needs about 15 MiB. Pages past it are searched as before.
inline constexpr size_t kFindTextBudget = size_t{64} << 20;


}  // namespace brisvel
