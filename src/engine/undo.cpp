/*
 * Keeps one undo stack per document in a map keyed by DocId, created by the first push and erased
 * by clear. Besides push, depth and find, the stacks are pruned when the document's content
 * changes under them: reduced to snapshots after a reload, cut back before live page objects go
 * away, or renumbered after a page move. The free renumber_after_page_move checks every page
 * number in a stack before it changes any, so the stack ends up either fully remapped or empty.
 */
#include "engine/undo.h"

#include "protocol/pages.h"


namespace brisvel {
namespace {

// Merges the lambdas into one callable, so std::visit picks the overload that matches the held
// alternative's type.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

bool renumber_after_page_move(UndoStack& stack, uint32_t from, uint32_t to,
                              uint32_t page_count) {
  // Pages count from zero. With 3 pages, a move from 3 or to 3 fails this check, and the stack is
  // cleared.
  bool known = from < page_count && to < page_count;
  // Checked before any change, so a stack is either fully remapped or cleared.
  for (const UndoEntry& entry : stack) {
    // Snapshot entries hold no page numbers, so they take no part in this check.
    if (const auto* added = std::get_if<AnnotationAdded>(&entry))
      known = known && added->page < page_count;
    if (const auto* crop = std::get_if<CropBoxes>(&entry))
      for (const PageBox& box : crop->boxes) known = known && box.page < page_count;
    if (const auto* objects = std::get_if<ObjectsAdded>(&entry))
      for (const PageObjectAt& at : objects->objects) known = known && at.page < page_count;
    if (const auto* replaced = std::get_if<PageObjectsReplaced>(&entry))
      known = known && replaced->page < page_count;
  }
  if (!known) {
    stack.clear();
    return false;
  }
  // Exhaustive on purpose: a new entry kind with page numbers must say here how
  // it moves.
  for (UndoEntry& entry : stack) {
    std::visit(Overloaded{
                   [&](AnnotationAdded& added) { added.page = moved_index(added.page, from, to); },
                   [](Snapshot&) {},
                   [&](CropBoxes& crop) {
                     for (PageBox& box : crop.boxes) box.page = moved_index(box.page, from, to);
                   },
                   [&](ObjectsAdded& objects) {
                     for (PageObjectAt& at : objects.objects)
                       at.page = moved_index(at.page, from, to);
                   },
                   [&](PageObjectsReplaced& replaced) {
                     replaced.page = moved_index(replaced.page, from, to);
                   },
               },
               entry);
  }
  return true;
}

// operator[] creates an empty stack the first time a document is pushed to, so find returns
// non-null from then on.
void UndoStacks::push(DocId doc, UndoEntry entry) { stacks_[doc].push_back(std::move(entry)); }

uint32_t UndoStacks::depth(DocId doc) const {
  auto it = stacks_.find(doc);
  // A document with no stack has depth 0.
  return it == stacks_.end() ? 0 : static_cast<uint32_t>(it->second.size());
}

UndoStack* UndoStacks::find(DocId doc) {
  auto it = stacks_.find(doc);
  return it == stacks_.end() ? nullptr : &it->second;
}

// Removes the map entry itself, so find returns null and depth returns 0 afterwards.
void UndoStacks::clear(DocId doc) { stacks_.erase(doc); }

void UndoStacks::keep_only_snapshots(DocId doc) {
  UndoStack* stack = find(doc);
  if (!stack) return;
  // erase_if keeps the remaining snapshots in their original order, oldest first.
  std::erase_if(*stack, [](const UndoEntry& e) { return !std::holds_alternative<Snapshot>(e); });
}

void UndoStacks::drop_live_objects(DocId doc) {
  UndoStack* stack = find(doc);
  if (!stack) return;
  // Searches from the newest entry back. For a stack [A, R, B], where R is the newest
  // PageObjectsReplaced, newest.base() points just past R, so the erase removes A and R and leaves
  // [B].
  auto newest = std::find_if(stack->rbegin(), stack->rend(), [](const UndoEntry& e) {
    return std::holds_alternative<PageObjectsReplaced>(e);
  });
  if (newest == stack->rend()) return;
  stack->erase(stack->begin(), newest.base());
}

bool UndoStacks::renumber_after_page_move(DocId doc, uint32_t from, uint32_t to,
                                          uint32_t page_count) {
  UndoStack* stack = find(doc);
  // A document with no stack has nothing to renumber, and this counts as success.
  return !stack || brisvel::renumber_after_page_move(*stack, from, to, page_count);
}

}  // namespace brisvel
