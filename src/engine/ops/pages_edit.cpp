/*
 * Moves and crops pages of an open document in place. Each handler first passes through
 * organisable for the permission check, then checks its page indexes against the page count as it
 * is now. It changes the pages through PDFium, records what undo needs in the document's
 * UndoStacks and answers with page_metrics_changed carrying the new undo depth; any refusal goes
 * out as a Notice instead. A crop is clamped in display space by clamp_crop, turned into
 * user-space corners and set as the crop box. restore_crop_boxes later puts back the boxes that
 * crop_page recorded.
 */
#include "engine/ops/pages_edit.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "engine/ops/annotate.h"
#include "engine/ops/context.h"
#include "engine/ops/outline.h"
#include "engine/ops/page_metrics.h"
#include "engine/ops/page_text.h"
#include "i18n/tr.h"

namespace brisvel {
namespace {

// The crop box a page shows now: its own crop box, else its media box, else
// a Letter page, which is what a page with neither is taken to be.
PageBox current_box(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page, uint32_t index) {
  PageBox box{index, 0, 0, 612, 792};
  if (!lib.FPDFPage_GetCropBox(page, &box.left, &box.bottom, &box.right, &box.top) &&
      !lib.FPDFPage_GetMediaBox(page, &box.left, &box.bottom, &box.right, &box.top))
    box = PageBox{index, 0, 0, 612, 792};
  return box;
}

// NaN goes to `low`; otherwise std::clamp, which needs low <= high, as every caller here ensures
// with std::max(…, 0).
float held(float value, float low, float high) {
  if (std::isnan(value)) return low;
  return std::clamp(value, low, high);
}

// Crops one page; false when the rectangle leaves too little of it or PDFium
// cannot place it. `before` receives the box the page had.
bool crop_page(OpContext& context, DocId doc, uint32_t index, RectF rect, PageBox& before) {
  const PageSize size = displayed_page_size(context, doc, index);
  const std::optional<CropCorners> corners = clamp_crop(rect, size);
  if (!corners) return false;
  FPDF_PAGE page = context.page(doc, index);
  if (!page) return false;
  const pdfium::PdfiumLibrary& lib = context.lib();
  const auto a = display_to_user(lib, page, size, PointF{corners->left, corners->top});
  const auto b = display_to_user(lib, page, size, PointF{corners->right, corners->bottom});
  if (!a || !b) return false;
  // Read only once every check has passed, so on false `before` is left untouched and the caller
  // pushes nothing for this page.
  before = current_box(lib, page, index);
  lib.FPDFPage_SetCropBox(page, static_cast<float>(std::min(a->x, b->x)),
                          static_cast<float>(std::min(a->y, b->y)),
                          static_cast<float>(std::max(a->x, b->x)),
                          static_cast<float>(std::max(a->y, b->y)));
  return true;
}

Failure could_not_move(Cause cause) {
  return {std::string(tr("쪽을 옮기지 못했습니다", "Could not move the page")), std::move(cause)};
}

void send_failure(OpContext& context, Failure failure) {
  context.send(Notice{std::move(failure.message), std::move(failure.cause)});
}

// The open document when its permissions allow organising its pages; null
// (with the refusal sent) when they do not, or when it is not open.
DocumentEntry* organisable(OpContext& context, DocId doc) {
  // A document that is not open gives null here without a Notice being sent by this function.
  DocumentEntry* entry = context.document(doc);
  if (entry && !may_assemble(entry->permissions())) {
    send_failure(context, restricted_by_password("page organisation is not permitted"));
    return nullptr;
  }
  return entry;
}

}  // namespace

std::optional<CropCorners> clamp_crop(RectF rect, PageSize page) {
  CropCorners c;
  // Example on a 600×800 page with x=-10, y=50, w=1000, h=100: left 0, top 50, right min(990,
  // 600)=600, bottom 150, leaving 600×100, which is kept.
  c.left = held(rect.x, 0, std::max(page.w - 1, 0.0f));
  c.top = held(rect.y, 0, std::max(page.h - 1, 0.0f));
  const float right = rect.x + rect.w, bottom = rect.y + rect.h;
  c.right = std::isnan(right) ? page.w : std::min(right, page.w);
  c.bottom = std::isnan(bottom) ? page.h : std::min(bottom, page.h);
  // Written so that a NaN difference refuses too.
  if (!(c.right - c.left >= 2) || !(c.bottom - c.top >= 2)) return std::nullopt;
  return c;
}

void handle(OpContext& context, const MovePage& request) {
  DocumentEntry* entry = organisable(context, request.doc);
  if (!entry) return;
  const uint32_t count = entry->page_count();
  if (request.from >= count || request.to >= count)
    return send_failure(context, could_not_move("move " + std::to_string(request.from) + " to " +
                                                std::to_string(request.to) + " of " +
                                                std::to_string(count) + " pages"));
  try {
    // Loaded page handles are let go before the reorder, so none is reused at its old index
    // afterwards.
    entry->close_pages();
    const int from = static_cast<int>(request.from);
    if (!context.lib().FPDF_MovePages(entry->document(), &from, 1, static_cast<int>(request.to)))
      return send_failure(context, could_not_move("FPDF_MovePages refused"));
    // Entries that cannot follow the move are dropped rather than left
    // pointing at another page; the depth sent below tells the UI.
    UndoStacks& stacks = context.undo_stacks();
    // Passed the count from before the move, which a move leaves unchanged.
    stacks.renumber_after_page_move(request.doc, request.from, request.to, count);
    if (auto& outline = entry->edited_outline()) remap_after_move(*outline, request.from, request.to);
    std::set<uint32_t> redacted;
    // Each redacted index is remapped into a fresh set, so the recorded redactions still name the
    // same physical pages.
    for (uint32_t page : entry->redacted_pages())
      redacted.insert(moved_index(page, request.from, request.to));
    entry->redacted_pages() = std::move(redacted);
    context.send(page_metrics_changed(context, request.doc, stacks.depth(request.doc)));
  } catch (const std::bad_alloc&) {
    // Only bad_alloc is caught here; any other exception goes on to the caller.
    send_failure(context, could_not_move(exception_cause(std::current_exception())));
  }
}

void handle(OpContext& context, const CropPages& request) {
  DocumentEntry* entry = organisable(context, request.doc);
  if (!entry) return;
  const uint32_t count = entry->page_count();
  if (!request.all_pages && request.page >= count)
    return send_failure(context, could_not_change("page " + std::to_string(request.page) +
                                                  " of " + std::to_string(count)));
  try {
    CropBoxes before;
    // Page 3 alone gives the range [3, 4); all_pages gives [0, count) and ignores request.page.
    const uint32_t first = request.all_pages ? 0 : request.page;
    const uint32_t end = request.all_pages ? count : request.page + 1;
    for (uint32_t index = first; index < end; ++index) {
      PageBox box;
      // Pages that crop_page refuses are skipped, so a request can crop some pages and leave
      // others.
      if (crop_page(context, request.doc, index, request.rect, box)) before.boxes.push_back(box);
    }
    // Fails only when no page at all was cropped, and in that case nothing is pushed to the undo
    // stack.
    if (before.boxes.empty())
      return send_failure(context, could_not_change("the rectangle leaves no page 2 points"));
    UndoStacks& stacks = context.undo_stacks();
    stacks.push(request.doc, std::move(before));
    context.send(page_metrics_changed(context, request.doc, stacks.depth(request.doc)));
  } catch (const std::bad_alloc&) {
    send_failure(context, could_not_change(exception_cause(std::current_exception())));
  }
}

void restore_crop_boxes(OpContext& context, DocId doc, const CropBoxes& crop) {
  // Each recorded box is set back as it was, with no re-clamping.
  for (const PageBox& box : crop.boxes)
    if (FPDF_PAGE page = context.page(doc, box.page))
      context.lib().FPDFPage_SetCropBox(page, box.left, box.bottom, box.right, box.top);
}

}  // namespace brisvel
