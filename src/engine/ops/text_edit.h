// The live text edit on the engine thread: the block of text under a click
// becomes editable paragraphs, every change rewrites the page at once, and the
// end either keeps the result as one undo step or puts the former objects back
// exactly where they were.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "protocol/protocol.h"

namespace brisvel {

class OpContext;
struct TextEditSession;

// The pages a session keeps loaded, so its object handles stay good.
struct PagePin {
  DocId& doc;
  std::vector<uint32_t>& pages;
};

class LiveTextEdit {
 public:
  explicit LiveTextEdit(PagePin pin);
  ~LiveTextEdit();
  LiveTextEdit(const LiveTextEdit&) = delete;
  LiveTextEdit& operator=(const LiveTextEdit&) = delete;

  bool open() const { return session_ != nullptr; }
  // The document of the open session; 0 when none is open.
  DocId doc() const;

  void begin(OpContext& context, const BeginTextEdit& request);
  void input(OpContext& context, const TextEditInput& request);
  void move(OpContext& context, const TextEditCommand& request);
  // Keeps (commit) or takes back the session's changes; nothing when none is open.
  void end(OpContext& context, bool commit);
  // Ends a session on `doc` with commit, before its pages or content go.
  void end_for(OpContext& context, DocId doc);
  // Forgets the session without a word, when every document closes at once.
  void drop();

 private:
  PagePin pin_;
  std::unique_ptr<TextEditSession> session_;
};

// The requests of the live edit, carried out by the context's LiveTextEdit.
void handle(OpContext& context, const BeginTextEdit& request);
void handle(OpContext& context, const TextEditInput& request);
void handle(OpContext& context, const TextEditCommand& request);
void handle(OpContext& context, const EndTextEdit& request);

}  // namespace brisvel
