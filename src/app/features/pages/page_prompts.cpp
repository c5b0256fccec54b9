/*
 * Implements Enter for the page prompts and the functions that build them. Each enter parses the
 * typed input against the document's page count, refuses bad input with a PromptRefused message,
 * and otherwise builds an engine job that pdf_copy_output wraps, or folder_output for a split.
 * Extract, delete, rotate and insert all express their work as AssemblePages items drawn from the
 * prompt's own document, with pages counted from 0.
 */
#include "app/features/pages/page_prompts.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

#include "app/page_range.h"
#include "app/prompt.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

// Pages of the prompt's own document, in the order given; none means all.
AssembleItem from_document(DocId doc, std::vector<uint32_t> pages = {}) {
  return AssembleItem{FromDocument{doc}, std::move(pages)};
}

// Consecutive page indices from first up to but not including end: (2, 5) gives 2, 3, 4; end must
// not be below first.
std::vector<uint32_t> pages_from(uint32_t first, uint32_t end) {
  std::vector<uint32_t> pages(end - first);
  std::iota(pages.begin(), pages.end(), first);
  return pages;
}

}  // namespace

ToolPromptResult ExtractPrompt::enter(const PromptBase& p, const PromptDocument& d) const {
  auto pages = listed_pages(p.input, d.page_count);
  if (!pages) return page_range_refusal();
  // The pages go into the new document in the order listed_pages returns them.
  return pdf_copy_output(p.doc, d, tr("추출", "extract"),
                         AssemblePages{{from_document(p.doc, std::move(*pages))}, {}, {}});
}

ToolPromptResult DeletePrompt::enter(const PromptBase& p, const PromptDocument& d) const {
  auto listed = listed_pages(p.input, d.page_count);
  if (!listed) return page_range_refusal();
  // Listed pages are marked and the rest kept in document order, so a page listed twice or out of
  // order is left out just once: with 5 pages, indices 1 and 3 keep 0, 2 and 4.
  std::vector<bool> removed(d.page_count, false);
  for (uint32_t page : *listed) removed[page] = true;
  std::vector<uint32_t> kept;
  for (uint32_t i = 0; i < d.page_count; ++i)
    if (!removed[i]) kept.push_back(i);
  if (kept.empty())
    return PromptRefused{std::string(tr("모든 쪽을 뺄 수는 없습니다", "You cannot remove every page"))};
  return pdf_copy_output(p.doc, d, tr("삭제", "removed"),
                         AssemblePages{{from_document(p.doc, std::move(kept))}, {}, {}});
}

ToolPromptResult RotatePrompt::enter(const PromptBase& p, const PromptDocument& d) const {
  // An empty input means every page.
  auto pages = listed_pages_or_all(p.input, d.page_count);
  if (!pages) return page_range_refusal();
  // A page listed twice is still turned once: "1, 1" is not asking for 180°.
  std::vector<bool> listed(d.page_count, false);
  std::vector<PageTurn> turns;
  for (uint32_t page : *pages)
    if (!listed[page]) {
      listed[page] = true;
      // quarter_turns is the prompt's own value, set when make_rotate_prompt built it.
      turns.push_back(PageTurn{page, quarter_turns});
    }
  // The whole document is copied, and only the listed pages carry a turn.
  return pdf_copy_output(p.doc, d, tr("회전", "rotated"),
                         AssemblePages{{from_document(p.doc)}, std::move(turns), {}});
}

ToolPromptResult SplitPrompt::enter(const PromptBase& p, const PromptDocument& d) const {
  auto per_file = parse_count(p.input);
  // A one-page document can only be "split" into itself.
  if (!per_file || *per_file < 1 || *per_file >= std::max<uint32_t>(d.page_count, 2))
    return PromptRefused{std::string(tr("1 이상, 쪽 수보다 작은 숫자를 적어 주세요",
                                        "Type a number from 1 up to one less than the page count"))};
  // The document's name stem goes with the split job.
  return folder_output(p.doc, d, SplitDocument{p.doc, *per_file, {}, name_stem(d.path)});
}

ToolPromptResult InsertPrompt::enter(const PromptBase& p, const PromptDocument& d) const {
  auto after = parse_count(p.input);
  const uint32_t n = d.page_count;
  // after is the number of pages kept before the inserted file: 0 puts it first and n puts it
  // last.
  if (!after || *after > n)
    return PromptRefused{std::string(tr("0 부터 마지막 쪽 번호까지 적어 주세요",
                                        "Type a number from 0 to the last page number"))};
  AssemblePages job;
  // An empty part before or after is left out: with 5 pages and after = 2, the job is pages 0 and
  // 1, the file, then pages 2 to 4.
  if (*after > 0) job.items.push_back(from_document(p.doc, pages_from(0, *after)));
  job.items.push_back(AssembleItem{FromFile{file}, {}});
  if (*after < n) job.items.push_back(from_document(p.doc, pages_from(*after, n)));
  return pdf_copy_output(p.doc, d, tr("삽입", "inserted"), std::move(job));
}

// The prompt opens with the current page's number already filled in as its input.
Prompt make_extract_prompt(DocId doc, uint32_t current_page) {
  return make_prompt(ExtractPrompt{}, doc, tr("쪽 추출", "Extract pages"),
                     tr("새 문서로 뽑을 쪽 (예: 1-3, 5)",
                        "Pages to put in a new document (e.g. 1-3, 5)"),
                     page_number_text(current_page));
}

Prompt make_delete_prompt(DocId doc, uint32_t current_page) {
  return make_prompt(DeletePrompt{}, doc, tr("쪽 삭제", "Delete pages"),
                     tr("뺄 쪽 (예: 1-3, 5). 원본은 그대로 둡니다.",
                        "Pages to leave out (e.g. 1-3, 5). The original is kept."),
                     page_number_text(current_page));
}

// No starting text is given here, and an empty input rotates every page.
Prompt make_rotate_prompt(DocId doc, int quarter_turns) {
  return make_prompt(RotatePrompt{quarter_turns}, doc, tr("쪽 회전", "Rotate pages"),
                     tr("돌릴 쪽 (예: 1-3, 5). 비워 두면 전체",
                        "Pages to rotate (e.g. 1-3, 5). Leave empty for all"));
}

Prompt make_split_prompt(DocId doc) {
  // Starts at 1 page per file.
  return make_prompt(SplitPrompt{}, doc, tr("문서 나누기", "Split document"),
                     tr("몇 쪽씩 나눌까요", "How many pages per file"), U"1");
}

Prompt make_insert_prompt(DocId doc, uint32_t current_page, std::filesystem::path file) {
  return make_prompt(InsertPrompt{std::move(file)}, doc, tr("PDF 삽입", "Insert a PDF"),
                     tr("몇 쪽 뒤에 넣을까요 (0 = 맨 앞)", "After which page (0 = at the start)"),
                     page_number_text(current_page));
}

}  // namespace brisvel
