/*
 * Gives each answer-expecting request a fresh id, and keeps each still-unanswered id with the
 * documents it names.
 */
#include "app/pending_answers.h"

#include <algorithm>
#include <iterator>

namespace brisvel {

RequestId PendingAnswers::stamp(EngineRequest& request) {
  return std::visit(
      [this](auto& r) -> RequestId {
        // Only request types with an id are tracked. A one-document request stores its doc in both
        // slots, so document_closed searches every entry alike.
        if constexpr (requires { r.id; }) {
          // 0 means "no id", so it is never given out, even after wrapping.
          if (++last_ == 0) ++last_;
          r.id = last_;
          if constexpr (requires { r.doc; })
            waiting_[r.id] = {r.doc, r.doc};
          else
            waiting_[r.id] = {r.a, r.b};
          return r.id;
        } else {
          return 0;
        }
      },
      request);
}

void PendingAnswers::document_closed(DocId doc) {
  std::erase_if(waiting_, [doc](const auto& entry) {
    return std::ranges::find(entry.second, doc) != entry.second.end();
  });
}

}  // namespace brisvel
