/*
 * Helpers the tool prompts share. Both page-list readers go through parse_page_list and differ
 * only in what an empty input means. The two output builders turn the prompt's document into a
 * PendingOutput that holds the proposed place and the job to run.
 */
#include "app/prompt/tool_prompt.h"

#include <utility>

#include "app/page_range.h"
#include "i18n/tr.h"
#include "unicode/unicode.h"

namespace brisvel {

PromptRefused page_range_refusal() {
  return {std::string(
      tr("쪽 범위를 다시 적어 주세요 (예: 1-3, 5)", "Check the page range (e.g. 1-3, 5)"))};
}

std::optional<std::vector<uint32_t>> listed_pages(std::u32string_view input, uint32_t page_count) {
  auto list = parse_page_list(input, page_count);
  // Separators alone (",,") name no page; an empty list would reach a job
  // that reads "no pages" as "every page".
  if (!list || list->all || list->pages.empty()) return std::nullopt;
  return std::move(list->pages);
}

std::optional<std::vector<uint32_t>> listed_pages_or_all(std::u32string_view input,
                                                         uint32_t page_count) {
  auto list = parse_page_list(input, page_count);
  // An explicit list that parsed to no pages is refused here as well; only the all flag stands for
  // every page.
  if (!list || (!list->all && list->pages.empty())) return std::nullopt;
  if (!list->all) return std::move(list->pages);
  // For all, the list holds indices 0 to page_count - 1 in ascending order: with 3 pages it is {0,
  // 1, 2}. A document with zero pages gives an empty list.
  std::vector<uint32_t> pages(page_count);
  for (uint32_t i = 0; i < page_count; ++i) pages[i] = i;
  return pages;
}

std::u32string page_number_text(uint32_t zero_based) {
  // The index is widened to 64 bits before one is added, so the largest uint32 index cannot wrap
  // to 0.
  return from_utf8(std::to_string(uint64_t{zero_based} + 1));
}

PromptOutput pdf_copy_output(DocId doc, const PromptDocument& document, std::string_view suffix,
                             ToolJob job) {
  PendingOutput out;
  out.doc = doc;
  out.proposed = output_path(document.path, suffix);
  out.extension = "pdf";
  out.job = std::move(job);
  return {std::move(out)};
}

PromptOutput folder_output(DocId doc, const PromptDocument& document, ToolJob job) {
  PendingOutput out;
  out.doc = doc;
  // The offer is the folder holding the document. Unlike the PDF case, no extension is set.
  out.proposed = document.path.parent_path();
  out.job = std::move(job);
  return {std::move(out)};
}

}  // namespace brisvel
