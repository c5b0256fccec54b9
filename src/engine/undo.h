// The per-document undo stacks. Every editing feature pushes one entry after a
// successful change; the Undo request pops the newest. There is no redo and no
// depth limit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <variant>
#include <vector>

#include "engine/pdfium/handles.h"
#include "protocol/types.h"

namespace brisvel {

// An annotation this engine created: undone by removing it by index, which
// stays valid because annotations are only ever appended after it.
struct AnnotationAdded {
  uint32_t page = 0;
  uint32_t index = 0;
  friend bool operator==(const AnnotationAdded&, const AnnotationAdded&) = default;
};
// The complete bytes of the document before a whole-document change.
struct Snapshot {
  std::vector<uint8_t> bytes;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// The crop boxes pages had before a crop, in PDF user space, in page order.
struct PageBox {
  uint32_t page = 0;
  float left = 0, bottom = 0, right = 0, top = 0;
  friend bool operator==(const PageBox&, const PageBox&) = default;
};
struct CropBoxes {
  std::vector<PageBox> boxes;
  friend bool operator==(const CropBoxes&, const CropBoxes&) = default;
};

// Page objects this engine added, in the order they were added: undone by
// removing them by index, newest first, which keeps the older indices valid.
struct PageObjectAt {
  uint32_t page = 0;
  uint32_t index = 0;
  friend bool operator==(const PageObjectAt&, const PageObjectAt&) = default;
};
struct ObjectsAdded {
  std::vector<PageObjectAt> objects;
  friend bool operator==(const ObjectsAdded&, const ObjectsAdded&) = default;
};

// A text edit: the objects it put on one page (indices ascending) and the
// objects it took off, which this entry keeps alive with the indices they had,
// ascending. Undone by removing the added ones and putting the others back,
// which restores the page's drawing order exactly.
struct RemovedObject {
  uint32_t index = 0;
  pdfium::PageObjectHandle object;
};
struct PageObjectsReplaced {
  uint32_t page = 0;
  std::vector<uint32_t> added;
  std::vector<RemovedObject> removed;
  friend bool operator==(const PageObjectsReplaced& a, const PageObjectsReplaced& b) {
    return a.page == b.page && a.added == b.added &&
           std::equal(a.removed.begin(), a.removed.end(), b.removed.begin(), b.removed.end(),
                      [](const RemovedObject& x, const RemovedObject& y) {
                        return x.index == y.index && x.object.get() == y.object.get();
                      });
  }
};

using UndoEntry =
    std::variant<AnnotationAdded, Snapshot, CropBoxes, ObjectsAdded, PageObjectsReplaced>;
using UndoStack = std::vector<UndoEntry>;

// The one place that keeps page numbers in undo entries true after a page
// move. When the move or an entry names a page the document (of `page_count`
// pages) does not have, the entries cannot be trusted and the stack is
// cleared; returns false then.
bool renumber_after_page_move(UndoStack& stack, uint32_t from, uint32_t to,
                              uint32_t page_count);

class UndoStacks {
 public:
  void push(DocId doc, UndoEntry entry);
  uint32_t depth(DocId doc) const;
  // Null when the document has never had an entry.
  UndoStack* find(DocId doc);
  // Discards every entry: on close, after a redaction, and on opening another
  // document under the same id.
  void clear(DocId doc);
  // A reload from new bytes invalidates page and object indices; only whole
  // document snapshots still describe a state the user can go back to.
  void keep_only_snapshots(DocId doc);
  // Before the document's content is replaced: entries holding page objects
  // of the old content, and every older entry (whose indices count on them),
  // go while that content still exists.
  void drop_live_objects(DocId doc);
  bool renumber_after_page_move(DocId doc, uint32_t from, uint32_t to, uint32_t page_count);

 private:
  std::map<DocId, UndoStack> stacks_;
};

}  // namespace brisvel
