/*
 * Compares the text of two open documents and reports the result. document_pages gathers each
 * page's characters, boxes and displayed size, and compare_documents turns the two page lists into
 * per-document results. handle then sends one CompareResult per document, followed by a Notice
 * with compare_summary's line.
 */
#include "engine/ops/compare.h"

#include <vector>

#include "engine/ops/context.h"
#include "engine/ops/page_text.h"
#include "text/compare_documents.h"

namespace brisvel {
namespace {

// An unknown document gives no pages, so it compares as empty against the other.
std::vector<ComparePage> document_pages(OpContext& context, DocId doc) {
  std::vector<ComparePage> pages;
  const DocumentEntry* entry = context.document(doc);
  if (!entry) return pages;
  pages.reserve(entry->page_count());
  for (uint32_t page = 0; page < entry->page_count(); ++page) {
    PageChars text = load_page_text(context, doc, page);
    const PageSize size = displayed_page_size(context, doc, page);
    pages.push_back({std::move(text.chars), std::move(text.boxes), size.w, size.h});
  }
  return pages;
}

}  // namespace

std::string compare_summary(UiLanguage language, size_t pages_a, size_t pages_b) {
  if (pages_a == 0 && pages_b == 0)
    return std::string(
        translate(language, "두 문서의 글자가 같습니다", "The text of the two documents is the same"));
  // For example, 2 and 3 give "Pages where the text differs: 2 / 3  (F7)" in English.
  return std::string(translate(language, "글자가 다른 쪽 수", "Pages where the text differs")) + ": " +
         std::to_string(pages_a) + " / " + std::to_string(pages_b) + "  (F7)";
}

void handle(OpContext& context, const CompareDocuments& request) {
  ComparedDocuments result;
  {
    // The page texts go before the events do.
    const std::vector<ComparePage> a = document_pages(context, request.a);
    const std::vector<ComparePage> b = document_pages(context, request.b);
    result = compare_documents(a, b);
  }
  // The sizes are read before the page lists are moved into the events.
  const size_t pages_a = result.a.size(), pages_b = result.b.size();
  context.send(CompareResult{request.a, std::move(result.a), result.changed_tokens_a});
  context.send(CompareResult{request.b, std::move(result.b), result.changed_tokens_b});
  context.send(Notice{compare_summary(ui_language(), pages_a, pages_b)});
}

}  // namespace brisvel
