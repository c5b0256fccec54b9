#include "engine/ops/find.h"

#include <algorithm>
#include <map>
#include <new>

#include "engine/ops/context.h"
#include "engine/ops/page_text.h"
#include "engine/pdfium/handles.h"
#include "text/find_key.h"
#include "unicode/unicode.h"

namespace brisvel {
namespace {

// PDFium's Linux build fuses a surrogate pair of the query into one 32-bit
// character but keeps the pairs in a page's text as two units, so a query with
// an emoji or a rare CJK character would never match. A space between the two
// units keeps them apart, and PDFium lets two query words meet without a gap at
// such characters. The query as typed still serves text holding whole code points.
std::vector<std::u16string> query_forms(const std::u16string& query) {
  std::u16string split;
  for (size_t i = 0; i < query.size(); ++i) {
    split += query[i];
    if (is_high_surrogate(query[i]) && i + 1 < query.size() && is_low_surrogate(query[i + 1]))
      split += u' ';
  }
  if (split == query) return {query};
  return {split, query};
}

void finish_current(OpContext& context, FindJob& job) {
  context.send(FindFinished{job.generation, *job.current});
  job.page = 0;
  if (job.waiting.empty()) {
    job.current.reset();
    return;
  }
  job.current = job.waiting.front();
  job.waiting.pop_front();
}

// Each hit is a list of line rectangles in display points; hits are ordered
// by where they start.
std::vector<std::vector<RectF>> find_on_text_page(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                                                  FPDF_TEXTPAGE text, PageSize size,
                                                  const std::u16string& query, uint8_t option) {
  const int count = std::max(0, lib.FPDFText_CountChars(text));
  std::map<int, int> matches;  // start -> length; one hit per start across the forms
  for (const std::u16string& form : query_forms(query)) {
    pdfium::SearchHandle search(
        &lib,
        lib.FPDFText_FindStart(text, reinterpret_cast<FPDF_WIDESTRING>(form.c_str()), option, 0));
    if (!search) continue;
    // Every FindNext moves past the last hit; the bound only keeps a faulty
    // library from holding the engine thread.
    for (int round = 0; round <= count && lib.FPDFText_FindNext(search.get()); ++round) {
      const int start = lib.FPDFText_GetSchResultIndex(search.get());
      const int length = lib.FPDFText_GetSchCount(search.get());
      if (start < 0 || start >= count || length <= 0) continue;
      matches.emplace(start, std::min(length, count - start));
    }
  }
  std::vector<std::vector<RectF>> hits;
  for (const auto& [start, length] : matches) {
    std::vector<RectF> rects;
    for (const CharBox& box : char_boxes(lib, page, text, size, start, start + length))
      add_line_box(rects, box);
    if (!rects.empty()) hits.push_back(std::move(rects));
  }
  return hits;
}

size_t kept_text_bytes(OpContext& context) {
  size_t bytes = 0;
  for (DocumentEntry* entry : context.documents()) bytes += entry->find_text().bytes();
  return bytes;
}

// The key of a loaded text page, kept while the budget allows.
std::u16string page_key(OpContext& context, DocumentEntry& entry, uint32_t index,
                        FPDF_TEXTPAGE text) {
  const pdfium::PdfiumLibrary& lib = context.lib();
  const int count = std::max(0, lib.FPDFText_CountChars(text));
  // PDFium writes the characters and a terminating zero.
  std::u16string units(static_cast<size_t>(count) + 1, u'\0');
  const int written = count == 0 ? 0
                                 : lib.FPDFText_GetText(text, 0, count,
                                                        reinterpret_cast<unsigned short*>(units.data()));
  units.resize(static_cast<size_t>(std::clamp(written - 1, 0, count)));
  std::u16string key = find_key(units);
  if (kept_text_bytes(context) + key.size() * sizeof(char16_t) <= kFindTextBudget)
    entry.find_text().keep(index, key);
  return key;
}

std::vector<std::vector<RectF>> find_on_page(OpContext& context, DocumentEntry& entry, DocId doc,
                                             uint32_t index, const FindJob& job) {
  FPDF_PAGE page = context.page(doc, index);
  if (!page) return {};
  const pdfium::PdfiumLibrary& lib = context.lib();
  pdfium::TextPageHandle text(&lib, lib.FPDFText_LoadPage(page));
  if (!text) return {};
  if (!entry.find_text().key(index) &&
      !key_may_hold(page_key(context, entry, index, text.get()), job.query_key))
    return {};
  return find_on_text_page(lib, page, text.get(), displayed_page_size(context, doc, index),
                           job.query, job.option);
}

// Pages looked at in one turn when their kept text rules them out: enough to
// cross a long document in a few turns, few enough that a render waiting in
// the queue is not held up.
constexpr int kKeptPagesPerTurn = 512;

}  // namespace

void start_find_job(FindJob& job, const StartFind& request) {
  job = FindJob{};
  std::u16string query = utf16_from_utf8(request.query);
  if (query.empty()) return;
  std::vector<DocId> docs;
  for (DocId doc : request.docs)
    if (std::find(docs.begin(), docs.end(), doc) == docs.end()) docs.push_back(doc);
  if (docs.empty()) return;
  job.current = docs.front();
  job.waiting.assign(docs.begin() + 1, docs.end());
  job.query_key = find_key(query);
  job.query = std::move(query);
  job.generation = request.generation;
  job.option = request.option;
}

void search_one_page(OpContext& context, FindJob& job) {
  if (!job.active()) return;
  const DocId doc = *job.current;
  DocumentEntry* entry = context.document(doc);
  for (int looked = 0; entry && job.page < entry->page_count() && looked < kKeptPagesPerTurn;
       ++looked) {
    const uint32_t index = job.page++;
    const std::u16string* key = entry->find_text().key(index);
    if (key && !key_may_hold(*key, job.query_key)) continue;
    std::vector<std::vector<RectF>> hits;
    try {
      hits = find_on_page(context, *entry, doc, index, job);
    } catch (const std::bad_alloc&) {
      // A page whose text does not fit in memory has no hits; the search goes on.
      hits.clear();
    }
    if (!hits.empty()) context.send(FindHits{job.generation, doc, index, std::move(hits)});
    break;
  }
  // Finishing in the same turn as the last page spares a turn per document.
  if (!entry || job.page >= entry->page_count()) finish_current(context, job);
}

void end_find_for_document(OpContext& context, FindJob& job, DocId doc) {
  if (job.current == doc) return finish_current(context, job);
  auto it = std::find(job.waiting.begin(), job.waiting.end(), doc);
  if (it == job.waiting.end()) return;
  job.waiting.erase(it);
  context.send(FindFinished{job.generation, doc});
}

void handle(OpContext& context, const StartFind& request) {
  start_find_job(context.find_job(), request);
}

}  // namespace brisvel
