#include "engine/ops/undo.h"
#include "engine/ops/page_content.h"

#include <algorithm>
#include <new>
#include <set>

#include "engine/ops/context.h"
#include "engine/ops/page_metrics.h"
#include "engine/ops/pages_edit.h"

namespace brisvel {

void remove_added_objects(OpContext& context, DocId doc, const ObjectsAdded& added) {
  const pdfium::PdfiumLibrary& lib = context.lib();
  std::set<uint32_t> pages;
  // Newest first: an object added later never sits below one added earlier on
  // the same page, so the indices still to come stay true.
  for (auto it = added.objects.rbegin(); it != added.objects.rend(); ++it) {
    FPDF_PAGE page = context.page(doc, it->page);
    if (!page) continue;
    FPDF_PAGEOBJECT object = lib.FPDFPage_GetObject(page, static_cast<int>(it->index));
    if (!object || !lib.FPDFPage_RemoveObject(page, object)) continue;
    lib.FPDFPageObj_Destroy(object);
    pages.insert(it->page);
  }
  for (uint32_t index : pages)
    if (FPDF_PAGE page = context.page(doc, index)) regenerate_page_content(lib, page);
}

void put_back_removed(const pdfium::PdfiumLibrary& lib, FPDF_PAGE page,
                      std::vector<RemovedObject>& removed) {
  // Ascending: each object goes where it was among the ones already back.
  for (RemovedObject& former : removed) {
    FPDF_PAGEOBJECT object = former.object.release();
    if (!lib.FPDFPage_InsertObjectAtIndex(page, object, former.index))
      lib.FPDFPage_InsertObject(page, object);
  }
  removed.clear();
}

void handle(OpContext& context, const Undo& request) {
  UndoStacks& stacks = context.undo_stacks();
  DocumentEntry* entry = context.document(request.doc);
  UndoStack* stack = stacks.find(request.doc);
  if (!entry || !stack || stack->empty()) return;

  if (const auto* added = std::get_if<AnnotationAdded>(&stack->back())) {
    const AnnotationAdded step = *added;
    stack->pop_back();
    // A page that no longer loads has nothing left to undo; the step is spent
    // either way so the next Undo reaches the older entries.
    if (FPDF_PAGE page = context.page(request.doc, step.page))
      context.lib().FPDFPage_RemoveAnnot(page, static_cast<int>(step.index));
    context.send(DocumentChanged{request.doc, true, static_cast<uint32_t>(stack->size()),
                                 std::nullopt, step.page});
    return;
  }

  if (const auto* crop = std::get_if<CropBoxes>(&stack->back())) {
    const CropBoxes step = *crop;
    stack->pop_back();
    restore_crop_boxes(context, request.doc, step);
    context.send(page_metrics_changed(context, request.doc, static_cast<uint32_t>(stack->size())));
    return;
  }

  if (const auto* objects = std::get_if<ObjectsAdded>(&stack->back())) {
    const ObjectsAdded step = *objects;
    stack->pop_back();
    remove_added_objects(context, request.doc, step);
    std::optional<uint32_t> only_page;
    if (!step.objects.empty() &&
        std::all_of(step.objects.begin(), step.objects.end(),
                    [&](const PageObjectAt& at) { return at.page == step.objects[0].page; }))
      only_page = step.objects[0].page;
    context.send(DocumentChanged{request.doc, true, static_cast<uint32_t>(stack->size()),
                                 std::nullopt, only_page});
    return;
  }

  if (auto* replaced = std::get_if<PageObjectsReplaced>(&stack->back())) {
    PageObjectsReplaced step = std::move(*replaced);
    stack->pop_back();
    const pdfium::PdfiumLibrary& lib = context.lib();
    if (FPDF_PAGE page = context.page(request.doc, step.page)) {
      // Descending, so the indices still to come stay true.
      for (auto it = step.added.rbegin(); it != step.added.rend(); ++it) {
        FPDF_PAGEOBJECT object = lib.FPDFPage_GetObject(page, static_cast<int>(*it));
        if (object && lib.FPDFPage_RemoveObject(page, object)) lib.FPDFPageObj_Destroy(object);
      }
      put_back_removed(lib, page, step.removed);
      regenerate_page_content(lib, page);
    }
    context.send(DocumentChanged{request.doc, true, static_cast<uint32_t>(stack->size()),
                                 std::nullopt, step.page});
    return;
  }

  const auto& snapshot = std::get<Snapshot>(stack->back());
  std::optional<Failure> failed;
  try {
    // A copy: reload consumes its bytes, and a failed reload keeps the step.
    failed = context.reload(request.doc, snapshot.bytes);
  } catch (const std::bad_alloc&) {
    failed = could_not_change(exception_cause(std::current_exception()));
  }
  if (failed) {
    context.send(Notice{failed->message, failed->cause});
    return;
  }
  stack->pop_back();
  context.send(page_metrics_changed(context, request.doc, static_cast<uint32_t>(stack->size())));
}

}  // namespace brisvel
