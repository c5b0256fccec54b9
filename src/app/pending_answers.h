// The requests the UI has sent and still waits on. A request type with an `id`
// expects an answer: it gets a fresh id when pushed, and stays here until the
// engine's RequestAnswered names it or its document's tab closes (the engine
// drops what it is asked about a closed document). Whoever wants to know
// whether the engine still owes the window something asks here.
#pragma once

#include <array>
#include <map>

#include "protocol/protocol.h"

namespace brisvel {

class PendingAnswers {
 public:
  // Gives the request its id when it expects an answer; 0 when it does not.
  RequestId stamp(EngineRequest& request);
  void answered(RequestId id) { waiting_.erase(id); }
  void document_closed(DocId doc);

  bool empty() const { return waiting_.empty(); }
  bool waiting_for(RequestId id) const { return waiting_.contains(id); }

 private:
  RequestId last_ = 0;
  // The documents each request names (a comparison names two).
  std::map<RequestId, std::array<DocId, 2>> waiting_;
};

}  // namespace brisvel
